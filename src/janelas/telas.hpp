// The desktop of the Windows build: the scene window, the tray and the flows' view of them. No
// Windows types: start-up includes this from main.cpp.
#pragma once

#include <optional>
#include <string>

#include "cenas/modelo.hpp"
#include "configuracao/app.hpp"
#include "janelas/fluxos.hpp"

namespace tocaviso {

// Shows the scene in a layered window on the calling thread until it closes; one scene window at a
// time in the process (a second caller waits). The chosen id ("fechar" when closed without a
// choice), or nullopt when the window could not be made or painted; `valores` then stays as it
// was.
std::optional<std::string> mostrarCena(cenas::MapaTexto& valores, const cenas::Cena& cena);

// The flows' desktop: the scene window, the shell, and the console questions as the fallback.
AreaDeTrabalho areaDoWindows();

// Runs the tray on the calling thread until its window is destroyed (Reiniciar, Remover or the
// quit signal of another copy). With `pronto`, the Pronto scene (mostrarPronto, for a tenant of
// that origin) once the device search had its chance. Without a desktop it never returns: the
// quit signal ends the process.
void rodarBandeja(App& app, const AreaDeTrabalho& area, const FonteLigacoes& ligacoes = {},
                  std::optional<OrigemDoTenant> pronto = std::nullopt,
                  const Ferramentas& ferramentas = {});

}  // namespace tocaviso
