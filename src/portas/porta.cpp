#include "portas/porta.hpp"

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

}  // namespace tocaviso
