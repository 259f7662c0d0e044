// Small ASCII text helpers shared by the core: trimming, case folding, case-blind comparison.
// Only ASCII letters and white space count: what the devices, the files and the command line use.
#pragma once

#include <algorithm>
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

inline bool ehDigitoAscii(char c) { return c >= '0' && c <= '9'; }

// Whether every character is an ASCII digit (true for empty text).
inline bool soAlgarismosAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), ehDigitoAscii);
}

// Only the ASCII digits of `texto`, in order.
inline std::string soDigitos(std::string_view texto) {
  std::string saida;
  for (char c : texto)
    if (ehDigitoAscii(c)) saida.push_back(c);
  return saida;
}

// Letters, digits and the underscore: what a word boundary in device text separates.
inline bool ehPalavraAscii(char c) {
  return ehDigitoAscii(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// Whether `s` starts with `prefixo`, ASCII letters compared without case.
inline bool comecaSemCaixa(std::string_view s, std::string_view prefixo) {
  return s.size() >= prefixo.size() && iguaisSemCaixa(s.substr(0, prefixo.size()), prefixo);
}

}  // namespace tocaviso
