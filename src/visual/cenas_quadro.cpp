// Frames and hit tests of a laid-out scene. The static layer is drawn once; every frame copies it
// back only where an animated operation drew the frame before or draws now, into an image that is
// reused, so a frame allocates nothing and the rest of the image is left as it is.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "visual/desenho.hpp"

namespace tocaviso::visual {

std::pair<int, int> Desenho::tamanho() const {
  return {static_cast<int>(std::ceil(e * w)), static_cast<int>(std::ceil(e * h))};
}

namespace {

// Copies the static layer back over the device pixels of `r`, and notes them as changed. Shapes
// reach a pixel beyond their box (the fills' margin, anti-aliasing) and glyphs may overhang theirs:
// three more all round.
void restaurar(const Imagem& base, Imagem& saida, const Regiao& r, double e,
               std::vector<RetanguloDispositivo>& alterados) {
  const int x0 = std::max(base.x0, static_cast<int>(std::floor(r.x0 * e)) - 3);
  const int y0 = std::max(base.y0, static_cast<int>(std::floor(r.y0 * e)) - 3);
  const int x1 = std::min(base.x1, static_cast<int>(std::ceil(r.x1 * e)) + 3);
  const int y1 = std::min(base.y1, static_cast<int>(std::ceil(r.y1 * e)) + 3);
  if (!(x0 < x1) || !(y0 < y1)) return;
  const std::size_t n = static_cast<std::size_t>(x1 - x0) * 4;
  for (int y = y0; y < y1; ++y) std::memcpy(saida.em(x0, y), base.em(x0, y), n);
  alterados.push_back({x0, y0, x1, y1});
}

}  // namespace

const Imagem& Desenho::quadro(const Estado& estado) {
  alterados.clear();
  bool inteira = false;  // the output is the static layer as it was just made
  if (!base) {
    const auto [w, h] = tamanho();
    base = novaImagem(w, h);
    Tela t(&*base, e, nullptr);
    for (const Op& o : ops)
      if (!o.animada) o.f(t, estado);
    saida = *base;
    anteriores.clear();
    alterados.push_back({base->x0, base->y0, base->x1, base->y1});
    inteira = true;
  }
  // Pixels outside every region stay what the static layer made them; inside, what was drawn last
  // goes before this frame's drawing.
  std::size_t i = 0;
  for (const Op& o : ops) {
    if (!o.animada) continue;
    const Regiao agora = o.onde(estado);
    if (i < anteriores.size()) {
      if (!(anteriores[i] == agora)) restaurar(*base, *saida, anteriores[i], e, alterados);
      anteriores[i] = agora;
    } else {
      anteriores.push_back(agora);
    }
    if (!inteira) restaurar(*base, *saida, agora, e, alterados);
    ++i;
  }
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
  return cena.botoes.empty() ? kIdFechar : cena.botoes[0].id;
}

std::string Desenho::secundario() const {
  return cena.botoes.size() < 2 ? kIdFechar : cena.botoes[1].id;
}

}  // namespace tocaviso::visual
