// Hand-written so both builds share one reading of UTF-8 and the native tests can check it.
#include "base/utf.hpp"

#include <cstdint>

namespace tocaviso {

PontoUtf8 lerUtf8(std::string_view s, size_t i) {
  constexpr PontoUtf8 kInvalido{0xFFFD, 1, false};
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {b0, 1, true};
  // The lead byte fixes the length and the range of the second byte (the well-formed byte
  // sequences of the Unicode standard): the narrower ranges after E0, ED, F0 and F4 are what rule
  // out overlong forms, surrogates and values beyond U+10FFFF without decoding first.
  size_t n;
  char32_t ponto;
  unsigned char menor = 0x80, maior = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    ponto = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    ponto = b0 & 0x0F;
    if (b0 == 0xE0) menor = 0xA0;
    if (b0 == 0xED) maior = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    ponto = b0 & 0x07;
    if (b0 == 0xF0) menor = 0x90;
    if (b0 == 0xF4) maior = 0x8F;
  } else {
    return kInvalido;
  }
  if (s.size() - i < n) return kInvalido;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if (k == 1 ? (b < menor || b > maior) : (b & 0xC0) != 0x80) return kInvalido;
    ponto = (ponto << 6) | (b & 0x3F);
  }
  return {ponto, n, true};
}

size_t tamanhoPrimeiro(std::string_view s) { return s.empty() ? 0 : lerUtf8(s, 0).tamanho; }

size_t tamanhoUltimo(std::string_view s) {
  if (s.empty()) return 0;
  // A code point is at most four bytes: its start is within the last four, after the last byte
  // that is not a continuation byte.
  const size_t n = s.size();
  const size_t limite = n >= 4 ? n - 4 : 0;
  size_t inicio = n - 1;
  while (inicio > limite && (static_cast<unsigned char>(s[inicio]) & 0xC0) == 0x80) --inicio;
  const size_t k = n - inicio;
  return lerUtf8(s, inicio).tamanho == k ? k : 1;
}

size_t contarCodigos(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) i += lerUtf8(s, i).tamanho;
  return n;
}

std::string_view primeirosCodigos(std::string_view s, size_t n) {
  size_t pos = 0;
  for (size_t k = 0; k < n && pos < s.size(); ++k) pos += lerUtf8(s, pos).tamanho;
  return s.substr(0, pos);
}

namespace {

// UTF-8 to UTF-16 (or, where wchar_t is 32 bits wide, UTF-32), read by proximoPonto: every bad byte
// becomes one U+FFFD.
template <class C>
std::basic_string<C> deUtf8(std::string_view s) {
  std::basic_string<C> r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    auto cp = static_cast<uint32_t>(proximoPonto(s, i));
    if (cp >= 0x10000 && sizeof(C) == 2) {
      cp -= 0x10000;
      r += static_cast<C>(0xD800 + (cp >> 10));
      r += static_cast<C>(0xDC00 + (cp & 0x3FF));
    } else {
      r += static_cast<C>(cp);
    }
  }
  return r;
}

}  // namespace

std::wstring largo(std::string_view s) { return deUtf8<wchar_t>(s); }
std::u16string paraUtf16(std::string_view s) { return deUtf8<char16_t>(s); }

namespace {

// UTF-16 (or, where wchar_t is 32 bits wide, UTF-32) to UTF-8; a lone surrogate becomes U+FFFD.
template <class C>
std::string paraUtf8(std::basic_string_view<C> w) {
  std::string r;
  r.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    uint32_t cp = static_cast<uint32_t>(w[i]);
    if (sizeof(C) == 2 && cp >= 0xD800 && cp <= 0xDBFF && i + 1 < w.size() &&
        static_cast<uint32_t>(w[i + 1]) >= 0xDC00 && static_cast<uint32_t>(w[i + 1]) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint32_t>(w[i + 1]) - 0xDC00);
      ++i;
    } else if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      r += static_cast<char>(cp);
    } else if (cp < 0x800) {
      r += static_cast<char>(0xC0 | (cp >> 6));
      r += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      r += static_cast<char>(0xE0 | (cp >> 12));
      r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      r += static_cast<char>(0xF0 | (cp >> 18));
      r += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      r += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      r += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return r;
}

}  // namespace

std::string estreito(std::wstring_view w) { return paraUtf8(w); }
std::string deUtf16(std::u16string_view w) { return paraUtf8(w); }

std::string minusculasLatinas(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const PontoUtf8 p = lerUtf8(s, i);
    if (p.valido && p.ponto >= U'A' && p.ponto <= U'Z') {
      r += static_cast<char>(p.ponto + 0x20);
    } else if (p.valido && p.ponto >= 0xC0 && p.ponto <= 0xDE && p.ponto != 0xD7) {
      // Latin-1's capitals sit 0x20 below their small letters, as ASCII's do; in UTF-8 the two
      // differ in the second byte only.
      r += s[i];
      r += static_cast<char>(s[i + 1] + 0x20);
    } else {
      r.append(s, i, p.tamanho);
    }
    i += p.tamanho;
  }
  return r;
}

// One decoder for both directions: a valid sequence survives the round trip unchanged.
std::string repararUtf8(std::string_view s) { return estreito(largo(s)); }

}  // namespace tocaviso
