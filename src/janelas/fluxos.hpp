// The dialog flows: which scene to show, and what to do with the answer. The screen comes in
// through `AreaDeTrabalho`, so the native tests run every flow with a scripted user.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/resultado.hpp"
#include "cenas/modelo.hpp"
#include "configuracao/app.hpp"
#include "configuracao/config.hpp"

namespace tocaviso {

// What a scene that follows a state asks for while it is shown: the scene for the state now, when
// it tells something else than the last one given; nullopt when nothing it tells changed.
using Acompanhamento = std::function<std::optional<cenas::Cena>()>;

// What the flows need of the desktop.
struct AreaDeTrabalho {
  // Shows one scene until it closes, editing `valores`; the chosen id, or nullopt when no window
  // could be shown.
  std::function<std::optional<std::string>(cenas::MapaTexto& valores, const cenas::Cena& cena)>
      mostrarCena;
  // Hands a file or an address to the system to open; the result is not looked at.
  std::function<void(const std::string& caminho)> abrirArquivo;
  // The configuration questions on the console, when no window can be shown.
  std::function<Status(Config& cfg)> perguntarConsole;
  // As mostrarCena, for a scene that follows a state: `acompanhar` is asked on the window's thread
  // once the window is up (what changed while it was being made is shown at once) and again
  // whenever the state may have changed while it is open, and what it gives is laid out in the
  // same window. Empty: such scenes are shown as they opened.
  std::function<std::optional<std::string>(cenas::MapaTexto& valores, const cenas::Cena& cena,
                                           const Acompanhamento& acompanhar)>
      mostrarCenaQueSegue;
  // Puts a text on the clipboard; false when the clipboard could not be had.
  std::function<bool(const std::string& texto)> copiar;
  // The work area's height in the scenes' logical units (what a scene may take without being
  // laid out smaller).
  std::function<double()> alturaUtil;
};

// The call list as the scenes see it; empty functions when the program keeps no list.
struct FonteLigacoes {
  std::function<std::vector<Ligacao>()> listar;  // newest first
  // Sends a failed call's alert again (by the call's id); the list then follows its outcome.
  std::function<void(std::uint64_t id)> reenviar;
  // Today, for "hoje" and "ontem"; the system's local time when empty.
  std::function<std::tm()> hoje;
  // The list is no longer written from now on (the program is being removed, its file with it).
  std::function<void()> pararDeGravar;
  // The list's age rule, to be run every `intervaloIdade` by a thread that has a timer anyway;
  // whether entries went (the open list then shows it).
  std::function<bool()> conferirIdade;
  std::chrono::milliseconds intervaloIdade{0};
};

// What the flows ask of the rest of the program, beyond the App and the list.
struct Ferramentas {
  // The test alert to `numero` as the command-line test sends it (its retries and time limit),
  // blocking: what its last attempt came to. Run on a thread the flow starts.
  std::function<TesteDeAviso(const std::string& numero, const Config& cfg)> enviarTeste;
};

struct Resposta {
  std::string id;
  bool ok = false;  // false: no window could be shown
};

// Shows the scene; "?" opens the help and comes back to the same scene with the same values. With
// `acompanhar` the scene follows the state while open, and comes back from the help as it is then.
Resposta mostrar(const AreaDeTrabalho& area, cenas::MapaTexto* valores, const cenas::Cena& cena,
                 const Acompanhamento& acompanhar = {});
// Asks for the tenant and the DDD and stores them; true when a tenant was stored. A save that fails
// brings the scene back with the reason, until one succeeds or the user gives up. `aviso`, when
// given, is the scene's line the first time (why it asks again).
bool configurar(const AreaDeTrabalho& area, App& app, const std::string& aviso = {});
// The status scene; "Trocar o endereço" leads to the configuration, and the last call's line to
// the call list when there is one (and, when its alert failed, sends it again). While open it
// follows the device status and the last call.
void mostrarSituacao(const AreaDeTrabalho& area, App& app, const FonteLigacoes& ligacoes = {},
                     const Ferramentas& ferramentas = {});
// The status scene for the App's state: the first call gives it, later ones only when what it
// tells (the device line, the last call and its alert, the address) changed since the last given.
// `comLista`: the scene links to the call list; `comReenvio`: a last call whose alert failed can
// be sent again from its line; `comTeste`: the system's line offers a test alert.
Acompanhamento seguirSituacao(const App& app, bool comLista = false, bool comReenvio = false,
                              bool comTeste = false);
// The number a test alert is sent for: the shop's DDD (11 without one) and zeros, a number no
// customer has.
std::string numeroDeTeste(const std::string& ddd);
// Sends a test alert (not a call: no list, no last call, no repeat check) and shows it being sent
// and then what came of it, until the scene is closed; "Enviar de novo" sends another.
void mostrarAvisoDeTeste(const AreaDeTrabalho& area, App& app, const Ferramentas& ferramentas);
// The call list ("Últimas ligações"), page by page, until it is closed: a row chosen copies its
// number, a failed row's "Reenviar" sends its alert again, and the scene follows the list.
void mostrarLigacoes(const AreaDeTrabalho& area, const FonteLigacoes& ligacoes);
// How many rows of the list fit in a page in `alturaUtil` logical units, at least 1.
size_t linhasPorPagina(double alturaUtil);
// The help scene; its second button opens the step-by-step page.
void mostrarAjuda(const AreaDeTrabalho& area);
// A notice with one button; the text goes to the log first. An empty `titulo` gives "Tocaviso".
Resposta avisar(const AreaDeTrabalho& area, const std::string& titulo, const std::string& texto);
// A menu action that failed, already logged: a notice saying what could not be done and why.
void avisarFalha(const AreaDeTrabalho& area, const std::string& oQue, const Erro& erro);
// What the program says once it was removed, from the tray or with "--remover".
inline constexpr char kAdeus[] = "O Tocaviso foi removido deste computador.";
// Asks before removing: only the "Remover" answer runs `remover`, then the farewell notice (with no
// help button: nothing is left to help with). Enter, Esc, closing the scene or no window at all
// keep the program. Whether it was removed.
bool removerComConfirmacao(const AreaDeTrabalho& area, const std::function<void()>& remover);

// What the Pronto scene tells: the identified device, else the port being tried.
struct Descoberta {
  std::string bina;
  std::string porta;
  bool vazia() const { return bina.empty() && porta.empty(); }
};
// The device search gets this many steps of this length to identify a device or pick a port.
inline constexpr int kVoltasPronto = 80;
inline constexpr std::chrono::milliseconds kPassoPronto{100};
// What the search has found by now; empty while neither.
Descoberta descobertaAgora(const App& app);
// The wait for the search before the Pronto scene, one step of kPassoPronto at a time.
class EsperaDaBusca {
 public:
  // Called after each step: whether the wait is over (a device identified or a port picked, or
  // kVoltasPronto steps gone by).
  bool acabou(const App& app) {
    return !descobertaAgora(app).vazia() || ++voltas_ >= kVoltasPronto;
  }

 private:
  int voltas_ = 0;
};
// The system the Pronto scene names: where the alerts go when nobody typed the tenant (it came
// from the executable's name or the command line), else none.
std::string sistemaDoPronto(const App& app, OrigemDoTenant origem);
// The result scene shown right after an installation, naming `sistema` when given.
void mostrarPronto(const AreaDeTrabalho& area, const Descoberta& descoberta,
                   const std::string& sistema = {});

}  // namespace tocaviso
