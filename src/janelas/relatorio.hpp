// The support report: one plain text with what a support person asks a shop for (version, settings,
// ports, the device, the start with Windows, the last calls, the end of the log), the client
// numbers masked. Made from values here; relatorio_windows.cpp gathers what only the system can
// tell.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.hpp"
#include "configuracao/app.hpp"
#include "janelas/fluxos.hpp"
#include "portas/rastreio.hpp"

namespace tocaviso {

inline constexpr size_t kLigacoesNoRelatorio = 20;
inline constexpr size_t kLinhasDoRegistroNoRelatorio = 200;

// A client's number down to its DDD and last four digits, "11 ****-4444" ("****-4444" without a
// DDD): enough for support to tell calls apart, not enough to call anyone.
std::string mascararNumero(const std::string& numero);
// The same for every phone-like number in a text (a log line, a device's raw text): eight digits
// or more, with or without blanks, hyphens, dots or parentheses between them.
std::string mascararNumeros(std::string_view texto);

// The program's place in the user's Windows start, as found when the report was asked for.
struct InicioNoWindows {
  std::string instalado;           // the installed copy's path; empty when it cannot be told
  std::optional<std::string> run;  // the file the Run value starts; none without a value
  bool runNoInstalado = false;     // and that file is the installed copy
  std::optional<bool> tarefa;      // whether the reopen task is registered; none: cannot be told
  std::vector<std::pair<std::string, bool>> atalhos;  // each shortcut's path, and whether it exists
};

// Everything the report tells, as values.
struct DadosRelatorio {
  std::string versao;
  std::string windows;  // the system's name and build
  std::tm agora{};
  EstadoApp estado;
  std::vector<Candidata> portas;
  std::string escutando;  // the port the automatic search listens to, if any
  InicioNoWindows inicio;
  std::vector<Ligacao> ligacoes;      // newest first; the first kLigacoesNoRelatorio are told
  std::vector<std::string> registro;  // the log's lines, oldest first; the last ones are told
};

std::string montarRelatorio(const DadosRelatorio& dados);
// The report's data on this system, now (Windows build only).
DadosRelatorio dadosDoRelatorio(const App& app, const FonteLigacoes& ligacoes);

// Hands the report over: on the clipboard and in the file `caminho`, then a notice saying what was
// done and where the file is (or why not).
void entregarRelatorio(const AreaDeTrabalho& area, const std::string& relatorio,
                       const std::string& caminho,
                       const std::function<Status(const std::string&, std::string_view)>& gravar);

}  // namespace tocaviso
