// The formatter behind every log line and message. Unknown verbs and missing arguments are printed
// visibly (%!x, %!s(FALTANDO)) instead of failing, so a wrong format can never lose a log line.
#include "base/formatar.hpp"

#include <cstdio>

namespace tocaviso {
namespace {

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
      std::snprintf(b, sizeof b, f, static_cast<unsigned long long>(-a.inteiro));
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

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t sequenciaUtf8(std::string_view s, size_t i, uint32_t& cp) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  size_t n;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (d & 0x3F);
  }
  static const uint32_t minimo[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < minimo[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string citar(std::string_view s) {
  std::string r = "\"";
  char b[16];
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    size_t n = sequenciaUtf8(s, i, cp);
    if (n == 0) {
      std::snprintf(b, sizeof b, "\\x%02x", static_cast<unsigned char>(s[i]));
      r += b;
      ++i;
      continue;
    }
    switch (cp) {
      case '"':
        r += "\\\"";
        break;
      case '\\':
        r += "\\\\";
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
          std::snprintf(b, sizeof b, "\\x%02x", cp);
          r += b;
        } else if ((cp >= 0x80 && cp < 0xA0) || cp == 0xAD || cp == 0xFEFF ||
                   (cp >= 0x2028 && cp <= 0x2029)) {
          std::snprintf(b, sizeof b, "\\u%04x", cp);
          r += b;
        } else {
          r.append(s.substr(i, n));
        }
    }
    i += n;
  }
  r += '"';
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
      r += "%!(NOVERB)";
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
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') largura = largura * 10 + (f[i++] - '0');
    if (i >= f.size()) {
      r += "%!(NOVERB)";
      break;
    }
    char verbo = f[i];
    if (proximo >= args.size()) {
      r += std::string("%!") + verbo + "(FALTANDO)";
      continue;
    }
    const ArgFormato& a = args[proximo++];
    std::string s;
    switch (verbo) {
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
        s = std::string("%!") + verbo + "(" + comoTexto(a) + ")";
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
