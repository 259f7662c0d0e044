// Frames and hit tests of a laid-out scene. The static layer is drawn once and block-copied under
// the animated operations every frame, into an image that is reused, so a frame allocates nothing.
#include <algorithm>
#include <cmath>

#include "visual/desenho.hpp"

namespace tocaviso::visual {

std::pair<int, int> Desenho::tamanho() const {
  return {static_cast<int>(std::ceil(e * w)), static_cast<int>(std::ceil(e * h))};
}

const Imagem& Desenho::quadro(const Estado& estado) {
  if (!base) {
    const auto [w, h] = tamanho();
    base = novaImagem(w, h);
    Tela t(&*base, e, nullptr);
    for (const Op& o : ops)
      if (!o.animada) o.f(t, estado);
    saida = novaImagem(w, h);
  }
  std::copy(base->pix.begin(), base->pix.end(), saida->pix.begin());
  if (!cache) cache.emplace();
  Tela t(&*saida, e, &*cache);
  for (const Op& o : ops)
    if (o.animada) o.f(t, estado);
  return *saida;
}

std::string Desenho::areaEm(int x, int y) const {
  const double lx = x / e, ly = y / e;
  for (const Area& a : areas)
    if (a.contem(lx, ly)) return a.id;
  return {};
}

bool Desenho::noCartao(int x, int y) const {
  const Area c{"", cartao[0], cartao[1], cartao[2], cartao[3]};
  return c.contem(x / e, y / e);
}

std::string Desenho::principal() const {
  return cena.botoes.empty() ? "fechar" : cena.botoes[0].id;
}

std::string Desenho::secundario() const {
  return cena.botoes.size() < 2 ? "fechar" : cena.botoes[1].id;
}

}  // namespace tocaviso::visual
