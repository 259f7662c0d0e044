// The configuration file on arbitrary bytes: whatever decodes, once normalised, is written and read
// back as the very same record, and the text written is a file that decodes without error.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "configuracao/config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho > 4096) return 0;
  using tocaviso::Config;
  std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
  Config lido;
  // A decoding error leaves the fields read before it; those must survive the round trip too.
  (void)tocaviso::decodificarConfig(texto, "tocaviso.json", lido);
  (void)lido.normalizar();
  const std::string gravado = tocaviso::codificarConfig(lido);
  Config relido;
  if (!tocaviso::decodificarConfig(gravado, "tocaviso.json", relido).ok()) std::abort();
  if (!(relido == lido)) std::abort();
  if (tocaviso::codificarConfig(relido) != gravado) std::abort();
  return 0;
}
