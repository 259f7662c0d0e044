// Small vector drawing kit shared by the resource generators: shapes are signed distance functions
// sampled at pixel centres with a one-pixel ramp, the same look the program's own canvas gives, so
// the logo and the icon match the scenes at every size.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace gerar {

struct Cor {
  double r, g, b, a;  // 0..1, straight alpha
};

inline Cor hex(uint32_t v, double a = 1.0) {
  return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0, a};
}

inline Cor mistura(Cor a, Cor b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
          a.a + (b.a - a.a) * t};
}

// The brand gradient, with the same stops the scenes use for their stripe and buttons.
inline Cor corDaMarca(double t) {
  struct Parada {
    double pos;
    uint32_t cor;
  };
  static constexpr std::array<Parada, 4> paradas{
      {{0.05, 0xEAA800}, {0.30, 0xFF1D97}, {0.70, 0x8D1BFF}, {1.00, 0x00CCE8}}};
  if (t <= paradas[0].pos) return hex(paradas[0].cor);
  for (size_t i = 1; i < paradas.size(); ++i) {
    if (t <= paradas[i].pos) {
      double f = (t - paradas[i - 1].pos) / (paradas[i].pos - paradas[i - 1].pos);
      return mistura(hex(paradas[i - 1].cor), hex(paradas[i].cor), f);
    }
  }
  return hex(paradas.back().cor);
}

// Distance functions: negative inside, in pixels.
inline double distSegmento(double px, double py, double ax, double ay, double bx, double by) {
  double dx = bx - ax, dy = by - ay;
  double l = dx * dx + dy * dy;
  double t = l > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l, 0.0, 1.0) : 0.0;
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

struct Ponto {
  double x, y;
};

// A stroke through the points with round caps and joins.
inline double distTraco(double px, double py, const std::vector<Ponto>& pts, double largura) {
  double d = 1e18;
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    d = std::min(d, distSegmento(px, py, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y));
  return d - largura / 2;
}

inline double distRetArredondado(double px, double py, double cx, double cy, double hw, double hh,
                                 double raio) {
  double qx = std::abs(px - cx) - (hw - raio), qy = std::abs(py - cy) - (hh - raio);
  double fora = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
  return fora + std::min(std::max(qx, qy), 0.0) - raio;
}

inline double distAnel(double px, double py, double cx, double cy, double raio, double espessura) {
  return std::abs(std::hypot(px - cx, py - cy) - raio) - espessura / 2;
}

inline double cobertura(double d) { return std::clamp(0.5 - d, 0.0, 1.0); }

// Premultiplied floating-point RGBA, composited source-over.
struct Imagem {
  int w = 0, h = 0;
  std::vector<double> px;  // r, g, b, a premultiplied

  Imagem(int largura, int altura) : w(largura), h(altura), px(size_t(largura) * altura * 4, 0.0) {}

  // Fills every pixel whose centre is covered, with the colour the paint gives at that centre. A
  // ramp wider than one pixel gives a soft edge (shadows).
  void preencher(const std::function<double(double, double)>& dist,
                 const std::function<Cor(double, double)>& tinta, double opacidade = 1.0,
                 double rampa = 1.0) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        double cx = x + 0.5, cy = y + 0.5;
        double c = cobertura(dist(cx, cy) / rampa) * opacidade;
        if (c <= 0) continue;
        misturar(x, y, tinta(cx, cy), c);
      }
    }
  }

  void misturar(int x, int y, Cor cor, double c) {
    double a = cor.a * c;
    double* p = &px[(size_t(y) * w + x) * 4];
    p[0] = cor.r * a + p[0] * (1 - a);
    p[1] = cor.g * a + p[1] * (1 - a);
    p[2] = cor.b * a + p[2] * (1 - a);
    p[3] = a + p[3] * (1 - a);
  }

  // Straight-alpha 8-bit RGBA; fully transparent pixels carry no colour.
  std::vector<uint8_t> rgba() const {
    std::vector<uint8_t> out(size_t(w) * h * 4, 0);
    for (size_t i = 0; i < size_t(w) * h; ++i) {
      double a = std::clamp(px[i * 4 + 3], 0.0, 1.0);
      uint8_t a8 = uint8_t(std::lround(a * 255));
      if (a8 == 0) continue;
      for (int k = 0; k < 3; ++k)
        out[i * 4 + k] = uint8_t(std::lround(std::clamp(px[i * 4 + k] / a, 0.0, 1.0) * 255));
      out[i * 4 + 3] = a8;
    }
    return out;
  }
};

inline std::vector<uint8_t> pngEmMemoria(const std::vector<uint8_t>& rgba, int w, int h) {
  std::vector<uint8_t> saida;
  stbi_write_png_compression_level = 9;
  stbi_write_png_to_func(
      [](void* ctx, void* dados, int n) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        auto* b = static_cast<uint8_t*>(dados);
        v->insert(v->end(), b, b + n);
      },
      &saida, w, h, 4, rgba.data(), w * 4);
  return saida;
}

inline bool gravarArquivo(const std::string& caminho, const std::vector<uint8_t>& dados) {
  FILE* f = std::fopen(caminho.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(dados.data(), 1, dados.size(), f) == dados.size();
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace gerar
