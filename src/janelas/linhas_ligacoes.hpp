// The texts of one row of the call list ("Últimas ligações"): when, who, and what became of the
// alert. Pure: the call carries its local time and the caller gives today's, so every combination
// is tested as a table.
#pragma once

#include <ctime>
#include <string>

#include "estado/estado.hpp"

namespace tocaviso {

struct TextosLinha {
  std::string quando;  // "hoje às 14:05", "ontem às 09:12", "28/12 às 18:40"
  std::string numero;  // "51 3333-4444", or "Número não identificado" (with the device's marker)
  std::string aviso;   // empty for a call without a number: no alert was sent for it
};

TextosLinha textosDaLinha(const Ligacao& ligacao, const std::tm& hoje);

}  // namespace tocaviso
