// Removal of the program from this computer. This build registers nothing with Windows yet (no
// Run value, task or shortcut), so undoing the installation is deleting the configuration.
#include "diagnostico/log.hpp"
#include "instalacao/pastas.hpp"
#include "instancia/instancia.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {

void remover() {
  (void)sistema::apagar(caminhoConfig());
  log("Tocaviso removido deste computador");
}

}  // namespace tocaviso
