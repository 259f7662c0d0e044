// Shortcuts for the operations redrawn every frame, each giving the very pixels of the plain
// operation: tabulated horizontal gradients, direct writes where an opaque paint fully covers a
// pixel, and masks with the cells removed that an opaque shape drawn right after covers anyway.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "visual/pintura.hpp"

namespace tocaviso::visual {

struct TintaColunas {
  int x0 = 0;
  std::vector<Cor> cores;  // colour of device column x0 + i, sampled at its centre
  Cor operator()(double x, double) const {
    const int i =
        std::clamp(static_cast<int>(std::floor(x)) - x0, 0, static_cast<int>(cores.size()) - 1);
    return cores[i];
  }
};

// Tabulates `tinta` over the device columns of the layout span [x0, x1], with the one-pixel margin
// every fill adds. `tinta` must not depend on y.
inline TintaColunas tabelarColunas(const Tela& t, const Tinta& tinta, double x0, double x1) {
  TintaColunas r;
  r.x0 = static_cast<int>(std::floor(x0 * t.e)) - 1;
  const int fim = static_cast<int>(std::ceil(x1 * t.e)) + 1;
  r.cores.reserve(std::max(1, fim - r.x0));
  for (int x = r.x0; x < std::max(fim, r.x0 + 1); ++x) r.cores.push_back(tinta(x + 0.5, 0));
  return r;
}

// `aplicar` of the canvas, except that a cell of full coverage under an opaque colour at full
// opacity is written directly: blending at k = 1 yields exactly the colour, so the arithmetic is
// skipped.
template <class P>
void aplicarRapido(Tela& t, const Mascara& m, const P& tinta, double opacidade = 1) {
  if (!t.img || !(opacidade > 0)) return;
  Imagem& img = *t.img;
  const bool cheia = opacidade >= 1;
  const int j0 = std::max(0, img.x0 - m.x0), j1 = std::min(m.w, img.x1 - m.x0);
  const int i0 = std::max(0, img.y0 - m.y0), i1 = std::min(m.h, img.y1 - m.y0);
  for (int i = i0; i < i1; ++i) {
    const float* linha = m.cob.data() + static_cast<size_t>(i) * m.w;
    const int y = m.y0 + i;
    for (int j = j0; j < j1; ++j) {
      const float a = linha[j];
      if (!(a > 0)) continue;
      const int x = m.x0 + j;
      const Cor c = tinta(x + 0.5, y + 0.5);
      if (cheia && a >= 1 && c.a == 255) {
        uint8_t* p = img.em(x, y);
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
      } else {
        t.misturar(x, y, c, a * opacidade);
      }
    }
  }
}

// `m` without the cells that `cobre` covers fully, kept in the canvas's cache under `chave`. Valid
// only when an opaque paint at full opacity fills `cobre` right after `m` is drawn: those pixels
// end up with that paint whatever `m` left there. Without a cache, `m` itself.
inline const Mascara& mascaraVisivel(Tela& t, const std::string& chave, const Mascara& m,
                                     const Mascara& cobre) {
  if (!t.cache) return m;
  if (auto it = t.cache->find(chave); it != t.cache->end()) return it->second;
  Mascara r = m;
  for (int i = 0; i < r.h; ++i) {
    const int ic = r.y0 + i - cobre.y0;
    if (ic < 0 || ic >= cobre.h) continue;
    for (int j = 0; j < r.w; ++j) {
      const int jc = r.x0 + j - cobre.x0;
      if (jc >= 0 && jc < cobre.w && cobre.cob[static_cast<size_t>(ic) * cobre.w + jc] >= 1)
        r.cob[static_cast<size_t>(i) * r.w + j] = 0;
    }
  }
  return t.cache->insert_or_assign(chave, std::move(r)).first->second;
}

}  // namespace tocaviso::visual
