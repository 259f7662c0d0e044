// Number normalisation on arbitrary text, with each kind of default DDD: the result is empty or 8
// to 11 ASCII digits, and 9 of them only as a mobile's (beginning with 9).

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bina/numero.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho < 1 || tamanho > 4096) return 0;
  static const char* const ddds[] = {"", "11", "51", "99"};
  std::string_view numero(reinterpret_cast<const char*>(dados) + 1, tamanho - 1);
  std::string_view ddd = ddds[dados[0] % 4];
  std::string r = tocaviso::normalizar(numero, ddd);
  if (r.empty()) return 0;
  if (r.size() < 8 || r.size() > 11) std::abort();
  for (char c : r) {
    if (c < '0' || c > '9') std::abort();
  }
  if (r.size() == 9 && r[0] != '9') std::abort();
  return 0;
}
