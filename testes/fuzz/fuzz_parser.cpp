// The stream parser on arbitrary device bytes, cut into reads of arbitrary sizes, for every model.
// The first byte picks the model and seeds the cuts; a call has a number exactly when it gives no
// reason for having none, and the buffer must stay bounded.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bina/parser.hpp"

namespace {
void conferir(const tocaviso::Chamada& c) {
  if (c.numero.empty() != (c.semNumero != tocaviso::MotivoSemNumero::Nenhum)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho < 1 || tamanho > 64 * 1024) return 0;
  using tocaviso::Modelo;
  static const Modelo modelos[] = {Modelo::Auto, Modelo::Toptron, Modelo::IcBox, Modelo::Modem,
                                   Modelo::Generico};
  tocaviso::Parser p(modelos[dados[0] % 5]);
  std::uint32_t semente = dados[0] * 2654435761u;
  std::string_view resto(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
  while (!resto.empty()) {
    semente = semente * 1103515245u + 12345u;
    std::size_t n = std::min<std::size_t>(resto.size(), 1 + (semente >> 16) % 256);
    for (const auto& c : p.alimentar(resto.substr(0, n))) conferir(c);
    if (p.pendentes() > tocaviso::kLimitePendente) std::abort();
    resto.remove_prefix(n);
  }
  for (const auto& c : p.ocioso()) conferir(c);
  if (p.pendentes() != 0) std::abort();
  return 0;
}
