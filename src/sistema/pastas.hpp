// Where the program keeps its files: the user's local application data, else the executable's
// folder.
#pragma once

#include <optional>
#include <string>

namespace tocaviso {

// LOCALAPPDATA, or none when the variable is empty or unset.
std::optional<std::string> pastaLocal();
// The data folder in the profile (LOCALAPPDATA\Tocaviso), created when missing; empty when it
// cannot be had.
std::string pastaDadosPerfil();
// The folder of the running executable, "." when it cannot be told.
std::string pastaExe();
// The data folder in force: the profile's, else the executable's folder.
std::string pastaDados();

std::string caminhoConfig();  // tocaviso.json
std::string caminhoLog();     // tocaviso.log
std::string caminhoQueda();   // queda.log

// ligacoes.json, the last calls and what became of their alerts.
std::string caminhoHistorico();
// relatorio.txt, the last report made for support.
std::string caminhoRelatorio();

}  // namespace tocaviso
