// Where a scene window stands and how it presents its frames, without a window: the size it gets
// on the screen (laid out smaller when it does not fit), its place, the scale of its monitor, the
// fade-in and the copy of a frame into the DIB. cena_janela_windows.cpp applies them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cenas/desenho.hpp"
#include "cenas/modelo.hpp"
#include "visual/pintura.hpp"

namespace tocaviso {

struct Retangulo {
  int esquerda = 0, topo = 0, direita = 0, base = 0;
  int largura() const { return direita - esquerda; }
  int altura() const { return base - topo; }
};

// The work area as read, or the whole primary screen when it could not be read or is empty.
Retangulo areaUtil(const std::optional<Retangulo>& lida, int larguraTela, int alturaTela);

// The share of the work area's height a scene may take before it is laid out smaller.
inline constexpr double kFracaoAlturaUtil = 0.97;

// The smallest body text a scene is drawn with when it has to be made smaller, in pixels of a
// 96-DPI screen (times the screen's scale on a denser one).
inline constexpr double kCorpoMinimoPx = 11;

// The scene laid out at `escala`, the screen's. One taller than 97 % of the work area's height is
// laid out compactly instead (with the hint boxes of `dicasAbertas` open), at the largest scale
// where it fits with its body text at least kCorpoMinimoPx × `escala` high; where that would take
// it below kCorpoMinimoPx / 15.5 of `escala`, also without the text under the title and the steps.
// A fitted scale below 0.5 falls back to 1; the scene may then overflow.
cenas::Desenho desenhoQueCabe(const cenas::Cena& cena, double escala, int alturaUtil,
                              const std::vector<std::string>& dicasAbertas = {});

// The scale of a scene on a monitor: that monitor's DPI when it is known (per-monitor aware),
// else the system's.
double escalaDoMonitor(std::optional<int> dpiDoMonitor, int dpiDoSistema);

// Top-left corner of a w × h window centred in the area (division truncating towards zero).
std::pair<int, int> centrar(const Retangulo& area, int w, int h);

// Top-left corner of the window at `janela` once its scene is laid out again at w × h: it stays
// where it is (where the user dragged it), moved only as far as a larger size would otherwise push
// it out of the area further than it was.
std::pair<int, int> lugarRedisposto(const Retangulo& janela, int w, int h, const Retangulo& area);

// Pixels per logical unit from the screen's vertical DPI; 1 when the DPI is unknown.
double escalaDoDpi(int dpi);

// Opacity of the fade-in: 0 at t = 0, 255 from 0.22 s on.
uint8_t opacidadeEntrada(double t);

// Copies the frame into a 32-bit top-down DIB (B, G, R, A per pixel) of w × h pixels, as many
// whole pixels as both hold; the colours stay premultiplied. Allocates nothing.
void copiarQuadro(const visual::Imagem& quadro, uint8_t* dib, int w, int h);
// The same, only over the rectangles (in the frame's pixels) of a DIB that already holds the
// frame before: a frame that changed just there then costs just those pixels.
void copiarQuadro(const visual::Imagem& quadro, uint8_t* dib, int w, int h,
                  const std::vector<cenas::RetanguloDispositivo>& partes);

}  // namespace tocaviso
