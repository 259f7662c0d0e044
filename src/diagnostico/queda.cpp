// The portable half of the crash capture: the report and the per-run reset of the crash file.
#include "diagnostico/queda.hpp"

#include <algorithm>
#include <cstdio>

#include "base/cadeias.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {

// Turns the text a previous run left in the crash file into a dated report, then empties the file
// and arms it for this run; reading comes first because emptying loses both the text and its
// modification time.
std::string relatorioDeQueda(std::string_view t, const std::tm& m) {
  std::string_view texto = apararVista(t);
  if (texto.empty()) return {};
  char quando[64];
  std::snprintf(quando, sizeof quando, "às %02d/%02d %02d:%02d:%02d:\n", m.tm_mday, m.tm_mon + 1,
                m.tm_hour, m.tm_min, m.tm_sec);
  return std::string(quando) + std::string(texto.substr(0, 4000));
}

std::string prepararQuedaEm(const std::string& caminho,
                            const std::function<void(const std::string&)>& armar) {
  std::string relatorio;
  if (auto dados = sistema::lerArquivo(caminho); dados && !dados.valor().empty()) {
    auto hora = sistema::horaModificacao(caminho);
    // An unreadable modification time falls back to 0, so the text is still reported.
    relatorio = relatorioDeQueda(dados.valor(), sistema::horaLocal(hora.valorOu(0)));
  }
  auto f = sistema::Arquivo::abrir(caminho, sistema::Modo::CriarTruncarDono);
  if (f) {
    (void)f.valor().fechar();
    // Needs the file to exist already: the POSIX capture opens this path without O_CREAT.
    if (armar) armar(caminho);
  }
  return relatorio;
}

}  // namespace tocaviso
