// Turning whatever shape of number a device sends into DDD + subscriber digits.

#include "bina/numero.hpp"

#include <array>
#include <string_view>

#include "base/cadeias.hpp"
#include "base/regras.hpp"

namespace tocaviso {
namespace {

std::string_view semZerosIniciais(std::string_view d) {
  std::size_t i = d.find_first_not_of('0');
  return i == std::string_view::npos ? std::string_view() : d.substr(i);
}

}  // namespace

bool telefoneBR(std::string_view c, bool estrito) {
  if (c.size() != 10 && c.size() != 11) return false;
  if (!ehDddConhecido(c.substr(0, 2))) return false;
  // Mobiles have nine digits beginning with 9; landlines eight beginning with 2 to 5, though some
  // exchanges send other first digits, which only the lenient pass takes.
  if (c.size() == 11) return c[2] == '9';
  return !estrito || (c[2] >= '2' && c[2] <= '5');
}

std::string normalizar(std::string_view numero, std::string_view ddd) {
  const std::string digitos = soDigitos(numero);
  std::string_view d = semZerosIniciais(digitos);
  const std::size_t n = d.size();

  // Nine digits are a mobile, which always begins with 9 (landlines have eight). Any other nine
  // are a damaged frame, typically one that lost a byte of its header and so a digit of its
  // number: completed with the DDD it would alert a wrong customer's record.
  if (n == 9 && d[0] != '9') return {};
  // A local number without its area code belongs to the shop's own area.
  if ((n == 8 || n == 9) && !ddd.empty()) return std::string(ddd) + std::string(d);

  if (n >= 10) {
    // The cuts drop a country code 55, a carrier code or a leftover prefix digit. The length test
    // comes before the zeros go, so a cut can leave fewer than ten digits and then fail the test.
    std::array<std::string_view, 4> candidatos;
    std::size_t total = 0;
    candidatos[total++] = d;
    for (std::size_t corte : {2, 1, 3}) {
      if (n - corte >= 10) candidatos[total++] = semZerosIniciais(d.substr(corte));
    }
    for (bool estrito : {true, false}) {
      for (std::size_t i = 0; i < total; ++i) {
        if (telefoneBR(candidatos[i], estrito)) return std::string(candidatos[i]);
      }
    }
  }

  if (n == 12 || n == 13) d.remove_prefix(2);
  // What no rule recognised but still has a phone's length (no DDD configured, an unknown area
  // code, a toll-free number) goes out as it is.
  if (d.size() >= 8 && d.size() <= 11) return std::string(d);
  return {};
}

}  // namespace tocaviso
