// The program's place in the user's Windows logon, all under HKEY_CURRENT_USER so no administrator
// rights are needed:
//
//   HKCU\Software\Microsoft\Windows\CurrentVersion\Run
//     "Tocaviso"              REG_SZ     "<exe>" --segundo-plano
//   HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tocaviso
//     "DisplayName"           REG_SZ     Tocaviso
//     "Publisher"             REG_SZ     Brevanta LTDA
//     "URLInfoAbout"          REG_SZ     the maker's site
//     "DisplayVersion"        REG_SZ     the program's version
//     "DisplayIcon"           REG_SZ     <exe>,0
//     "InstallLocation"       REG_SZ     the folder of <exe>, no trailing separator
//     "UninstallString"       REG_SZ     "<exe>" --remover
//     "QuietUninstallString"  REG_SZ     "<exe>" --remover --silencioso
//     "InstallDate"           REG_SZ     YYYYMMDD of the first registration, never rewritten
//     "EstimatedSize"         REG_DWORD  size of <exe> in KiB, rounded down (when it can be read)
//     "NoModify", "NoRepair"  REG_DWORD  1
//
// plus the reopen task (tarefa.hpp) and the two shortcuts (atalhos.hpp). `ligar` switches it on,
// `desligar` off, `registrarDesinstalar` writes or refreshes the uninstall entry. The order and
// what a failure stops are here, over interfaces; integracao_windows.cpp gives the system's own.
// A registry value is written and logged only when it changes, and every deletion is logged, so the
// log shows what the program left in a user's registry; every failure is logged too.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/resultado.hpp"
#include "instalacao/atalhos.hpp"
#include "instalacao/tarefa.hpp"

namespace tocaviso {

inline constexpr std::string_view kChaveRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kValorRun = "Tocaviso";
// Where a removal leaves, as the value "Tocaviso", the deletion of what a running process still
// held, for the next logon.
inline constexpr std::string_view kChaveRunOnce =
    "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline constexpr std::string_view kChaveDesinstalar =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tocaviso";

// One open key of the current user's hive.
class ChaveUsuario {
 public:
  virtual ~ChaveUsuario() = default;
  virtual Status gravarTexto(const std::string& nome, const std::string& valor) = 0;
  virtual Status gravarNumero(const std::string& nome, uint32_t valor) = 0;
  // A missing value fails with TipoErro::NaoExiste.
  virtual Resultado<std::string> lerTexto(const std::string& nome) = 0;
  // A missing value, or one of another type, fails with TipoErro::NaoExiste.
  virtual Resultado<uint32_t> lerNumero(const std::string& nome) = 0;
  // A missing value fails with TipoErro::NaoExiste.
  virtual Status apagarValor(const std::string& nome) = 0;
};

// The current user's hive; paths are relative to HKEY_CURRENT_USER.
class RegistroUsuario {
 public:
  virtual ~RegistroUsuario() = default;
  // Opens the key, creating it (and its parents) when `criar`; a missing key without `criar`
  // fails with TipoErro::NaoExiste.
  virtual Resultado<std::unique_ptr<ChaveUsuario>> abrir(const std::string& caminho,
                                                         bool criar) = 0;
  // Deletes the key with everything under it; a missing key fails with TipoErro::NaoExiste.
  virtual Status apagarArvore(const std::string& caminho) = 0;
};

// What the integration works on: the registry, both ways into the Task Scheduler, the shell's
// shortcuts, today's date and a file's size.
struct Integracao {
  RegistroUsuario& registro;
  Agendador& agendadorCom;
  Agendador& agendadorFerramenta;
  Atalhos& atalhos;
  std::function<std::tm()> hoje;
  std::function<std::optional<int64_t>(const std::string&)> tamanhoArquivo;
};

// The texts written for an executable path.
std::string textoRun(const std::string& exe);      // "<exe>" --segundo-plano
std::string textoRemover(const std::string& exe);  // "<exe>" --remover
std::string pastaDoExecutavel(const std::string& exe);
// The eight text values of the uninstall entry, in the order they are written.
std::vector<std::pair<std::string, std::string>> textosDesinstalar(const std::string& exe,
                                                                   std::string_view versao,
                                                                   std::string_view site);
// Size in KiB, rounded down, capped at what a REG_DWORD holds.
uint32_t tamanhoEstimado(int64_t bytes);
// YYYYMMDD.
std::string dataInstalacao(const std::tm& dia);

// Run value, then (only when it was written) the shortcuts, whose failure is logged and does not
// fail the call. A cleanup left by an earlier removal for the next logon is called off: it would
// delete this installation. The reopen task is the caller's next step (cuidarDaTarefa, Registrar),
// apart: the Task Scheduler may not answer.
Status ligar(Integracao& i, const std::string& exe);
// Shortcuts, uninstall entry, Run value; only a Run value that exists and cannot be deleted is an
// error. The reopen task is the caller's last step (cuidarDaTarefa, Apagar), apart: the Task
// Scheduler may not answer, and the rest must go all the same.
Status desligar(Integracao& i);
// After a "cleaner" removed some of it: the Run value when it is missing or names another file
// (then everything, as `ligar`), else only the shortcuts that are missing. What is left to do about
// the reopen task: register it after a new Run value, else only when it is missing.
Resultado<PassoTarefa> repararIntegracao(Integracao& i, const std::string& exe);
// The executable the Run value starts; none when there is no value or it cannot be read.
std::optional<std::string> exeDoRun(Integracao& i);
// The uninstall entry for `exe`; keeps the first InstallDate.
Status registrarDesinstalar(Integracao& i, const std::string& exe, std::string_view versao,
                            std::string_view site);

// The same on this system's registry, Task Scheduler and shell (Windows build only).
Status ligar(const std::string& exe);
Status desligar();
Resultado<PassoTarefa> repararIntegracao(const std::string& exe);
Status cuidarDaTarefa(const std::string& exe, PassoTarefa passo);
std::optional<std::string> exeDoRun();
Status registrarDesinstalar(const std::string& exe, std::string_view versao, std::string_view site);

}  // namespace tocaviso
