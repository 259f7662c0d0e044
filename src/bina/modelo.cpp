// The model names: the only place that knows how each model is written.
#include "bina/modelo.hpp"

#include <array>
#include <utility>

#include "base/cadeias.hpp"

namespace tocaviso {
namespace {

// Both lookups below scan this table, so a model added to the enum needs its row here, with the
// name in lower case.
constexpr std::array<std::pair<Modelo, std::string_view>, 5> kNomes = {{
    {Modelo::Auto, "auto"},
    {Modelo::Toptron, "toptron"},
    {Modelo::IcBox, "icbox"},
    {Modelo::Modem, "modem"},
    {Modelo::Generico, "generico"},
}};

}  // namespace

std::string_view nomeDoModelo(Modelo modelo) {
  for (const auto& [m, nome] : kNomes)
    if (m == modelo) return nome;
  // Reached only by a value without a row in kNomes.
  return "auto";
}

std::optional<Modelo> modeloDoNome(std::string_view nome) {
  // " IcBox " becomes "icbox" here, which then equals its row exactly.
  const std::string limpo = minusculas(aparar(nome));
  if (limpo.empty()) return Modelo::Auto;
  for (const auto& [m, n] : kNomes)
    if (n == limpo) return m;
  return std::nullopt;
}

std::string_view rotuloDoModelo(Modelo modelo) {
  switch (modelo) {
    case Modelo::Toptron:
      return "Toptron";
    case Modelo::IcBox:
      return "IcBox";
    case Modelo::Modem:
      return "modem";
    // Listed rather than left to a default label, so compilers can warn when a new enumerator is
    // not handled.
    case Modelo::Auto:
    case Modelo::Generico:
      break;
  }
  return "genérica";
}

}  // namespace tocaviso
