// The rules of the two values the shop gives the program, in one place: the tenant (the web
// system's sub-domain label) and the default DDD. The file, the configuration scene and its field
// filter, the console questions and the options all ask these.
#pragma once

#include <algorithm>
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

// Two digits, the first not 0. Whether the area code exists is the number normaliser's business.
inline bool ehDddValido(std::string_view d) {
  return d.size() == 2 && d[0] >= '1' && d[0] <= '9' && d[1] >= '0' && d[1] <= '9';
}

}  // namespace tocaviso
