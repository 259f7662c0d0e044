/*
 * Adapts the free functions that open and list serial ports to the interface callers can swap for
 * a fake.
 */
#include "portas/porta.hpp"

namespace tocaviso {
namespace {

class SistemaSerialDoSistema final : public SistemaSerial {
 public:
  Resultado<std::unique_ptr<PortaSerial>> abrir(const std::string& nome, int baud) override {
    return abrirPortaSerial(nome, baud);
  }
  Resultado<std::vector<InfoPorta>> enumerar() override { return enumerarPortas(); }
};

}  // namespace

SistemaSerial& sistemaSerialReal() {
  // Built on the first call, even if threads race; it has no state, so callers can share it.
  static SistemaSerialDoSistema s;
  return s;
}

}  // namespace tocaviso
