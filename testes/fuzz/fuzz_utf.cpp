// UTF-8 reading, repair and the UTF-16 boundary on arbitrary bytes: every bad byte is one U+FFFD,
// a repaired text is valid and repairs to itself, valid text survives the round trip through
// UTF-16 unchanged, and UTF-16 with lone surrogates still comes out as valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf.hpp"

namespace {

using namespace tocaviso;

// Reference decoder, by the Unicode table of well-formed byte sequences.
size_t sequenciaValida(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const size_t resta = s.size() - i;
  const unsigned char c = b(0);
  auto cont = [&](size_t k, unsigned lo, unsigned hi) {
    return k < resta && b(k) >= lo && b(k) <= hi;
  };
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return cont(1, 0x80, 0xBF) ? 2 : 0;
  if (c == 0xE0) return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
    return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
  if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
  if (c == 0xF0) return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3)
    return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
  if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
  return 0;
}

bool valido(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = sequenciaValida(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho > 4096) return 0;
  const std::string_view s(reinterpret_cast<const char*>(dados), tamanho);

  size_t codigos = 0, ruins = 0;
  for (size_t i = 0; i < s.size(); ++codigos) {
    const PontoUtf8 p = lerUtf8(s, i);
    const size_t n = sequenciaValida(s, i);
    if (p.valido != (n != 0)) std::abort();
    if (p.valido ? p.tamanho != n : (p.tamanho != 1 || p.ponto != 0xFFFD)) std::abort();
    ruins += !p.valido;
    i += p.tamanho;
  }
  if (contarCodigos(s) != codigos) std::abort();

  const std::string r = repararUtf8(s);
  if (!valido(r) || repararUtf8(r) != r) std::abort();
  if (valido(s) != (r == s) || valido(s) != (ruins == 0)) std::abort();
  if (estreito(largo(s)) != r) std::abort();
  if (contarCodigos(r) != codigos) std::abort();

  const size_t k = tamanho == 0 ? 0 : dados[0] % 8;
  const std::string_view primeiros = primeirosCodigos(s, k);
  if (contarCodigos(primeiros) != std::min(k, codigos)) std::abort();
  if (!s.empty() && (tamanhoPrimeiro(s) == 0 || tamanhoUltimo(s) == 0)) std::abort();

  // The same bytes as UTF-16 units, lone surrogates and all.
  std::u16string u;
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    u += static_cast<char16_t>(dados[i] | (dados[i + 1] << 8));
  const std::string d = deUtf16(u);
  if (!valido(d)) std::abort();
  return 0;
}
