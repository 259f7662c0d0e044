// The program's start-up: the command line, the log, the one-shot jobs and the resident start.
// The order of the steps is fixed here; what each step does on the system comes in through
// `Servicos`, so the native tests run the same sequence with fakes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.hpp"
#include "configuracao/app.hpp"
#include "configuracao/config.hpp"
#include "instalacao/copia.hpp"
#include "instancia/instancia.hpp"
#include "janelas/fluxos.hpp"
#include "portas/rastreio.hpp"

namespace tocaviso {

class Despachante;
namespace historico {
class Historico;
}

struct Servicos {
  // What the command-line runs write.
  struct Console {
    std::function<void(std::string_view)> escreverSaida;  // the standard output
    std::function<void(std::string_view)> escreverErro;   // the standard error
  } console;
  // The running copy: asking it, replacing it, telling a script it listens.
  struct Instancia {
    std::function<void()> avisarParaSair;  // asks a running copy to quit
    // Asks the running copy to show its status scene; false when it could not be reached.
    std::function<bool()> pedirParaMostrar;
    // Single instance: true when another copy runs (with the argument, after waiting up to 15 s for
    // it to end); when false, this process is the running copy from then on.
    std::function<bool(bool esperar)> jaRodando;
    // Starts another copy with "--segundo-plano --pos-troca" and `extra`, without waiting for it.
    std::function<Status(const std::string& caminho, const std::vector<std::string>& extra)>
        relancar;
    // Once the monitor runs: says so to a scripted installation waiting for this copy.
    std::function<void()> anunciarEscuta;
    // A scripted installation, once it started the resident copy: lets go of the single-instance
    // guard and waits for that copy to say it listens or searches; whether it did in time.
    std::function<bool(std::chrono::milliseconds prazo)> esperarOutraCopiaEscutar;
  } instancia;
  // This executable and the installed copy.
  struct Arquivos {
    // Whether this executable is known not to be the installed copy.
    std::function<bool()> foraDoLugar;
    // This executable's full path, when the system can tell.
    std::function<std::optional<std::string>()> caminhoExecutavel;
    std::function<Resultado<std::string>()> caminhoInstalado;
    std::function<bool(const std::string&, const std::string&)> mesmoArquivo;
    // Whether two files hold the same bytes (a download of the installed copy); false when either
    // cannot be read.
    std::function<bool(const std::string&, const std::string&)> mesmoConteudo;
    std::function<bool(const std::string&)> existe;
    // Puts in place what an interrupted update left of the installed copy at this path.
    std::function<void(const std::string& instalado)> repararCopia;
    // The version in an executable's version resource, when it has one.
    std::function<std::optional<Versao>(const std::string& exe)> versaoDoArquivo;
    // Copies the program into the profile: the path to run from, with the error when it failed.
    std::function<std::pair<std::string, std::optional<Erro>>(const std::string& exe)>
        instalarCopia;
  } arquivos;
  // The program's place in Windows: Run value, shortcuts, uninstall entry, reopen task.
  struct Integracao {
    // Undoes the installation: Windows integration and configuration file (the `--remover` run).
    std::function<void()> desfazerIntegracao;
    // Registers that file with Windows, all but the reopen task (failures are logged), and says
    // what is left to do about the task.
    std::function<PassoTarefa(const std::string& exe, Registro modo)> registrar;
    // The reopen task, in this process (the "--integrar" job); the failure is logged.
    std::function<Status(const std::string& exe, PassoTarefa passo)> cuidarDaTarefa;
    // The same as `registrar` with Registro::OQueFalta but for the reopen task, in a process of its
    // own started from `exe` (this executable) with "--integrar", waited for: what the shell loads
    // stays in a process under Wine, and the resident copy would keep it for its whole life. The
    // error says why it did not run to the end. Unset: the registration runs in this process.
    std::function<Status(const std::string& exe)> registrarAParte;
    // The reopen task's step in a process of its own ("--integrar --tarefa=...", from `exe`), which
    // the resident copy does not wait for: the Task Scheduler may not answer, and its COM server
    // would stay loaded in the resident copy under Wine. Looked at from the message loop, tried
    // again later when it failed or did not end. Unset: nothing is registered.
    std::function<void(const std::string& exe, PassoTarefa passo)> agendarTarefa;
    // The file the Run value starts, when there is one.
    std::function<std::optional<std::string>()> exeDoRun;
  } integracao;
  // The configuration file and the tenant in the executable's name.
  struct Configuracao {
    // Moves an unusable configuration file aside (afastarConfigInvalida); none: nothing is moved.
    std::function<Status()> afastarInvalida;
    std::function<std::pair<Config, std::optional<Erro>>()> carregar = carregarConfig;
    std::function<Status(const Config&)> salvar = salvarConfig;
    std::function<std::string()> tenantDoExe = tocaviso::tenantDoExe;
  } configuracao;
  // What the user sees: notices, the set-up, the tray's loop.
  struct Tela {
    std::function<void(const std::string& titulo, const std::string& texto)> avisar;
    // Asks the user for the tenant (and DDD); true when the App now holds one and it was saved.
    std::function<bool(App&)> configurar;
    // The same with a line saying why it is asked again (a logon start whose file was unusable).
    std::function<bool(App&, const std::string& aviso)> configurarComAviso;
    // Has the result of the set-up shown once the device search had its chance (by the tray that
    // `rodar` then runs, in the Windows build); the origin of the tenant decides whether the scene
    // names the system.
    std::function<void(App&, OrigemDoTenant)> iniciarPronto;
    // Runs the main thread's message loop until the program is asked to end.
    std::function<void(App&, const FonteLigacoes&)> rodar;
  } tela;
  // The resident copy's parts and its end.
  struct Execucao {
    std::function<void(const std::string& caminhoLog)> abrirLog;
    std::function<std::vector<Candidata>()> listarPortas;
    std::function<Status(const std::string& numero, const Config& cfg)> notificar;
    std::function<std::string()> prepararQueda;
    std::function<std::unique_ptr<Despachante>(App&)> novoDespachante;
    // Starts the monitor thread; it lives as long as the process.
    std::function<void(App&, Despachante&)> iniciarMonitor;
    // The call list, read from its file; none keeps no list (the tests that do not look at it).
    std::function<std::unique_ptr<historico::Historico>()> abrirHistorico;
    // Where the call list's writes run: on the thread that runs `rodar` (the tray's), between its
    // messages; the alerts' workers do nothing else. None: written only at the end.
    Agendar agendar;
    // How the process ends from then on, whichever way (the end of the tray, or the quit signal
    // wherever it is seen): the monitor closes its port (waited for a bounded time), `pendente`
    // runs (the call list's last write), the single-instance guard goes and the log is on the disk.
    // Set before the monitor starts.
    std::function<void(App&, std::function<void()> pendente)> prepararFim;
    // After the tray: that end, at once. Never returns: no thread outlives the App, the dispatcher
    // or the log it uses.
    std::function<void()> encerrar;
    // How long the test alert took.
    std::function<std::chrono::steady_clock::time_point()> relogio = std::chrono::steady_clock::now;
  } execucao;
};

// Runs the program for these arguments (the program name excluded) and returns the exit status.
int iniciar(const std::vector<std::string>& args, Servicos& s);

}  // namespace tocaviso
