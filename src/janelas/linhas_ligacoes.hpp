// One row of the call list ("Últimas ligações"): when, who, what became of the alert, its mark and
// its action. Pure: the call carries its local time and the caller gives today's, so every
// combination is tested as a table.
#pragma once

#include <ctime>
#include <string>

#include "cenas/modelo.hpp"
#include "estado/estado.hpp"

namespace tocaviso {

struct TextosLinha {
  std::string quando;  // "hoje às 14:05", "ontem às 09:12", "28/12 às 18:40"
  std::string numero;  // "51 3333-4444", or "Número não identificado" (with the device's marker)
  std::string aviso;   // empty for a call without a number: no alert was sent for it
};

TextosLinha textosDaLinha(const Ligacao& ligacao, const std::tm& hoje);

// What a device sent instead of a number can be a whole line of noise: a row's title shows this
// many characters of it, and "…".
inline constexpr size_t kMaximoTituloLinha = 48;

// The row as the list scene shows it: the texts, the outcome's mark, and "Reenviar" on a failed
// call that has a number.
cenas::LinhaLista linhaDaLista(const Ligacao& ligacao, const std::tm& hoje);

}  // namespace tocaviso
