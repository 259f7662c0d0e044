// The monitor loop bound to the system: the real serial ports, their enumeration, the real clock and
// the program's dispatcher. Kept apart so the tests of the loop link without the dispatcher.
#include "notificar.hpp"
#include "serial.hpp"

namespace tocaviso {
namespace {

class SistemaSerialDoSistema final : public SistemaSerial {
 public:
  Resultado<std::unique_ptr<PortaSerial>> Abrir(const std::string& nome, int baud) override {
    return AbrirPortaSerial(nome, baud);
  }
  Resultado<std::vector<InfoPorta>> Enumerar() override { return EnumerarPortas(); }
};

}  // namespace

SistemaSerial& SistemaSerialReal() {
  static SistemaSerialDoSistema s;
  return s;
}

void monitorar(App& app, Despachante& despachante) {
  Monitor m(Arredores{app, [&despachante](const Chamada& c) { despachante.Chamada(c); },
                      SistemaSerialReal(), RelogioReal()});
  for (;;) m.Tentativa();
}

}  // namespace tocaviso
