// UTF-8 reading for the whole program, and UTF-8 <-> UTF-16 at the Win32 boundary. Invalid input is
// replaced, never rejected: paths and texts from the system or a device are shown, measured and
// logged even when they are odd.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tocaviso {

// One code point read from UTF-8.
struct PontoUtf8 {
  char32_t ponto = 0;  // U+FFFD when the bytes there are not a well-formed sequence
  size_t tamanho = 0;  // bytes it takes, 1 to 4
  bool valido = false;
};

// Reads the code point that starts at s[i] (i < s.size()). A byte that does not start a
// well-formed sequence (a stray continuation byte, an overlong form, a surrogate, a value beyond
// U+10FFFF, a sequence cut short) is taken alone as one invalid code point, so every bad byte
// stands for one U+FFFD and the bytes after it are read as if it were not there.
PontoUtf8 lerUtf8(std::string_view s, size_t i);

// The code point at s[i] by the same rule, moving i past it.
inline char32_t proximoPonto(std::string_view s, size_t& i) {
  const PontoUtf8 p = lerUtf8(s, i);
  i += p.tamanho;
  return p.ponto;
}

// Code points of a UTF-8 text, counting every bad byte as one.
size_t contarCodigos(std::string_view s);
// The first `n` code points of `s`, by the same rule.
std::string_view primeirosCodigos(std::string_view s, size_t n);
// Byte length of the first / last code point of `s`; 0 when `s` is empty.
size_t tamanhoPrimeiro(std::string_view s);
size_t tamanhoUltimo(std::string_view s);

std::wstring largo(std::string_view utf8);
std::string estreito(std::wstring_view utf16);
// The same for UTF-16 held in char16_t, whatever the width of wchar_t (window text, the clipboard,
// the fixed fields of the tray's record).
std::u16string paraUtf16(std::string_view utf8);
std::string deUtf16(std::u16string_view utf16);

// The text with its ASCII capitals and the accented capitals of Latin-1 (À to Þ, not ×) in lower
// case, as the names devices and drivers give ports are compared ("TÉRMICA" reads as "térmica");
// every other byte stays as it is.
std::string minusculasLatinas(std::string_view s);

// The text with every byte that starts no valid UTF-8 sequence replaced by U+FFFD: what comes from
// outside (a file, a device, a server, a library's message) can then go into a UTF-8 text file.
std::string repararUtf8(std::string_view s);

}  // namespace tocaviso
