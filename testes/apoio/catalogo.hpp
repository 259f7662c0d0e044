// Every built-in scene in each of its variants, with sample data and a typical interaction state:
// what the preview tool renders, the golden frames compare and the frame benchmark measures.
#pragma once

#include <string>
#include <vector>

#include "cenas/modelo.hpp"

namespace tocaviso::cenas {

struct Amostra {
  std::string nome;  // file-name friendly: "configurar", "pronto-bina"...
  cenas::Cena cena;
  Estado tipico;  // focus, hover and values a user would plausibly have on screen
};

// All samples, in a fixed order.
std::vector<Amostra> catalogo();

}  // namespace tocaviso::cenas
