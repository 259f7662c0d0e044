// The monitor loop bound to the system: the real serial ports, the real clock and the program's
// dispatcher. Kept apart so the tests of the loop link without the dispatcher.
#include <chrono>
#include <thread>

#include "alerta/notificar.hpp"
#include "serial/serial.hpp"

namespace tocaviso {
void monitorar(App& app, Despachante& despachante) {
  Monitor m(Arredores{app, [&despachante](const Chamada& c) { despachante.chamada(c); },
                      sistemaSerialReal(), relogioReal()});
  for (;;) {
    m.tentativa();
    if (app.parada().pedida()) break;
  }
  // The session has closed its port: a restarted copy may open it now. The process ends soon.
  app.parada().confirmar();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace tocaviso
