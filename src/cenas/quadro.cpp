// Frames and hit tests of a laid-out scene. The static layer is drawn once; every frame copies it
// back only where an animated operation drew the frame before or draws now, into an image that is
// reused, so a frame allocates nothing and the rest of the image is left as it is.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "cenas/desenho.hpp"

namespace tocaviso::cenas {

std::pair<int, int> Desenho::tamanho() const {
  return {static_cast<int>(std::ceil(e_ * w_)), static_cast<int>(std::ceil(e_ * h_))};
}

namespace {

// Copies the static layer back over the device pixels of `r`, and notes them as changed. Shapes
// reach a pixel beyond their box (the fills' margin, anti-aliasing) and glyphs may overhang theirs:
// three more all round.
void restaurar(const visual::Imagem& base, visual::Imagem& saida, const Regiao& r, double e,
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

const visual::Imagem& Desenho::quadro(const Estado& estado) {
  alterados_.clear();
  bool inteira = false;  // the output is the static layer as it was just made
  if (!base_) {
    const auto [w, h] = tamanho();
    base_ = visual::novaImagem(w, h);
    visual::Tela t(&*base_, e_, nullptr);
    for (const Op& o : ops_)
      if (!o.animada) o.f(t, estado);
    saida_ = *base_;
    anteriores_.clear();
    alterados_.push_back({base_->x0, base_->y0, base_->x1, base_->y1});
    inteira = true;
  }
  // Pixels outside every region stay what the static layer made them; inside, what was drawn last
  // goes before this frame's drawing.
  std::size_t i = 0;
  for (const Op& o : ops_) {
    if (!o.animada) continue;
    const Regiao agora = o.onde(estado);
    if (i < anteriores_.size()) {
      if (!(anteriores_[i] == agora)) restaurar(*base_, *saida_, anteriores_[i], e_, alterados_);
      anteriores_[i] = agora;
    } else {
      anteriores_.push_back(agora);
    }
    if (!inteira) restaurar(*base_, *saida_, agora, e_, alterados_);
    ++i;
  }
  if (!cache_) cache_.emplace();
  visual::Tela t(&*saida_, e_, &*cache_);
  for (const Op& o : ops_)
    if (o.animada) o.f(t, estado);
  return *saida_;
}

std::string Desenho::areaEm(int x, int y) const {
  const double lx = x / e_, ly = y / e_;
  for (const Area& a : areas_)
    if (a.contem(lx, ly)) return a.id;
  return {};
}

bool Desenho::noCartao(int x, int y) const {
  const Area c{"", cartao_[0], cartao_[1], cartao_[2], cartao_[3]};
  return c.contem(x / e_, y / e_);
}

std::string Desenho::principal() const {
  return cena_.botoes.empty() ? kIdFechar : cena_.botoes[0].id;
}

std::string Desenho::secundario() const {
  return cena_.botoes.size() < 2 ? kIdFechar : cena_.botoes[1].id;
}

}  // namespace tocaviso::cenas
