// Small ASCII text helpers shared by the core: trimming, case folding, case-blind comparison.
// Only ASCII letters and white space count: what the devices, the files and the command line use.
#pragma once

#include <string>
#include <string_view>

namespace tocaviso {

inline bool ehEspaco(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

inline std::string_view apararVista(std::string_view s) {
  size_t i = 0, j = s.size();
  while (i < j && ehEspaco(static_cast<unsigned char>(s[i]))) ++i;
  while (j > i && ehEspaco(static_cast<unsigned char>(s[j - 1]))) --j;
  return s.substr(i, j - i);
}

inline std::string aparar(std::string_view s) { return std::string(apararVista(s)); }

inline char minusculaAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char maiusculaAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string minusculas(std::string s) {
  for (char& c : s) c = minusculaAscii(c);
  return s;
}

inline std::string maiusculas(std::string s) {
  for (char& c : s) c = maiusculaAscii(c);
  return s;
}

inline bool iguaisSemCaixa(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (minusculaAscii(a[i]) != minusculaAscii(b[i])) return false;
  return true;
}

}  // namespace tocaviso
