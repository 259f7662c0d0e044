// The configuration record, its file "tocaviso.json" (the data folder's paths are
// sistema/pastas.hpp's), normalisation and the alert URL.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/resultado.hpp"
#include "bina/modelo.hpp"

namespace tocaviso {

// The port value that asks for the search: the file, the options and the tray's menu write it so.
inline constexpr std::string_view kPortaAutomatica = "auto";
// Whether a port value asks for the search; compared without case, as a hand-edited file may have
// it.
bool ehPortaAutomatica(std::string_view porta);

struct Config {
  std::string tenant;
  std::string porta = std::string(kPortaAutomatica);
  Modelo modelo = Modelo::Auto;
  // A model name read from the file or the options that no model has, as normalizar reports it;
  // empty when the name was known.
  std::string modeloDesconhecido;
  int baud = 0;
  std::string ddd;
  std::string url;
  std::string ultimaPorta;
  int ultimoBaud = 0;

  // Trims, lower-cases and fills defaults, then validates; the first failed check is the error.
  // The clean-up stays in the record whatever the outcome. A DDD only needs the shape here (two
  // digits, the first not 0), so a file an older version wrote keeps loading; one given now is
  // checked with conferirDddDado too.
  Status normalizar();
  // Takes a model name as the file and the options write it (see modeloDoNome).
  void definirModelo(std::string_view nome);
  // The alert URL for one normalised number.
  std::string urlChamada(std::string_view numero) const;
  // The web system as the shop knows it: the host (with its port, if any) the alerts go to, with
  // no credentials the address may carry.
  std::string enderecoDoSistema() const;

  bool operator==(const Config&) const = default;
};

// A DDD the shop gives now (the command line) must be an area code in use; the error says what
// is wrong with it.
Status conferirDddDado(std::string_view ddd);

// Where the tenant in use came from. One that nobody typed into the configuration (the
// executable's name, the command line) is named on the Pronto scene, so the shop can tell at once
// whether it is its own system.
enum class OrigemDoTenant { Guardado, NomeDoArquivo, LinhaDeComando, Perguntado };

// The record read from the file, overlaid on the defaults, and the error (if any) that does not
// void it.
std::pair<Config, std::optional<Erro>> carregarConfig();
// Replaces the data folder's file with the record. A file there that the last load could not
// decode is first kept beside it as "tocaviso.json.invalido" (logged); when that copy cannot be
// made, the file is left as it is and the save fails.
Status salvarConfig(const Config& cfg);

// Moves the data folder's file, one that could not be used, to "tocaviso.json.invalido" (an older
// one is replaced), with its bytes as they are; logged.
Status afastarConfigInvalida();

// The file's text for a record, exactly as written (key order, two-space indent, \u003c escapes).
std::string codificarConfig(const Config& cfg);
// Overlays a JSON text on cfg; the error names the file `origem`.
Status decodificarConfig(std::string_view texto, const std::string& origem, Config& cfg);

// The tenant carried by an executable's file name ("Tocaviso-Loja.exe" → "loja"), or empty; a
// name whose tenant the rule rejects ("Tocaviso--loja.exe") carries none, and is logged.
std::string tenantDoNome(std::string_view caminhoExe);
std::string tenantDoExe();

// Where the console questions are asked: `escrever` shows a text as it is, `lerLinha` gives the
// next line without its line end, or nothing once the input has ended or failed.
struct Terminal {
  std::function<void(std::string_view)> escrever;
  std::function<std::optional<std::string>()> lerLinha;
};

// Console questions for the tenant and the DDD, when no window can be shown.
Status perguntarConfig(Config& cfg, const Terminal& terminal);

}  // namespace tocaviso
