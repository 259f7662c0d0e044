// Calendar arithmetic on broken-down local times, without the system's time-zone functions: the
// program compares days ("ontem") and ages of local times it recorded.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace tocaviso {

// Days from 1970-01-01 to the civil date of `t` (proleptic Gregorian; fields taken as they are).
constexpr int64_t diaCivil(const std::tm& t) {
  int64_t ano = t.tm_year + 1900;
  const int64_t mes = t.tm_mon + 1;
  ano -= mes <= 2;
  const int64_t era = (ano >= 0 ? ano : ano - 399) / 400;
  const int64_t anoDaEra = ano - era * 400;
  const int64_t diaDoAno = (153 * (mes > 2 ? mes - 3 : mes + 9) + 2) / 5 + t.tm_mday - 1;
  const int64_t diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
  return era * 146097 + diaDaEra - 719468;
}

// Seconds from 1970-01-01 00:00 to `t`, both read as the same local clock.
constexpr int64_t segundosLocais(const std::tm& t) {
  return diaCivil(t) * 86400 + t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

// Local time as "2026-12-30 14:05:09": readable, sorts as it reads, and free of any time zone's
// rules (the call list's file, the support report).
inline std::string textoDaHora(const std::tm& t) {
  char b[40];
  std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return b;
}

}  // namespace tocaviso
