// The stream parser against its old regular-expression reference on arbitrary device bytes, cut
// into the same reads of arbitrary sizes: any difference in the calls of a read, or in the bytes
// left pending, aborts. The first byte picks the model, the read sizes and how large they get.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "apoio/diferencial_parser.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho < 1 || tamanho > 64 * 1024) return 0;
  const char* modelo = tocaviso::kModelosParser[dados[0] % 5];
  const std::size_t maximo = dados[0] & 0x80 ? 256 : 1 + (dados[0] >> 3) % 16;
  std::string_view bytes(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
  if (tocaviso::primeiraDiferenca(modelo, bytes, dados[0] * 2654435761u, maximo) != -1) {
    std::abort();
  }
  return 0;
}
