// The sums of a scene window's place and presentation: size, place, scale, fade, frame copy.
#include "janelas/cena_disposicao.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tocaviso {

Retangulo areaUtil(const std::optional<Retangulo>& lida, int larguraTela, int alturaTela) {
  if (lida && lida->topo < lida->base) return *lida;
  return {0, 0, larguraTela, alturaTela};
}

namespace {

// The compact layout at the largest scale where it fits under `limite` pixels with its body text
// at least kCorpoMinimoPx high at 96 DPI (as many more as `escala`, the screen's, asks: on a
// denser screen the same text needs more pixels to be read). Smaller means bigger body text in
// layout units, so a taller card: from the screen's scale down, each try takes the scale that would
// fit the last one's height, until one fits. The height only grows as the scale falls, so this
// ends; a few tries settle it.
cenas::Desenho compactoQueCabe(const cenas::Cena& cena, double escala, double limite,
                               cenas::Disposicao disp) {
  double e = escala;
  for (int tentativa = 0; tentativa < 8; ++tentativa) {
    disp.piso = kCorpoMinimoPx * escala / e;
    cenas::Desenho d(cena, e, disp);
    const int h = d.tamanho().second;
    if (!(h > limite) || h <= 0) return d;
    e *= limite / h;
    // A scale below 0.5 is laid out as 1, which is what a scene too tall for any scale gets.
    if (e < 0.5) {
      disp.piso = kCorpoMinimoPx * escala;
      return cenas::Desenho(cena, 1, disp);
    }
  }
  // Still a pixel or so over: the last layout at the scale that fits its height, its text a hair
  // under the floor.
  return cenas::Desenho(cena, e, disp);
}

}  // namespace

cenas::Desenho desenhoQueCabe(const cenas::Cena& cena, double escala, int alturaUtil,
                              const std::vector<std::string>& dicasAbertas) {
  cenas::Desenho d(cena, escala);
  const double limite = alturaUtil * kFracaoAlturaUtil;
  const int h = d.tamanho().second;
  if (!(h > limite) || h <= 0) return d;
  cenas::Disposicao disp;
  disp.compacta = true;
  disp.dicasAbertas = dicasAbertas;
  cenas::Desenho compacto = compactoQueCabe(cena, d.escala(), limite, disp);
  // Below this scale the floor would lift every body text past the fields' own text, and the card
  // would lose its order of sizes: the lean layout gives up the text under the title and the steps
  // instead.
  constexpr double kEscalaEnxuta = kCorpoMinimoPx / 15.5;
  if (compacto.escala() >= kEscalaEnxuta * d.escala()) return compacto;
  disp.enxuta = true;
  return compactoQueCabe(cena, d.escala(), limite, disp);
}

double escalaDoMonitor(std::optional<int> dpiDoMonitor, int dpiDoSistema) {
  return escalaDoDpi(dpiDoMonitor && *dpiDoMonitor > 0 ? *dpiDoMonitor : dpiDoSistema);
}

std::pair<int, int> centrar(const Retangulo& area, int w, int h) {
  return {area.esquerda + (area.largura() - w) / 2, area.topo + (area.altura() - h) / 2};
}

std::pair<int, int> lugarRedisposto(const Retangulo& janela, int w, int h, const Retangulo& area) {
  // Each side on its own: the far edge may reach as far as the area's or the window's own did.
  // and the near edge never goes past where the area's or the window's own was.
  auto eixo = [](int inicio, int fim, int tamanho, int areaInicio, int areaFim) {
    const int limite = std::max(areaFim, fim);
    const int novo = inicio + tamanho > limite ? limite - tamanho : inicio;
    return std::max(novo, std::min(areaInicio, inicio));
  };
  return {eixo(janela.esquerda, janela.direita, w, area.esquerda, area.direita),
          eixo(janela.topo, janela.base, h, area.topo, area.base)};
}

double escalaDoDpi(int dpi) { return dpi > 0 ? dpi / 96.0 : 1.0; }

uint8_t opacidadeEntrada(double t) {
  constexpr double kEntrada = 0.22;  // about six ticks of the 40 ms timer
  if (!(t < kEntrada)) return 255;
  if (!(t > 0)) return 0;
  return static_cast<uint8_t>(255 * t / kEntrada);
}

namespace {

// GCC vectorises loops only from -O3 on; the swap below is five times faster vectorised (0.2 ms
// instead of 1 ms for a whole ×1.5 configuration scene), within the 40 ms tick's budget that
// matters.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void trocarVermelhoEAzul(const uint8_t* s, uint8_t* d, int n) {
  // A pixel at a time as one 32-bit word (R, G, B, A in memory order), so the loop vectorises.
  for (int x = 0; x < n; ++x) {
    uint32_t v;
    std::memcpy(&v, s + 4 * x, 4);
    v = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    std::memcpy(d + 4 * x, &v, 4);
  }
}

}  // namespace

void copiarQuadro(const visual::Imagem& quadro, uint8_t* dib, int w, int h) {
  copiarQuadro(quadro, dib, w, h,
               {cenas::RetanguloDispositivo{quadro.x0, quadro.y0, quadro.x1, quadro.y1}});
}

void copiarQuadro(const visual::Imagem& quadro, uint8_t* dib, int w, int h,
                  const std::vector<cenas::RetanguloDispositivo>& partes) {
  if (!dib || w <= 0 || h <= 0) return;
  // Frame pixel (x, y) goes to DIB pixel (x - x0, y - y0); only what both hold is copied.
  const int x1 = std::min(quadro.x1, quadro.x0 + w), y1 = std::min(quadro.y1, quadro.y0 + h);
  for (const cenas::RetanguloDispositivo& r : partes) {
    const int a = std::max(r.x0, quadro.x0), b = std::min(r.x1, x1);
    if (a >= b) continue;
    for (int y = std::max(r.y0, quadro.y0); y < std::min(r.y1, y1); ++y)
      trocarVermelhoEAzul(quadro.em(a, y),
                          dib + (static_cast<size_t>(y - quadro.y0) * w + (a - quadro.x0)) * 4,
                          b - a);
  }
}

}  // namespace tocaviso
