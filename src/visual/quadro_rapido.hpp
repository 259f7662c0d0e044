// Shortcuts for the operations redrawn every frame, each giving the very pixels of the plain
// operation: tabulated horizontal gradients, direct writes where an opaque paint fully covers a
// pixel, and masks with the cells removed that an opaque shape drawn right after covers anyway.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "visual/pintura.hpp"

namespace tocaviso::visual {

struct TintaColunas {
  int x0 = 0;
  std::vector<Cor> cores;  // colour of device column x0 + i, sampled at its centre
  bool opaca = true;       // every colour of the table has alpha 255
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
  for (int x = r.x0; x < std::max(fim, r.x0 + 1); ++x) {
    r.cores.push_back(tinta(x + 0.5, 0));
    r.opaca = r.opaca && r.cores.back().a == 255;
  }
  return r;
}

// misturarRapido's sum a channel at a time (0 < k < 1): what a machine without SSE2 runs, and what
// the vector lines must equal.
inline void misturarRapidoEscalar(uint8_t* p, Cor c, float k) {
  const float q = 1 - k;
  p[0] = static_cast<uint8_t>(p[0] * q + c.r * k + 0.5f);
  p[1] = static_cast<uint8_t>(p[1] * q + c.g * k + 0.5f);
  p[2] = static_cast<uint8_t>(p[2] * q + c.b * k + 0.5f);
  p[3] = static_cast<uint8_t>(p[3] * q + 255 * k + 0.5f);
}

// Source-over of one pixel with k = alpha × coverage already multiplied, in single precision and
// four channels at once: `Tela::misturar`'s arithmetic up to the rounding of the last bit, which
// may move a channel by one where the exact result lies on a half.
inline void misturarRapido(uint8_t* p, Cor c, float k) {
  if (!(k > 0)) return;
  if (k >= 1) {
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = 255;
    return;
  }
#if defined(__SSE2__)
  const float q = 1 - k;
  uint32_t v;
  std::memcpy(&v, p, 4);
  const __m128i zero = _mm_setzero_si128();
  const __m128 f = _mm_cvtepi32_ps(
      _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero), zero));
  const __m128 cv = _mm_set_ps(255, c.b, c.g, c.r);
  const __m128 r = _mm_add_ps(
      _mm_add_ps(_mm_mul_ps(f, _mm_set1_ps(q)), _mm_mul_ps(cv, _mm_set1_ps(k))), _mm_set1_ps(0.5f));
  const __m128i i32 = _mm_cvttps_epi32(r);
  const __m128i i16 = _mm_packs_epi32(i32, i32);
  v = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(i16, i16)));
  std::memcpy(p, &v, 4);
#else
  misturarRapidoEscalar(p, c, k);
#endif
}

// Writes the paint over device pixels [x0, x1) of row y from `p` on, as a full-coverage run at
// full opacity leaves them: opaque colours as they are, the others blended.
template <class P>
void pintarCheio(uint8_t* p, const P& tinta, int x0, int x1, int y) {
  for (int x = x0; x < x1; ++x, p += 4) {
    const Cor c = tinta(x + 0.5, y + 0.5);
    misturarRapido(p, c, c.a / 255.0f);
  }
}
inline void pintarCheio(uint8_t* p, const TintaLisa& tinta, int x0, int x1, int) {
  const Cor c = tinta.cor;
  if (c.a != 255) {
    for (int x = x0; x < x1; ++x, p += 4) misturarRapido(p, c, c.a / 255.0f);
    return;
  }
  for (int x = x0; x < x1; ++x, p += 4) std::memcpy(p, &c, 4);
}
inline void pintarCheio(uint8_t* p, const TintaColunas& tinta, int x0, int x1, int y) {
  // Columns outside the table take its end colours, as the paint itself does.
  const int n = static_cast<int>(tinta.cores.size());
  if (!tinta.opaca || x0 < tinta.x0 || x1 > tinta.x0 + n) {
    pintarCheio<TintaColunas>(p, tinta, x0, x1, y);
    return;
  }
  // Cor is laid out R, G, B, A, as the image's pixels are; opaque, straight is premultiplied.
  static_assert(sizeof(Cor) == 4);
  std::memcpy(p, tinta.cores.data() + (x0 - tinta.x0), static_cast<std::size_t>(x1 - x0) * 4);
}

