// The maker's logo: decoded once per process from the embedded PNG and drawn by area averaging at
// whatever height the layout asks, in its own colours.
#define STB_IMAGE_IMPLEMENTATION
// PNG only, from memory or from files (tools and tests read golden frames with it).
#define STBI_ONLY_PNG
#include <cmath>
#include <memory>
#include <mutex>

#include <stb_image.h>

#include "sistema/recursos.hpp"
#include "visual/texto.hpp"

namespace tocaviso::visual {

namespace {

struct Logo {
  std::mutex mutex;
  std::shared_ptr<const ImagemLogo> imagem;
  bool falhou = false;  // the resource does not decode: not tried again
};

Logo& logoGuardado() {
  static Logo l;
  return l;
}

std::shared_ptr<const ImagemLogo> decodificarLogo() {
  std::string_view d = dadosRecurso(Recurso::Logo);
  if (d.empty() || d.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  int w = 0, h = 0, n = 0;
  stbi_uc* p = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(d.data()),
                                     static_cast<int>(d.size()), &w, &h, &n, 4);
  if (!p) return nullptr;
  std::shared_ptr<ImagemLogo> img;
  if (w > 0 && h > 0) {
    img = std::make_shared<ImagemLogo>();
    img->w = w;
    img->h = h;
    img->rgba.assign(p, p + static_cast<size_t>(w) * h * 4);
  }
  stbi_image_free(p);
  return img;
}

}  // namespace

std::shared_ptr<const ImagemLogo> imagemLogo() {
  Logo& l = logoGuardado();
  std::lock_guard trava(l.mutex);
  if (!l.imagem && !l.falhou) {
    l.imagem = decodificarLogo();
    l.falhou = !l.imagem;
  }
  return l.imagem;
}

void liberarLogo() {
  Logo& l = logoGuardado();
  std::lock_guard trava(l.mutex);
  l.imagem.reset();
}

namespace {

// Source rows (or columns) averaged into target row i of n: never empty, so enlarging also works.
struct Faixa {
  int de, ate;
};
Faixa faixa(int64_t total, int64_t i, int64_t n) {
  int64_t a = total * i / n;
  int64_t b = std::max(total * (i + 1) / n, a + 1);
  return {static_cast<int>(a), static_cast<int>(b)};
}

}  // namespace

double Tela::logo(double x, double y, double altura) {
  const std::shared_ptr<const ImagemLogo> l = imagemLogo();
  if (!l) return 0;
  double hd = std::round(altura * e);
  if (!(hd >= 1)) return 0;
  // Heights no screen can show are measured but never drawn (their pixel counts would overflow).
  if (hd > 1e9) return std::floor(l->w * hd / l->h) / e;
  int64_t hp = static_cast<int64_t>(hd);
  int64_t wp = l->w * hp / l->h;
  if (!img || wp <= 0) return static_cast<double>(wp) / e;

  double oxd = std::round(x * e), oyd = std::round(y * e);
  if (!(std::abs(oxd) < 1e12) || !(std::abs(oyd) < 1e12)) return static_cast<double>(wp) / e;
  int64_t ox = static_cast<int64_t>(oxd), oy = static_cast<int64_t>(oyd);
  // Only the target pixels that land on the image are computed.
  int64_t i0 = std::clamp<int64_t>(img->y0 - oy, 0, hp),
          i1 = std::clamp<int64_t>(img->y1 - oy, 0, hp);
  int64_t j0 = std::clamp<int64_t>(img->x0 - ox, 0, wp),
          j1 = std::clamp<int64_t>(img->x1 - ox, 0, wp);
  for (int64_t i = i0; i < i1; ++i) {
    Faixa fy = faixa(l->h, i, hp);
    for (int64_t j = j0; j < j1; ++j) {
      Faixa fx = faixa(l->w, j, wp);
      uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
      for (int r = fy.de; r < fy.ate; ++r) {
        const uint8_t* p = l->rgba.data() + (static_cast<size_t>(r) * l->w + fx.de) * 4;
        for (int c = fx.de; c < fx.ate; ++c, p += 4) {
          uint64_t a = p[3];
          sa += a;
          sr += p[0] * a;
          sg += p[1] * a;
          sb += p[2] * a;
        }
      }
      if (sa == 0) continue;
      uint64_t n = static_cast<uint64_t>(fy.ate - fy.de) * (fx.ate - fx.de);
      Cor cor{static_cast<uint8_t>(sr / sa), static_cast<uint8_t>(sg / sa),
              static_cast<uint8_t>(sb / sa), 255};
      misturar(static_cast<int>(ox + j), static_cast<int>(oy + i), cor,
               static_cast<double>(sa) / n / 255);
    }
  }
  return static_cast<double>(wp) / e;
}

}  // namespace tocaviso::visual
