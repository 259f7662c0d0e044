// The rules of the two values the shop gives the program, in one place: the tenant (the web
// system's sub-domain label) and the default DDD. The file, the configuration scene and its field
// filter, the console questions and the options all ask these.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace tocaviso {

// A DNS label: lower-case letters, digits and hyphens, 1 to 63 of them, no hyphen at either end.
inline constexpr std::size_t kMaximoTenant = 63;
// The characters a tenant may hold, as a regular-expression class.
inline constexpr std::string_view kClasseTenant = "[a-z0-9-]";

inline bool ehPermitidoNoTenant(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

inline bool ehTenantValido(std::string_view t) {
  return !t.empty() && t.size() <= kMaximoTenant && t.front() != '-' && t.back() != '-' &&
         std::all_of(t.begin(), t.end(), ehPermitidoNoTenant);
}

// Two digits, the first not 0: the shape a stored DDD must have. Files written when that was the
// whole rule keep loading with a code that is not in use (start-up logs it).
inline bool ehDddValido(std::string_view d) {
  return d.size() == 2 && d[0] >= '1' && d[0] <= '9' && d[1] >= '0' && d[1] <= '9';
}

// The Brazilian area codes in use, in ascending order. The number normaliser recognises full
// numbers by them, and a DDD the shop gives now must be one of them.
inline constexpr std::array<std::string_view, 67> kDddsConhecidos = {
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "21", "22", "24", "27", "28",
    "31", "32", "33", "34", "35", "37", "38", "41", "42", "43", "44", "45", "46", "47",
    "48", "49", "51", "53", "54", "55", "61", "62", "63", "64", "65", "66", "67", "68",
    "69", "71", "73", "74", "75", "77", "79", "81", "82", "83", "84", "85", "86", "87",
    "88", "89", "91", "92", "93", "94", "95", "96", "97", "98", "99"};
static_assert(std::is_sorted(kDddsConhecidos.begin(), kDddsConhecidos.end()),
              "ehDddConhecido searches the list by halves");

inline bool ehDddConhecido(std::string_view d) {
  return std::binary_search(kDddsConhecidos.begin(), kDddsConhecidos.end(), d);
}

// What is wrong with a DDD the shop gives, so that each place can say it in its own words.
enum class ProblemaDdd {
  Nenhum,
  NaoTemDoisDigitos,  // empty, one digit, three, or not digits at all
  ComecaComZero,      // the long-distance 0 typed in front of it, or "00"
  NaoExiste,          // two digits, but no area code in use
};

inline ProblemaDdd problemaDoDdd(std::string_view d) {
  const bool digitos =
      !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digitos) return ProblemaDdd::NaoTemDoisDigitos;
  // "051" is the DDD with the 0 people dial before it: that, not the count, is what to fix.
  if (d.front() == '0' && d.size() <= 3) return ProblemaDdd::ComecaComZero;
  if (d.size() != 2) return ProblemaDdd::NaoTemDoisDigitos;
  return ehDddConhecido(d) ? ProblemaDdd::Nenhum : ProblemaDdd::NaoExiste;
}

}  // namespace tocaviso
