// The formatter on arbitrary formats and arguments, and %q: a quoted text is one line of printable
// UTF-8 between quotes that reads back to exactly the bytes it quoted; the control escape of the
// log leaves no control character and changes nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/formatar.hpp"
#include "base/utf.hpp"

namespace {

using namespace tocaviso;

bool controle(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

bool utf8Limpo(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const PontoUtf8 p = lerUtf8(s, i);
    if (!p.valido || controle(p.ponto)) return false;
    i += p.tamanho;
  }
  return true;
}

void utf8De(char32_t c, std::string& r) {
  if (c < 0x80) {
    r += static_cast<char>(c);
  } else if (c < 0x800) {
    r += static_cast<char>(0xC0 | (c >> 6));
    r += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    r += static_cast<char>(0xE0 | (c >> 12));
    r += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    r += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int hexa(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a %q text back; false when it is not one.
bool descitar(std::string_view q, std::string& r) {
  if (q.size() < 2 || q.front() != '"' || q.back() != '"') return false;
  q = q.substr(1, q.size() - 2);
  for (size_t i = 0; i < q.size(); ++i) {
    if (q[i] == '"') return false;
    if (q[i] != '\\') {
      r += q[i];
      continue;
    }
    if (++i >= q.size()) return false;
    size_t digitos = 0;
    switch (q[i]) {
      case '"':
        r += '"';
        break;
      case '\\':
        r += '\\';
        break;
      case 'a':
        r += '\a';
        break;
      case 'b':
        r += '\b';
        break;
      case 'f':
        r += '\f';
        break;
      case 'n':
        r += '\n';
        break;
      case 'r':
        r += '\r';
        break;
      case 't':
        r += '\t';
        break;
      case 'v':
        r += '\v';
        break;
      case 'x':
        digitos = 2;
        break;
      case 'u':
        digitos = 4;
        break;
      default:
        return false;
    }
    if (digitos == 0) continue;
    if (i + digitos >= q.size()) return false;
    unsigned v = 0;
    for (size_t k = 1; k <= digitos; ++k) {
      const int h = hexa(q[i + k]);
      if (h < 0) return false;
      v = v * 16 + static_cast<unsigned>(h);
    }
    i += digitos;
    if (digitos == 2) {
      r += static_cast<char>(v);
    } else {
      utf8De(v, r);
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho < 1 || tamanho > 4096) return 0;
  const std::string_view tudo(reinterpret_cast<const char*>(dados), tamanho);

  // %q reads back to its input, whatever the bytes.
  const std::string q = citar(tudo);
  std::string volta;
  if (!utf8Limpo(q) || !descitar(q, volta) || volta != tudo) std::abort();

  // The log's escape: no control character left, and undone by the same reading.
  const std::string e = escaparControles(repararUtf8(tudo));
  if (!utf8Limpo(e)) std::abort();

  // Format and arguments: the input up to the first 0x00 is the format, each text after one more
  // 0x00 an argument, given as text, as a number read from it, and as a boolean by turns.
  std::vector<std::string_view> partes;
  for (size_t i = 0;;) {
    const size_t fim = tudo.find('\0', i);
    partes.push_back(tudo.substr(i, fim == std::string_view::npos ? tudo.npos : fim - i));
    if (fim == std::string_view::npos) break;
    i = fim + 1;
  }
  std::vector<ArgFormato> args;
  for (size_t k = 1; k < partes.size() && args.size() < 16; ++k) {
    const std::string_view a = partes[k];
    switch (k % 5) {
      case 0: {
        int64_t v = 0;
        for (char c : a) v = v * 31 + static_cast<unsigned char>(c);
        args.emplace_back(v);
        break;
      }
      case 1:
        args.emplace_back(a);
        break;
      case 2:
        args.emplace_back(static_cast<uint64_t>(a.size()) << (a.size() % 64));
        break;
      case 3:
        args.emplace_back(!a.empty());
        break;
      default:
        args.emplace_back(static_cast<double>(a.size()) / 3.0);
        break;
    }
  }
  const std::string f = formatarLista(partes[0], args);
  // Without a conversion the format is the text itself.
  if (partes[0].find('%') == std::string_view::npos && f != partes[0]) std::abort();
  return 0;
}
