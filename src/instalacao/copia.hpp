// The installed copy in the user's profile, without administrator rights.
#pragma once

#include <compare>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/resultado.hpp"

namespace tocaviso {

// Full path of the installed executable (LOCALAPPDATA\Programs\Tocaviso\tocaviso.exe); creates the
// install folder when missing. Fails with "sem LOCALAPPDATA" when the variable is empty or unset.
Resultado<std::string> caminhoInstalado();

// The file operations of the copy; the tests make each one fail in turn.
struct OperacoesDaCopia {
  // Writes every byte of `origem` into `destino` (created or emptied, owner-only), flushed to the
  // disk and closed; on an error `destino` may hold part of it.
  std::function<Status(const std::string& origem, const std::string& destino)> copiar;
  // Renames in one step, replacing an existing target.
  std::function<Status(const std::string& de, const std::string& para)> renomear;
  std::function<Status(const std::string&)> apagar;
  std::function<bool(const std::string&)> existe;
  // The system's own.
  static OperacoesDaCopia doSistema();
};

// Copies the running executable to the installed path. The bytes go to "<destino>.novo.parcial",
// which becomes "<destino>.novo" only when whole and on the disk, and ".novo" replaces the
// installed file in one rename: a kill at any point leaves either the old installed file or a
// whole ".novo" that the next start puts in place (`repararCopia`). Only when the installed file
// cannot be replaced because it is running is it renamed aside to ".old" first, and put back when
// the new one cannot take its place. Returns the path to run from: the installed one on success,
// the given one (with the error) on failure.
std::pair<std::string, std::optional<Erro>> instalarCopia(
    const std::string& origem, const OperacoesDaCopia& op = OperacoesDaCopia::doSistema());

// What a start finds of an interrupted update, and did about it.
enum class ReparoDaCopia { NadaAFazer, NovoPostoNoLugar, ParcialApagado, NovoNaoEntrou };

// A whole ".novo" without the installed file is renamed into place; a ".novo.parcial" is deleted.
ReparoDaCopia repararCopia(const std::string& destino,
                           const OperacoesDaCopia& op = OperacoesDaCopia::doSistema());

// A program version as the version resource holds it (four numbers).
struct Versao {
  int maior = 0, menor = 0, revisao = 0, compilacao = 0;
  auto operator<=>(const Versao&) const = default;
};
// "1.3.0" or "1.3.0.2"; none for anything else.
std::optional<Versao> lerVersao(std::string_view texto);
// The file version in an executable's version resource; none when it has none or cannot be read
// (the native build never can).
std::optional<Versao> versaoDoArquivo(const std::string& exe);

}  // namespace tocaviso
