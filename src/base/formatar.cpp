// The formatter behind every log line and message. A fault in a format never costs the line: a
// conversion without its argument, an unknown letter and a format cut short after the % come out
// as visible markers ("<%d sem argumento>", "<%y desconhecido: 5>", "<% incompleto>") in place of
// the conversion, and the rest of the line is still written.
#include "base/formatar.hpp"

#include <algorithm>
#include <cstdio>

#include "base/utf.hpp"

namespace tocaviso {
namespace {

constexpr std::string_view kIncompleto = "<% incompleto>";
constexpr size_t kLarguraMaxima = 1024;

std::string comoTexto(const ArgFormato& a) {
  switch (a.tipo) {
    case ArgFormato::Tipo::Texto:
      return a.texto;
    case ArgFormato::Tipo::Inteiro:
      return std::to_string(a.inteiro);
    case ArgFormato::Tipo::SemSinal:
      return std::to_string(a.semSinal);
    case ArgFormato::Tipo::Booleano:
      return a.inteiro ? "true" : "false";
    case ArgFormato::Tipo::Real: {
      char b[64];
      std::snprintf(b, sizeof b, "%g", a.real);
      return b;
    }
  }
  return {};
}

std::string hex(const ArgFormato& a, bool maiusculas) {
  char b[32];
  const char* f = maiusculas ? "%llX" : "%llx";
  if (a.tipo == ArgFormato::Tipo::Inteiro) {
    if (a.inteiro < 0) {
      // Negated as unsigned: the most negative value has no positive counterpart.
      std::snprintf(b, sizeof b, f, 0ULL - static_cast<unsigned long long>(a.inteiro));
      return std::string("-") + b;
    }
    std::snprintf(b, sizeof b, f, static_cast<unsigned long long>(a.inteiro));
    return b;
  }
  if (a.tipo == ArgFormato::Tipo::SemSinal) {
    std::snprintf(b, sizeof b, f, static_cast<unsigned long long>(a.semSinal));
    return b;
  }
  std::string r;
  for (unsigned char c : a.texto) {
    std::snprintf(b, sizeof b, maiusculas ? "%02X" : "%02x", c);
    r += b;
  }
  return r;
}

// The escapes of %q, for the characters that would break a line or act on a terminal: C0 and DEL,
// the C1 controls, the soft hyphen, the byte-order mark and the Unicode line and paragraph
// separators. With `aspas`, quotes and backslashes too, and bytes that are not UTF-8 as \xNN.
void escapar(std::string_view s, bool aspas, std::string& r) {
  char b[16];
  for (size_t i = 0; i < s.size();) {
    const PontoUtf8 p = lerUtf8(s, i);
    const char32_t cp = p.ponto;
    const size_t n = p.tamanho;
    if (!p.valido) {
      if (aspas) {
        std::snprintf(b, sizeof b, "\\x%02x", static_cast<unsigned char>(s[i]));
        r += b;
      } else {
        r += s[i];
      }
      ++i;
      continue;
    }
    switch (cp) {
      case '"':
        r += aspas ? "\\\"" : "\"";
        break;
      case '\\':
        r += aspas ? "\\\\" : "\\";
        break;
      case '\a':
        r += "\\a";
        break;
      case '\b':
        r += "\\b";
        break;
      case '\f':
        r += "\\f";
        break;
      case '\n':
        r += "\\n";
        break;
      case '\r':
        r += "\\r";
        break;
      case '\t':
        r += "\\t";
        break;
      case '\v':
        r += "\\v";
        break;
      default:
        if (cp < 0x20 || cp == 0x7F) {
          std::snprintf(b, sizeof b, "\\x%02x", static_cast<unsigned>(cp));
          r += b;
        } else if ((cp >= 0x80 && cp < 0xA0) || cp == 0xAD || cp == 0xFEFF ||
                   (cp >= 0x2028 && cp <= 0x2029)) {
          std::snprintf(b, sizeof b, "\\u%04x", static_cast<unsigned>(cp));
          r += b;
        } else {
          r.append(s.substr(i, n));
        }
    }
    i += n;
  }
}

}  // namespace

std::string citar(std::string_view s) {
  std::string r = "\"";
  escapar(s, true, r);
  r += '"';
  return r;
}

std::string escaparControles(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  escapar(s, false, r);
  return r;
}

std::string formatarLista(std::string_view f, const std::vector<ArgFormato>& args) {
  std::string r;
  size_t proximo = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') {
      r += f[i];
      continue;
    }
    if (++i >= f.size()) {
      r += kIncompleto;
      break;
    }
    if (f[i] == '%') {
      r += '%';
      continue;
    }
    bool zeros = false;
    size_t largura = 0;
    if (f[i] == '0') {
      zeros = true;
      ++i;
    }
    // No line needs more: a longer width would only make the formatter allocate without bound.
    while (i < f.size() && f[i] >= '0' && f[i] <= '9')
      largura = std::min<size_t>(largura * 10 + (f[i++] - '0'), kLarguraMaxima);
    if (i >= f.size()) {
      r += kIncompleto;
      break;
    }
    const char letra = f[i];
    if (proximo >= args.size()) {
      r += std::string("<%") + letra + " sem argumento>";
      continue;
    }
    const ArgFormato& a = args[proximo++];
    std::string s;
    switch (letra) {
      case 's':
      case 'v':
      case 'w':
      case 'd':
        s = comoTexto(a);
        break;
      case 'q':
        s = citar(comoTexto(a));
        break;
      case 'x':
        s = hex(a, false);
        break;
      case 'X':
        s = hex(a, true);
        break;
      default:
        s = std::string("<%") + letra + " desconhecido: " + comoTexto(a) + ">";
    }
    if (s.size() < largura) {
      bool negativo = zeros && !s.empty() && s[0] == '-';
      std::string enchimento(largura - s.size(), zeros ? '0' : ' ');
      s = negativo ? "-" + enchimento + s.substr(1) : enchimento + s;
    }
    r += s;
  }
  return r;
}

}  // namespace tocaviso