// `aplicar` of the canvas, walking the mask's runs (indexing a copy of a mask that has none): cells
// without coverage cost nothing, a full run at full opacity is written as a whole, the partial
// cells blended with `misturarRapido`.
template <class P>
void aplicarRapido(Tela& t, const Mascara& m, const P& tinta, double opacidade = 1) {
  if (!t.img || !(opacidade > 0)) return;
  if (!m.indexada) {
    // A mask made without a cache, for this one use: its runs are found here.
    Mascara indexada = m;
    indexar(indexada);
    aplicarRapido(t, indexada, tinta, opacidade);
    return;
  }
  Imagem& img = *t.img;
  const bool cheia = opacidade >= 1;
  const float op = static_cast<float>(std::min(opacidade, 1.0));
  for (const Mascara::Trecho& r : m.trechos) {
    const int y = m.y0 + r.i;
    if (y < img.y0 || y >= img.y1) continue;
    const int a = std::max(r.j0, img.x0 - m.x0), b = std::min(r.j1, img.x1 - m.x0);
    if (a >= b) continue;
    uint8_t* p = img.em(m.x0 + a, y);
    if (r.cheio && cheia) {
      pintarCheio(p, tinta, m.x0 + a, m.x0 + b, y);
      continue;
    }
    const float* cob = m.cob.data() + static_cast<size_t>(r.i) * m.w;
    for (int j = a; j < b; ++j, p += 4) {
      const int x = m.x0 + j;
      const Cor c = tinta(x + 0.5, y + 0.5);
      misturarRapido(p, c, c.a / 255.0f * cob[j] * op);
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
  indexar(r);
  return t.cache->insert_or_assign(chave, std::move(r)).first->second;
}

// The cells of `m` that it covers fully (`cheias`) or only partly, kept in the canvas's cache under
// `chave`. Without a cache, a mask that the next call overwrites.
inline const Mascara& mascaraSeparada(Tela& t, const std::string& chave, const Mascara& m,
                                      bool cheias) {
  static thread_local Mascara semCache;
  if (t.cache) {
    if (auto it = t.cache->find(chave); it != t.cache->end()) return it->second;
  }
  Mascara r = m;
  for (float& c : r.cob) {
    if ((c >= 1) != cheias) c = 0;
  }
  indexar(r);
  if (!t.cache) return semCache = std::move(r);
  return t.cache->insert_or_assign(chave, std::move(r)).first->second;
}

// The pixels that a drawing leaves on the cells a mask covers fully, when the drawing first fills
// them with an opaque paint: what lay below cannot show through, so under the same key they are
// the same and are copied back instead of drawn. The rest of the drawing must stay on those cells.
class CamadaCheia {
 public:
  CamadaCheia() = default;
  CamadaCheia(const CamadaCheia&) {}
  CamadaCheia& operator=(const CamadaCheia&) {
    entradas_.clear();
    return *this;
  }

  template <class F>
  void desenhar(Tela& t, const std::string& chave, const Mascara& cheia, F&& f) {
    if (!t.img) return;
    Imagem& img = *t.img;
    for (auto it = entradas_.begin(); it != entradas_.end(); ++it) {
      if (it->chave != chave || it->x0 != cheia.x0 || it->y0 != cheia.y0) continue;
      const uint8_t* p = it->pix.data();
      for (const Trecho& r : it->trechos) {
        const std::size_t n = static_cast<std::size_t>(r.x1 - r.x0) * 4;
        std::memcpy(img.em(r.x0, r.y), p, n);
        p += n;
      }
      return;
    }
    f(t);
    if (entradas_.size() >= kEntradas) entradas_.erase(entradas_.begin());
    Entrada& nova = entradas_.emplace_back();
    nova.chave = chave;
    nova.x0 = cheia.x0;
    nova.y0 = cheia.y0;
    for (int i = 0; i < cheia.h; ++i) {
      const int y = cheia.y0 + i;
      if (y < img.y0 || y >= img.y1) continue;
      const float* linha = cheia.cob.data() + static_cast<std::size_t>(i) * cheia.w;
      for (int j = 0; j < cheia.w;) {
        if (!(linha[j] >= 1)) {
          ++j;
          continue;
        }
        int k = j;
        while (k < cheia.w && linha[k] >= 1) ++k;
        const int a = std::max(img.x0, cheia.x0 + j), b = std::min(img.x1, cheia.x0 + k);
        if (a < b) {
          nova.trechos.push_back({y, a, b});
          const uint8_t* p = img.em(a, y);
          nova.pix.insert(nova.pix.end(), p, p + static_cast<std::size_t>(b - a) * 4);
        }
        j = k;
      }
    }
  }

 private:
  struct Trecho {
    int y, x0, x1;
  };
  struct Entrada {
    std::string chave;
    int x0 = 0, y0 = 0;
    std::vector<Trecho> trechos;
    std::vector<uint8_t> pix;
  };
  // A button at rest, under the pointer and pressed.
  static constexpr std::size_t kEntradas = 3;
  std::vector<Entrada> entradas_;
};

// The pixels that one drawing leaves in a rectangle of the frame, kept from one frame to the next:
// the same drawing (same key) over the same pixels leaves the same pixels, so then they are copied
// instead of drawn. Anything else is drawn and its result kept. A frame is thus byte for byte what
// drawing it gives. The drawing must stay inside the rectangle and read nothing but the key.
// Each copy starts empty, so a laid-out scene copied to another thread shares nothing.
class Memoria {
 public:
  Memoria() = default;
  Memoria(const Memoria&) {}
  Memoria& operator=(const Memoria&) {
    entradas_.clear();
    return *this;
  }

  template <class F>
  void desenhar(Tela& t, const std::string& chave, double x0, double y0, double x1, double y1,
                F&& f) {
    if (!t.img) return;
    Imagem& img = *t.img;
    // Shapes reach a pixel beyond their box (the fills' margin, anti-aliasing): two more.
    const int ax = std::max(img.x0, static_cast<int>(std::floor(x0 * t.e)) - 2);
    const int ay = std::max(img.y0, static_cast<int>(std::floor(y0 * t.e)) - 2);
    const int bx = std::min(img.x1, static_cast<int>(std::ceil(x1 * t.e)) + 2);
    const int by = std::min(img.y1, static_cast<int>(std::ceil(y1 * t.e)) + 2);
    if (ax >= bx || ay >= by) {
      f(t);
      return;
    }
    const Retangulo r{ax, ay, bx, by};
    for (auto it = entradas_.begin(); it != entradas_.end(); ++it) {
      if (it->chave == chave && it->r == r && igual(img, r, it->antes)) {
        escrever(img, r, it->depois);
        std::rotate(entradas_.begin(), it, it + 1);
        return;
      }
    }
    ler(img, r, atual_);
    f(t);
    // The oldest entry gives its buffers to the new one.
    if (entradas_.size() < kEntradas) entradas_.emplace_back();
    std::rotate(entradas_.begin(), entradas_.end() - 1, entradas_.end());
    Entrada& nova = entradas_.front();
    nova.chave = chave;
    nova.r = r;
    std::swap(nova.antes, atual_);
    ler(img, r, nova.depois);
  }

 private:
  struct Retangulo {
    int x0, y0, x1, y1;
    bool operator==(const Retangulo&) const = default;
  };
  struct Entrada {
    std::string chave;
    Retangulo r{};
    std::vector<uint8_t> antes, depois;
  };
  // A field blinks its caret and the pointer comes and goes: a few states alternate.
  static constexpr std::size_t kEntradas = 4;

  static void ler(const Imagem& img, const Retangulo& r, std::vector<uint8_t>& destino) {
    const std::size_t linha = static_cast<std::size_t>(r.x1 - r.x0) * 4;
    destino.resize(linha * static_cast<std::size_t>(r.y1 - r.y0));
    for (int y = r.y0; y < r.y1; ++y)
      std::memcpy(destino.data() + (y - r.y0) * linha, img.em(r.x0, y), linha);
  }
  static bool igual(const Imagem& img, const Retangulo& r, const std::vector<uint8_t>& guardado) {
    const std::size_t linha = static_cast<std::size_t>(r.x1 - r.x0) * 4;
    for (int y = r.y0; y < r.y1; ++y)
      if (std::memcmp(guardado.data() + (y - r.y0) * linha, img.em(r.x0, y), linha) != 0)
        return false;
    return true;
  }
  static void escrever(Imagem& img, const Retangulo& r, const std::vector<uint8_t>& origem) {
    const std::size_t linha = static_cast<std::size_t>(r.x1 - r.x0) * 4;
    for (int y = r.y0; y < r.y1; ++y)
      std::memcpy(img.em(r.x0, y), origem.data() + (y - r.y0) * linha, linha);
  }

  std::vector<Entrada> entradas_;
  std::vector<uint8_t> atual_;
};

}  // namespace tocaviso::visual
