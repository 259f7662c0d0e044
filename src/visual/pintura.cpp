// The canvas's out-of-line pieces: image allocation, the device box, the polygon distance and the
// shape operations built on `preencher`.
#include "visual/pintura.hpp"

#include <limits>

namespace tocaviso::visual {

// The rows are packed without padding, so a 3 × 2 image has a `passo` of 12 and 24 bytes of
// pixels. Zero in all four channels is transparent in premultiplied form.
Imagem novaImagem(int largura, int altura) {
  Imagem im;
  largura = std::max(largura, 0);
  altura = std::max(altura, 0);
  im.x1 = largura;
  im.y1 = altura;
  im.passo = largura * 4;
  im.pix.assign(static_cast<size_t>(im.passo) * altura, 0);
  return im;
}

// Takes the smallest squared distance to the edges and flips the sign at each edge crossed to one
// side of the point. The last vertex joins the first, so callers need not repeat it. No vertices
// give infinity, which draws nothing.
double Poligono::operator()(double x, double y) const {
  size_t n = v.size();
  if (n == 0) return std::numeric_limits<double>::infinity();
  double s = 1;
  double d2 = std::numeric_limits<double>::infinity();
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    double ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    double wx = x - v[i].x, wy = y - v[i].y;
    // The 1e-9 keeps the division defined when two neighbouring vertices coincide; the distance is
    // then to that vertex.
    double t = clamp((wx * ex + wy * ey) / (ex * ex + ey * ey + 1e-9), 0, 1);
    double bx = wx - ex * t, by = wy - ey * t;
    d2 = std::min(d2, bx * bx + by * by);
    // Each edge includes its smaller y and excludes its larger, so a vertex shared by two edges is
    // not counted twice and horizontal edges never flip. In the square (0,0), (4,0), (4,4), (0,4),
    // point (1,2) flips only at the edge x = 4 and gets -1.
    bool c1 = y >= v[i].y, c2 = y<v[j].y, c3 = ex * wy> ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d2);
}

namespace {

// A device bound clamped to [lo, hi] before it becomes an int, so huge or infinite sizes stay safe.
int limitar(double v, int lo, int hi) {
  if (v <= lo) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

}  // namespace

Tela::Caixa Tela::caixaDispositivo(double x0, double y0, double x1, double y1) const {
  if (!img) return {};
  double a = std::floor(x0 * e) - 1, b = std::ceil(x1 * e) + 1;
  double c = std::floor(y0 * e) - 1, d = std::ceil(y1 * e) + 1;
  // NaN fails both comparisons in `limitar` and would reach its cast to int; infinities are
  // clamped there.
  if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d))
    return {img->x0, img->y0, img->x0, img->y0};
  Caixa k;
  k.x0 = limitar(a, img->x0, img->x1);
  // Reversed bounds collapse to an empty box, since `mascaraDe` turns the difference into a size.
  k.x1 = std::max(k.x0, limitar(b, img->x0, img->x1));
  k.y0 = limitar(c, img->y0, img->y1);
  k.y1 = std::max(k.y0, limitar(d, img->y0, img->y1));
  return k;
}

void Tela::bola(Cor cor, double cx, double cy, double r, double opacidade) {
  preencher(circulo(cx * e, cy * e, r * e), tintaLisa(cor), cx - r, cy - r, cx + r, cy + r,
            opacidade);
}

void Tela::anel(Cor cor, double cx, double cy, double r, double espessura, double opacidade) {
  double m = r + espessura;
  // Only the band is visited: a pixel is touched within half the thickness and half a pixel of
  // the circle.
  const double meia = espessura * e / 2 + 0.5;
  // With radius 20, thickness 4 and scale 1, the columns cover radii 17.5 to 22.5.
  preencherColunas(contorno(circulo(cx * e, cy * e, r * e), espessura * e), tintaLisa(cor), cx - m,
                   cy - m, cx + m, cy + m, opacidade,
                   ColunasAnel{cx * e, cy * e, r * e - meia, r * e + meia});
}

void Tela::linhas(Cor cor, const Pontos& pontos, double largura, double opacidade) {
  if (pontos.size() < 2) return;
  Tracos f;
  f.partes.reserve(pontos.size() - 1);
  double x0 = pontos[0].x, y0 = pontos[0].y, x1 = x0, y1 = y0;
  for (size_t i = 1; i < pontos.size(); ++i) {
    const Ponto& a = pontos[i - 1];
    const Ponto& b = pontos[i];
    // Joined in one shape, overlapping segments blend once, so a translucent line is no denser at
    // its joins.
    f.partes.emplace_back(a.x * e, a.y * e, b.x * e, b.y * e, largura * e);
    x0 = std::min(x0, b.x);
    y0 = std::min(y0, b.y);
    x1 = std::max(x1, b.x);
    y1 = std::max(y1, b.y);
  }
  preencher(f, tintaLisa(cor), x0 - largura, y0 - largura, x1 + largura, y1 + largura, opacidade);
}

void Tela::poli(Cor cor, const Pontos& pontos, double opacidade) {
  if (pontos.empty()) return;
  Poligono f;
  f.v.reserve(pontos.size());
  double x0 = pontos[0].x, y0 = pontos[0].y, x1 = x0, y1 = y0;
  for (const Ponto& p : pontos) {
    // Vertices are scaled here, but the box stays in layout units because `preencher` scales it.
    f.v.push_back({p.x * e, p.y * e});
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  preencher(f, tintaLisa(cor), x0, y0, x1, y1, opacidade);
}

void Tela::sombra(Cor cor, double x, double y, double w, double h, double raio, double desfoque,
                  double opacidade) {
  // Halfway through the blur the shape returns 0.25, which `preencher` turns into a coverage of
  // 0.25.
  auto f = formaSombra(
      retArredondado((x + w / 2) * e, (y + h / 2) * e, w / 2 * e, h / 2 * e, raio * e), desfoque);
  preencher(f, tintaLisa(cor), x - desfoque, y - desfoque, x + w + desfoque, y + h + desfoque,
            opacidade);
}

}  // namespace tocaviso::visual
