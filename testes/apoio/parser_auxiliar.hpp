// Helpers shared by the parser tests: raw bytes written as hex, and calls printed readably.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "bina/fsk.hpp"
#include "bina/parser.hpp"

namespace tocaviso {

// "04 12 30" → the three bytes; blanks between pairs are optional.
inline std::string bytesHex(std::string_view hex) {
  std::string saida;
  // The first digit of an unfinished pair, or -1 when none is waiting.
  int alto = -1;
  for (char c : hex) {
    int v = (c >= '0' && c <= '9')   ? c - '0'
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                     : -1;
    // Skips any character that is not a hex digit, even inside a pair: "0 4" still gives the byte
    // 04.
    if (v < 0) continue;
    if (alto < 0) {
      alto = v;
    } else {
      // "3A" becomes 3 * 16 + 10 = 58. A last digit without a partner is never written.
      saida.push_back(static_cast<char>(alto * 16 + v));
      alto = -1;
    }
  }
  return saida;
}

inline const char* nomeDoMotivo(MotivoSemNumero m) {
  switch (m) {
    case MotivoSemNumero::Nenhum:
      return "com número";
    case MotivoSemNumero::Privado:
      return "privado";
    case MotivoSemNumero::Indisponivel:
      return "indisponível";
    case MotivoSemNumero::NaoEnviado:
      return "não enviado";
  }
  return "?";
}

// GoogleTest finds PrintTo through the argument's namespace, so it must stay in the one that
// declares Chamada.
inline void PrintTo(const Chamada& c, std::ostream* os) {
  *os << "{" << c.numero << ", " << c.linha << ", " << c.origem << ", " << nomeDoMotivo(c.semNumero)
      << "}";
}

// dataHora is not printed, so values differing only there look alike in a failure message.
inline void PrintTo(const NumeroFsk& n, std::ostream* os) {
  *os << "{" << n.numero << ", " << nomeDoMotivo(n.semNumero) << "}";
}

}  // namespace tocaviso
