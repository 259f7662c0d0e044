#include "base/linha_comando.hpp"

namespace tocaviso {

std::string citarArgumento(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  // Backslashes are literal except before a quote, where each one must be doubled; so must a run
  // of them at the end, which the closing quote follows.
  std::string r = "\"";
  size_t barras = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++barras;
      continue;
    }
    if (c == '"') {
      r.append(2 * barras + 1, '\\');
    } else {
      r.append(barras, '\\');
    }
    barras = 0;
    r += c;
  }
  r.append(2 * barras, '\\');
  r += '"';
  return r;
}

std::string linhaDeComando(const std::string& programa, const std::vector<std::string>& args) {
  std::string r = citarArgumento(programa);
  for (const std::string& a : args) r += " " + citarArgumento(a);
  return r;
}

}  // namespace tocaviso
