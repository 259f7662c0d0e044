// The dialog flows: which scene to show, and what to do with the answer. The screen comes in
// through `AreaDeTrabalho`, so the native tests run every flow with a scripted user.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/resultado.hpp"
#include "cenas/modelo.hpp"
#include "configuracao/app.hpp"
#include "configuracao/config.hpp"

namespace tocaviso {

// What the flows need of the desktop.
struct AreaDeTrabalho {
  // Shows one scene until it closes, editing `valores`; the chosen id, or nullopt when no window
  // could be shown.
  std::function<std::optional<std::string>(visual::MapaTexto& valores, const visual::Cena& cena)>
      mostrarCena;
  // Hands a file or an address to the system to open; the result is not looked at.
  std::function<void(const std::string& caminho)> abrirArquivo;
  // The configuration questions on the console, when no window can be shown.
  std::function<Status(Config& cfg)> perguntarConsole;
};

struct Resposta {
  std::string id;
  bool ok = false;  // false: no window could be shown
};

// Shows the scene; "?" opens the help and comes back to the same scene with the same values.
Resposta mostrar(const AreaDeTrabalho& area, visual::MapaTexto* valores, const visual::Cena& cena);
// Asks for the tenant and the DDD and stores them; true when a tenant was stored. A save that fails
// brings the scene back with the reason, until one succeeds or the user gives up. `aviso`, when
// given, is the scene's line the first time (why it asks again).
bool configurar(const AreaDeTrabalho& area, App& app, const std::string& aviso = {});
// The status scene; "Trocar o endereço" leads to the configuration.
void mostrarSituacao(const AreaDeTrabalho& area, App& app);
// The help scene; its second button opens the step-by-step page.
void mostrarAjuda(const AreaDeTrabalho& area);
// A notice with one button; the text goes to the log first. An empty `titulo` gives "Tocaviso".
Resposta avisar(const AreaDeTrabalho& area, const std::string& titulo, const std::string& texto);
// A menu action that failed, already logged: a notice saying what could not be done and why.
void avisarFalha(const AreaDeTrabalho& area, const std::string& oQue, const Erro& erro);
// Asks before removing: only the "Remover" answer runs `remover`, then the farewell notice (with no
// help button: nothing is left to help with). Enter, Esc, closing the scene or no window at all
// keep the program. Whether it was removed.
bool removerComConfirmacao(const AreaDeTrabalho& area, const std::function<void()>& remover);

using Dormir = std::function<void(std::chrono::milliseconds)>;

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
// Waits up to kVoltasPronto × kPassoPronto for the search to identify a device or to pick a port.
Descoberta esperarDescoberta(const App& app, const Dormir& dormir);
// The result scene shown right after an installation.
void mostrarPronto(const AreaDeTrabalho& area, const Descoberta& descoberta);
// Right after an installation: waits for the search, then shows the result scene.
void fluxoPronto(const AreaDeTrabalho& area, const App& app, const Dormir& dormir);

}  // namespace tocaviso
