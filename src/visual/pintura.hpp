// The software canvas every scene is drawn with: signed-distance shapes, one-pixel coverage ramps
// and source-over blending into a premultiplied RGBA image. Text, logo and brand gradient are
// declared on the canvas here but live in texto.cpp, logo.cpp and icones.cpp; icons and badges are
// in icones.hpp.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tocaviso::visual {

// A straight (not premultiplied) colour: the alpha only scales the colour when it is blended.
struct Cor {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(Cor, Cor) = default;
};

// An RGBA image with 8 bits per channel, bytes R, G, B, A per pixel, rows top to bottom.
// PREMULTIPLIED: every stored R, G and B is already multiplied by that pixel's alpha (so none
// exceeds A), as UpdateLayeredWindow blends with ULW_ALPHA; the canvas keeps it so on every write.
// The byte order is not the window's: a 32-bit DIB holds B, G, R, A, so R and B trade places when a
// frame is copied into one. The pixel rectangle runs from (x0, y0) included to (x1, y1) excluded
// and bounds every write.
struct Imagem {
  std::vector<uint8_t> pix;
  int passo = 0;  // bytes from the start of one row to the next
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  int largura() const { return x1 - x0; }
  int altura() const { return y1 - y0; }
  bool contem(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
  // The pixel's four bytes; (x, y) must lie inside the rectangle.
  uint8_t* em(int x, int y) {
    return pix.data() + static_cast<size_t>(y - y0) * passo + static_cast<size_t>(x - x0) * 4;
  }
  const uint8_t* em(int x, int y) const {
    return pix.data() + static_cast<size_t>(y - y0) * passo + static_cast<size_t>(x - x0) * 4;
  }
};

// A transparent image of that size with its rectangle at (0, 0); negative sizes give an empty
// image.
Imagem novaImagem(int largura, int altura);

// A point of a point list, in layout units.
struct Ponto {
  double x = 0, y = 0;
};
using Pontos = std::vector<Ponto>;

// A precomputed coverage mask: cell (j, i) covers device pixel (x0 + j, y0 + i), at index j + i *
// w.
struct Mascara {
  int x0 = 0, y0 = 0;
  int w = 0, h = 0;
  std::vector<float> cob;
  // Runs of cells of one row (I) with some coverage, [J0, J1), all full or all partial: what the
  // fast fills walk instead of every cell. Made by `indexar` for masks that are applied again and
  // again; `indexada` stays false until then, and a change to the coverage must index it again.
  struct Trecho {
    int i, j0, j1;
    bool cheio;
  };
  std::vector<Trecho> trechos;
  bool indexada = false;
};

inline void indexar(Mascara& m) {
  m.trechos.clear();
  for (int i = 0; i < m.h; ++i) {
    const float* linha = m.cob.data() + static_cast<size_t>(i) * m.w;
    for (int j = 0; j < m.w;) {
      if (!(linha[j] > 0)) {
        ++j;
        continue;
      }
      const bool cheio = linha[j] >= 1;
      int k = j + 1;
      while (k < m.w && linha[k] > 0 && (linha[k] >= 1) == cheio) ++k;
      m.trechos.push_back({i, j, k, cheio});
      j = k;
    }
  }
  m.indexada = true;
}
using CacheMascaras = std::unordered_map<std::string, Mascara>;

// A shape: signed distance in device pixels from (x, y) to its edge, negative inside.
using Forma = std::function<double(double, double)>;
// A paint: the colour at a device position.
using Tinta = std::function<Cor(double, double)>;

inline double clamp(double v, double lo, double hi) { return std::max(lo, std::min(hi, v)); }

// Euclidean length. Not std::hypot: that guards against overflow at a cost paid on every pixel, and
// an overflowing distance here only means "far away", which infinity says just as well.
inline double comprimento(double x, double y) { return std::sqrt(x * x + y * y); }

struct TintaLisa {
  Cor cor;
  Cor operator()(double, double) const { return cor; }
};
inline TintaLisa tintaLisa(Cor cor) { return {cor}; }

// ---- Shapes, in device pixels. Each is a small value type so fills inline the distance function.

struct RetArredondado {
  double cx, cy, hx, hy, r;
  double operator()(double x, double y) const {
    double qx = std::abs(x - cx) - hx + r;
    double qy = std::abs(y - cy) - hy + r;
    return std::min(std::max(qx, qy), 0.0) + comprimento(std::max(qx, 0.0), std::max(qy, 0.0)) - r;
  }
};
inline RetArredondado retArredondado(double cx, double cy, double hx, double hy, double r) {
  return {cx, cy, hx, hy, r};
}

struct Circulo {
  double cx, cy, r;
  double operator()(double x, double y) const { return comprimento(x - cx, y - cy) - r; }
};
inline Circulo circulo(double cx, double cy, double r) { return {cx, cy, r}; }

// A capsule: strokes get round caps, and consecutive ones round joins.
struct Traco {
  double x1, y1, dx, dy, meia, den;
  Traco(double ax, double ay, double bx, double by, double largura)
      : x1(ax),
        y1(ay),
        dx(bx - ax),
        dy(by - ay),
        meia(largura / 2),
        den(dx * dx + dy * dy + 1e-9) {}
  double operator()(double x, double y) const {
    double t = clamp(((x - x1) * dx + (y - y1) * dy) / den, 0, 1);
    return comprimento(x - x1 - dx * t, y - y1 - dy * t) - meia;
  }
};

// The minimum of the shapes' distances; +inf when there are none, so an empty union draws nothing.
struct Uniao {
  std::vector<Forma> formas;
  double operator()(double x, double y) const {
    double d = std::numeric_limits<double>::infinity();
    for (const auto& f : formas) d = std::min(d, f(x, y));
    return d;
  }
};
inline Uniao uniao(std::vector<Forma> formas) { return {std::move(formas)}; }

// The polyline of `linhas`: the union of its segments without the cost of type erasure per segment.
struct Tracos {
  std::vector<Traco> partes;
  double operator()(double x, double y) const {
    double d = std::numeric_limits<double>::infinity();
    for (const auto& t : partes) d = std::min(d, t(x, y));
    return d;
  }
};

// A filled polygon, possibly concave; vertices in device pixels. Sign by crossing count.
struct Poligono {
  std::vector<Ponto> v;
  double operator()(double x, double y) const;
};
inline Poligono poligono(std::vector<Ponto> vertices) { return {std::move(vertices)}; }

// The device columns of row y where a pixel's centre may lie between the radii ri and ro (device
// pixels) of the circle around (cx, cy), one pixel wider at each end: the middle of the row when
// the row misses the inner circle, else the two ranges left and right of it.
struct ColunasAnel {
  double cx, cy, ri, ro;
  std::array<std::pair<int, int>, 2> operator()(int y) const {
    // Bounds kept far inside an int: absurd sizes and positions must not overflow.
    constexpr int kLonge = 1 << 29;
    if (!std::isfinite(cx) || !std::isfinite(cy)) return {{{-kLonge, kLonge}, {0, 0}}};
    const double dy = y + 0.5 - cy;
    const double o2 = ro * ro - dy * dy;
    if (!(o2 > 0)) return {};
    const double xo = std::sqrt(o2);
    const double i2 = ri > 0 ? ri * ri - dy * dy : 0;
    const double xi = i2 > 0 ? std::sqrt(i2) : 0;
    // With a finite centre no bound is NaN; infinite ones are clamped.
    const auto coluna = [](double v) {
      return static_cast<int>(std::clamp(std::floor(v - 0.5), -double{kLonge}, double{kLonge}));
    };
    const int a = coluna(cx - xo) - 1, b = coluna(cx - xi) + 2;
    const int c = coluna(cx + xi) - 1, d = coluna(cx + xo) + 2;
    if (b >= c) return {{{a, d}, {0, 0}}};
    return {{{a, b}, {c, d}}};
  }
};

// A band of thickness t centred on the edge of f.
template <class F>
auto contorno(F f, double t) {
  return [f = std::move(f), m = t / 2](double x, double y) { return std::abs(f(x, y)) - m; };
}

// The brand gradient along a segment (made by Tela::degradeMarca). Fills visit the same positions
// row after row, so it remembers the colour of each position along the segment it has computed.
struct TintaMarca {
  double ax, ay, dx, dy, l, tom;
  struct Memo {
    double t[1024];
    Cor cor[1024];
  };
  std::shared_ptr<Memo> memo;  // shared by copies: a paint belongs to one thread's frame
  Cor operator()(double px, double py) const {
    double t = clamp(((px - ax) * dx + (py - ay) * dy) / l, 0, 1);
    size_t i = static_cast<size_t>(t * 1023);
    if (memo->t[i] != t) {
      memo->t[i] = t;
      memo->cor[i] = cor(t);
    }
    return memo->cor[i];
  }
  Cor cor(double t) const;  // icones.cpp
};

struct Face;

// One drawing target for one layer of one frame. Positions and sizes given to the operations are in
// layout units and multiplied by `e`; shapes and paints work in device pixels. A canvas without an
// image (`img` null) is a measuring canvas: text and logo report their sizes, nothing is drawn.
// Source-over of one premultiplied pixel with k = alpha × coverage, 0 < k < 1, a channel at a
// time: what a machine without SSE2 runs, and the sum the canvas's vector blend must equal.
inline void misturarEscalar(uint8_t* p, Cor cor, double k) {
  const double q = 1 - k;
  p[0] = static_cast<uint8_t>(p[0] * q + cor.r * k + 0.5);
  p[1] = static_cast<uint8_t>(p[1] * q + cor.g * k + 0.5);
  p[2] = static_cast<uint8_t>(p[2] * q + cor.b * k + 0.5);
  p[3] = static_cast<uint8_t>(p[3] * q + 255 * k + 0.5);
}

// One line of text as a canvas drew it, in device pixels: its size (the em height) and the box of
// its em square along the line's advance.
struct LinhaDeTexto {
  std::string texto;
  double px = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class Tela {
 public:
  Tela(Imagem* imagem, double escala, CacheMascaras* mascaras = nullptr)
      : img(imagem), e(escala), cache(mascaras) {}

  Imagem* img;
  double e;
  CacheMascaras* cache;  // owned by the laid-out scene; absent on the static layer
  // When set, every line `texto` draws is noted here: layout tests read what a card shows.
  std::vector<LinhaDeTexto>* registro = nullptr;

  // ---- Primitives

  // Fills the shape with the paint inside the box (layout units) plus one device pixel all round.
  template <class F, class P>
  void preencher(const F& forma, const P& tinta, double x0, double y0, double x1, double y1,
                 double opacidade = 1) {
    if (!(opacidade > 0)) return;
    Caixa c = caixaDispositivo(x0, y0, x1, y1);
    for (int y = c.y0; y < c.y1; ++y) preencherLinha(forma, tinta, y, c.x0, c.x1, opacidade);
  }

  // `preencher` visiting in each row only the device columns `colunas(y)` names (up to two
  // half-open ranges, which may be empty): the shape must cover no pixel of the row outside them.
  template <class F, class P, class C>
  void preencherColunas(const F& forma, const P& tinta, double x0, double y0, double x1, double y1,
                        double opacidade, const C& colunas) {
    if (!(opacidade > 0)) return;
    Caixa c = caixaDispositivo(x0, y0, x1, y1);
    for (int y = c.y0; y < c.y1; ++y) {
      for (const auto& [a, b] : colunas(y))
        preencherLinha(forma, tinta, y, std::max(a, c.x0), std::min(b, c.x1), opacidade);
    }
  }

  // The shape's coverage over the box, kept in the cache under `chave` when there is a cache: a key
  // found there returns the first mask whatever the shape and box of this call. Without a cache the
  // mask is recomputed and the reference stays valid until the next call on this canvas.
  template <class F>
  const Mascara& mascaraDe(const std::string& chave, const F& forma, double x0, double y0,
                           double x1, double y1) {
    if (cache) {
      auto it = cache->find(chave);
      if (it != cache->end()) return it->second;
    }
    Mascara m;
    Caixa c = caixaDispositivo(x0, y0, x1, y1);
    m.x0 = c.x0;
    m.y0 = c.y0;
    m.w = c.x1 - c.x0;
    m.h = c.y1 - c.y0;
    m.cob.resize(static_cast<size_t>(m.w) * m.h);
    float* p = m.cob.data();
    for (int i = 0; i < m.h; ++i) {
      for (int j = 0; j < m.w; ++j) {
        double v = 0.5 - forma(m.x0 + j + 0.5, m.y0 + i + 0.5);
        *p++ = v > 0 ? static_cast<float>(std::min(v, 1.0)) : 0.0f;
      }
    }
    if (cache) {
      indexar(m);
      return cache->insert_or_assign(chave, std::move(m)).first->second;
    }
    avulsa_ = std::move(m);
    return avulsa_;
  }

  // Blends the mask's coverage with the paint; cells outside this canvas's image are skipped.
  template <class P>
  void aplicar(const Mascara& m, const P& tinta, double opacidade = 1) {
    if (!img || !(opacidade > 0)) return;
    int j0 = std::max(0, img->x0 - m.x0), j1 = std::min(m.w, img->x1 - m.x0);
    int i0 = std::max(0, img->y0 - m.y0), i1 = std::min(m.h, img->y1 - m.y0);
    const float* cob = m.cob.data();
    const int mw = m.w, mx0 = m.x0;
    for (int i = i0; i < i1; ++i) {
      const float* linha = cob + static_cast<size_t>(i) * mw;
      int y = m.y0 + i;
      double py = y + 0.5;
      uint8_t* pixels = j1 > j0 ? img->em(mx0 + j0, y) : nullptr;
      for (int j = j0; j < j1; ++j) {
        float a = linha[j];
        if (!(a > 0)) continue;
        misturarEm(pixels + static_cast<size_t>(j - j0) * 4, tinta(mx0 + j + 0.5, py),
                   a * opacidade);
      }
    }
  }

  // Blends one device pixel source-over; pixels outside the image (or without one) are left alone.
  void misturar(int x, int y, Cor cor, double cobertura) {
    if (img && img->contem(x, y)) misturarDentro(x, y, cor, cobertura);
  }

  // ---- Operations in layout units

  template <class P>
  void ret(const P& tinta, double x, double y, double w, double h, double raio,
           double opacidade = 1) {
    preencher(retArredondado((x + w / 2) * e, (y + h / 2) * e, w / 2 * e, h / 2 * e, raio * e),
              tinta, x, y, x + w, y + h, opacidade);
  }
  void ret(Cor cor, double x, double y, double w, double h, double raio, double opacidade = 1) {
    ret(tintaLisa(cor), x, y, w, h, raio, opacidade);
  }
  void bola(Cor cor, double cx, double cy, double r, double opacidade = 1);
  void anel(Cor cor, double cx, double cy, double r, double espessura, double opacidade = 1);
  // Round caps and joins; fewer than two points draw nothing.
  void linhas(Cor cor, const Pontos& pontos, double largura, double opacidade = 1);
  void poli(Cor cor, const Pontos& pontos, double opacidade = 1);
  void sombra(Cor cor, double x, double y, double w, double h, double raio, double desfoque,
              double opacidade = 1);

  // The shape softened outwards over `desfoque` layout units: full inside, (1 - t)^2 beyond the
  // edge.
  template <class F>
  auto formaSombra(F f, double desfoque) const {
    return [f = std::move(f), b = desfoque * e](double x, double y) {
      double v = f(x, y);
      if (v <= 0) return -1.0;
      double t = clamp(v / b, 0, 1);
      return 0.5 - (1 - t) * (1 - t);
    };
  }

  // ---- Text (texto.cpp); widths and heights in layout units

  std::shared_ptr<Face> faceDe(bool forte, double px) const;
  // Width of `s` on one line; 0 when no face could be made.
  double largura(std::string_view s, bool forte, double px) const;
  std::vector<std::string> quebrar(std::string_view s, bool forte, double px, double maximo) const;
  // Wraps `s` to `maximo` and draws it with its top-left at (x, y); alinhamento 1 centres, 2 aligns
  // right, anything else left. Returns lines × entrelinha × px, also on a measuring canvas.
  double texto(std::string_view s, bool forte, int alinhamento, Cor cor, double px, double x,
               double y, double maximo, double entrelinha);

  // ---- Logo (logo.cpp): draws it `altura` high from (x, y) and returns the width drawn.
  double logo(double x, double y, double altura);

  // ---- Brand gradient (icones.cpp) along the segment, lightened (tom > 0) or darkened (tom < 0).
  TintaMarca degradeMarca(double x0, double y0, double x1, double y1, double tom = 0) const;

 private:
  struct Caixa {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  // The device box of a layout box, one pixel wider all round, clamped to the image (empty without
  // one, or for NaN bounds).
  Caixa caixaDispositivo(double x0, double y0, double x1, double y1) const;

  template <class F, class P>
  void preencherLinha(const F& forma, const P& tinta, int y, int xa, int xb, double opacidade) {
    if (xa >= xb) return;
    const double py = y + 0.5;
    uint8_t* p = img->em(xa, y);
    for (int x = xa; x < xb; ++x, p += 4) {
      const double px = x + 0.5;
      double cob = 0.5 - forma(px, py);
      if (!(cob > 0)) continue;  // also skips NaN distances
      if (cob > 1) cob = 1;
      misturarEm(p, tinta(px, py), cob * opacidade);
    }
  }

  void misturarDentro(int x, int y, Cor cor, double cobertura) {
    misturarEm(img->em(x, y), cor, cobertura);
  }

  static void misturarEm(uint8_t* p, Cor cor, double cobertura) {
    double k = alfas().v[cor.a] * cobertura;
    if (!(k > 0)) return;
    if (k >= 1) {  // what the formula gives at k = 1, without the arithmetic
      p[0] = cor.r, p[1] = cor.g, p[2] = cor.b, p[3] = 255;
      return;
    }
#if defined(__SSE2__)
    const double q = 1 - k;
    // The same operations in the same order as misturarEscalar, two channels per instruction:
    // every frame blends some hundred thousand pixels, and this halves their cost.
    uint32_t v;
    std::memcpy(&v, p, 4);
    const __m128i zero = _mm_setzero_si128();
    __m128i c32 =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero), zero);
    __m128d rg = _mm_cvtepi32_pd(c32);
    __m128d ba = _mm_cvtepi32_pd(_mm_shuffle_epi32(c32, _MM_SHUFFLE(3, 2, 3, 2)));
    const __m128d vq = _mm_set1_pd(q), vk = _mm_set1_pd(k), meio = _mm_set1_pd(0.5);
    rg = _mm_add_pd(_mm_add_pd(_mm_mul_pd(rg, vq), _mm_mul_pd(_mm_set_pd(cor.g, cor.r), vk)), meio);
    ba = _mm_add_pd(_mm_add_pd(_mm_mul_pd(ba, vq), _mm_mul_pd(_mm_set_pd(255, cor.b), vk)), meio);
    __m128i i32 = _mm_unpacklo_epi64(_mm_cvttpd_epi32(rg), _mm_cvttpd_epi32(ba));
    __m128i i16 = _mm_packs_epi32(i32, i32);
    v = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(i16, i16)));
    std::memcpy(p, &v, 4);
#else
    misturarEscalar(p, cor, k);
#endif
  }

  // A / 255 for every alpha: the same values as dividing, without a division per pixel.
  struct TabelaAlfas {
    double v[256];
    constexpr TabelaAlfas() : v() {
      for (int a = 0; a < 256; ++a) v[a] = a / 255.0;
    }
  };
  static const TabelaAlfas& alfas() {
    static constexpr TabelaAlfas kT;
    return kT;
  }

  Mascara avulsa_;
};

}  // namespace tocaviso::visual
