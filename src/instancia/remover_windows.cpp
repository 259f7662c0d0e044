// Removal, from the tray menu or the uninstall entry ("--remover"): the Windows integration and the
// configuration go; the executable, the log and the crash file stay.
#include "diagnostico/log.hpp"
#include "instalacao/integracao.hpp"
#include "sistema/pastas.hpp"
#include "instancia/instancia.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {

void remover() {
  // Whatever is left of a half-made installation is removed; what is missing is no error.
  if (auto r = desligar(); !r) logf("aviso: %v", r.erro());
  if (auto r = sistema::apagar(caminhoConfig()); !r && !r.erro().eh(TipoErro::NaoExiste))
    logf("aviso: não foi possível apagar %s: %v", caminhoConfig(), r.erro());
  log("Tocaviso removido deste computador");
}

}  // namespace tocaviso
