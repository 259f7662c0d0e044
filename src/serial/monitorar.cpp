// The monitor loop bound to the system: the real serial ports, the real clock and the program's
// dispatcher. Kept apart so the tests of the loop link without the dispatcher.
#include "alerta/notificar.hpp"
#include "serial/serial.hpp"

namespace tocaviso {
void monitorar(App& app, Despachante& despachante) {
  Monitor m(Arredores{app, [&despachante](const Chamada& c) { despachante.chamada(c); },
                      sistemaSerialReal(), relogioReal()});
  for (;;) m.tentativa();
}

}  // namespace tocaviso
