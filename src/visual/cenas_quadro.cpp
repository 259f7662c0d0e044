// Frames and hit tests of a laid-out scene. The static layer is drawn once and block-copied under the
// animated operations every frame, into an image that is reused, so a frame allocates nothing.
#include <algorithm>
#include <cmath>

#include "visual/desenho.hpp"

namespace tocaviso::visual {

std::pair<int, int> Desenho::Tamanho() const {
  return {static_cast<int>(std::ceil(e * W)), static_cast<int>(std::ceil(e * H))};
}

const Imagem& Desenho::Quadro(const Estado& estado) {
  if (!base) {
    const auto [w, h] = Tamanho();
    base = NovaImagem(w, h);
    Tela t(&*base, e, nullptr);
    for (const op& o : ops)
      if (!o.animada) o.f(t, estado);
    saida = NovaImagem(w, h);
  }
  std::copy(base->Pix.begin(), base->Pix.end(), saida->Pix.begin());
  if (!cache) cache.emplace();
  Tela t(&*saida, e, &*cache);
  for (const op& o : ops)
    if (o.animada) o.f(t, estado);
  return *saida;
}

std::string Desenho::AreaEm(int x, int y) const {
  const double lx = x / e, ly = y / e;
  for (const Area& a : areas)
    if (a.contem(lx, ly)) return a.ID;
  return {};
}

bool Desenho::NoCartao(int x, int y) const {
  const Area c{"", cartao[0], cartao[1], cartao[2], cartao[3]};
  return c.contem(x / e, y / e);
}

std::string Desenho::Principal() const { return cena.Botoes.empty() ? "fechar" : cena.Botoes[0].ID; }

std::string Desenho::Secundario() const {
  return cena.Botoes.size() < 2 ? "fechar" : cena.Botoes[1].ID;
}

}  // namespace tocaviso::visual
