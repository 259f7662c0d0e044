// Small ASCII text helpers shared by the core: trimming, case folding, case-blind comparison.
// Only ASCII letters and white space count: what the devices, the files and the command line use.
#pragma once

#include <string>
#include <string_view>

namespace tocaviso {

inline bool EhEspaco(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline std::string_view ApararVista(std::string_view s) {
  size_t i = 0, j = s.size();
  while (i < j && EhEspaco(static_cast<unsigned char>(s[i]))) ++i;
  while (j > i && EhEspaco(static_cast<unsigned char>(s[j - 1]))) --j;
  return s.substr(i, j - i);
}

inline std::string Aparar(std::string_view s) { return std::string(ApararVista(s)); }

inline char MinusculaAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
inline char MaiusculaAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string Minusculas(std::string s) {
  for (char& c : s) c = MinusculaAscii(c);
  return s;
}

inline std::string Maiusculas(std::string s) {
  for (char& c : s) c = MaiusculaAscii(c);
  return s;
}

inline bool IguaisSemCaixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (MinusculaAscii(a[i]) != MinusculaAscii(b[i])) return false;
  return true;
}

}  // namespace tocaviso
