// A child that answers the way a one-shot job does: its first argument on the standard output and
// its second on the standard error, each as a line, through the program's console unit.
#include <string>

#include "base/utf.hpp"
#include "sistema/console.hpp"

int wmain(int argc, wchar_t** argv) {
  using tocaviso::sistema::Fluxo;
  if (argc < 3) return 2;
  tocaviso::sistema::escreverConsole(Fluxo::Saida, tocaviso::estreito(argv[1]) + "\n");
  tocaviso::sistema::escreverConsole(Fluxo::Erro, tocaviso::estreito(argv[2]) + "\n");
  return 0;
}
