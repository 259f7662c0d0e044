// The scene colours of each style. Editing and filters are in campos.cpp, the layout in
// montagem.cpp.
#include "cenas/modelo.hpp"

#include <algorithm>

namespace tocaviso::cenas {

std::pair<visual::Cor, visual::Cor> Cena::cores() const {
  switch (tipo) {
    case TipoSucesso:
      return {visual::Cor{0x17, 0x3A, 0x2A, 255}, visual::kVerdeClaro};
    case TipoAlerta:
      return {visual::Cor{0x3D, 0x2F, 0x14, 255}, visual::kAmbarClaro};
    // Takes the remaining listed styles as well as integers outside the enumeration, so every Tipo
    // value yields a pair.
    default:
      return {visual::Cor{0x2A, 0x17, 0x45, 255}, visual::kCiano};
  }
}

}  // namespace tocaviso::cenas

namespace tocaviso::cenas {
namespace {

constexpr std::string_view kPrefixoLinha = "linha:";
constexpr std::string_view kPrefixoAcao = "acao:";

// The size test is `<=`, so a bare "linha:" gives empty just as a foreign area does; "linha:7"
// gives "7".
std::string depoisDe(std::string_view prefixo, std::string_view area) {
  if (area.size() <= prefixo.size() || area.substr(0, prefixo.size()) != prefixo) return {};
  return std::string(area.substr(prefixo.size()));
}

}  // namespace

std::string areaDaLinha(const std::string& id) { return std::string(kPrefixoLinha) + id; }
std::string areaDaAcao(const std::string& id) { return std::string(kPrefixoAcao) + id; }
std::string linhaDe(std::string_view area) { return depoisDe(kPrefixoLinha, area); }
std::string acaoDe(std::string_view area) { return depoisDe(kPrefixoAcao, area); }

std::string Cena::linhaVizinha(const std::string& area, int passo) const {
  if (linhas.empty()) return {};
  const std::string atual = linhaDe(area);
  for (size_t i = 0; i < linhas.size(); ++i) {
    if (linhas[i].id != atual) continue;
    // Signed arithmetic lets Up from row 0 reach -1, which the clamp turns back into 0; with three
    // rows, Down from index 2 gives 3 and stays at 2.
    const auto j = static_cast<long>(i) + passo;
    const long ultimo = static_cast<long>(linhas.size()) - 1;
    return areaDaLinha(linhas[static_cast<size_t>(std::clamp(j, 0L, ultimo))].id);
  }
  // No id matched, so `passo` is ignored. An action's area such as "acao:7" also ends here, since
  // linhaDe only accepts the row prefix.
  return areaDaLinha(linhas.front().id);
}

}  // namespace tocaviso::cenas
