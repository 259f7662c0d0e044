// Caller-ID message search and number extraction on arbitrary bytes: results must stay inside the
// input, a number must be digits only, and a reason for its absence comes only without one.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bina/fsk.hpp"

namespace {
void conferirNumero(const tocaviso::NumeroFsk& n) {
  for (char c : n.numero) {
    if (c < '0' || c > '9') std::abort();
  }
  if (!n.numero.empty() && n.semNumero != tocaviso::MotivoSemNumero::Nenhum) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho > 8 * 1024) return 0;
  std::string_view b(reinterpret_cast<const char*>(dados), tamanho);
  tocaviso::ResultadoFsk r = tocaviso::acharFSK(b);
  if (r.desfecho == tocaviso::ResultadoFsk::Completo) {
    if (r.fim > b.size() || r.fim < r.inicio + 6 || r.fim > r.inicio + 99) std::abort();
    conferirNumero(r.chamador);
  } else if (r.desfecho == tocaviso::ResultadoFsk::Incompleto) {
    if (r.inicio >= b.size() || b.size() - r.inicio > 99) std::abort();
  }
  conferirNumero(tocaviso::numeroFSK(b, true));
  conferirNumero(tocaviso::numeroFSK(b, false));
  return 0;
}
