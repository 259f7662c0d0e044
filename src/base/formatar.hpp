// The formatting of the program's log lines and messages. A format is literal text with conversions
// that take the arguments in order (extra arguments are ignored):
//   %s %d %v %w  the argument as text: a text as it is, a number in decimal, a boolean as "true"
//                or "false", an error as its message;
//   %q           the same text between double quotes with escapes (see citar);
//   %x %X        a number in hexadecimal (lower / upper case), a text as the hex of its bytes;
//   %%           a percent sign.
// A width may stand between the % and the letter (%5s), with a leading 0 to pad with zeros instead
// of blanks (%02d). Arguments are texts, integers, booleans, reals or errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/resultado.hpp"

namespace tocaviso {

struct ArgFormato {
  enum class Tipo { Texto, Inteiro, SemSinal, Booleano, Real };
  Tipo tipo;
  std::string texto;
  int64_t inteiro = 0;
  uint64_t semSinal = 0;
  double real = 0;

  ArgFormato(std::string_view s) : tipo(Tipo::Texto), texto(s) {}        // NOLINT
  ArgFormato(const std::string& s) : tipo(Tipo::Texto), texto(s) {}      // NOLINT
  ArgFormato(const char* s) : tipo(Tipo::Texto), texto(s ? s : "") {}    // NOLINT
  ArgFormato(const Erro& e) : tipo(Tipo::Texto), texto(e.mensagem()) {}  // NOLINT
  ArgFormato(bool b) : tipo(Tipo::Booleano), inteiro(b ? 1 : 0) {}       // NOLINT
  ArgFormato(double d) : tipo(Tipo::Real), real(d) {}                    // NOLINT
  template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>, int> = 0>
  ArgFormato(I i) {  // NOLINT
    if constexpr (std::is_signed_v<I>) {
      tipo = Tipo::Inteiro;
      inteiro = i;
    } else {
      tipo = Tipo::SemSinal;
      semSinal = i;
    }
  }
};

std::string formatarLista(std::string_view formato, const std::vector<ArgFormato>& args);

template <class... A>
std::string formatar(std::string_view formato, const A&... args) {
  return formatarLista(formato, std::vector<ArgFormato>{ArgFormato(args)...});
}

// A string between double quotes with backslash escapes for quotes, backslashes and every
// non-printable character (invalid UTF-8 bytes as \xNN), as %q prints it.
std::string citar(std::string_view s);

// The text with its control characters (line ends, NUL, ESC, the C1 controls, the Unicode line
// separators) escaped as %q escapes them, and everything else as it is: what makes any text safe to
// put into one line of the log.
std::string escaparControles(std::string_view s);

}  // namespace tocaviso
