// Badges, item icons, the padlock, the phone, confetti and the brand gradient, all drawn from
// canvas primitives at draw time so they stay sharp at any scale. Positions and sizes in layout
// units, (cx, cy) the centre; colours straight RGBA.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "visual/pintura.hpp"

namespace tocaviso::visual {

// R from bits 16–23, G 8–15, B 0–7, alpha 255.
constexpr Cor hex(int v) {
  return Cor{static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
             static_cast<uint8_t>(v & 0xFF), 255};
}

// Per channel, alpha too: a + (b − a) × t rounded; t is not clamped, results are kept in 0..255.
Cor mistura(Cor a, Cor b, double t);

// The brand gradient (amber, pink, purple, cyan) at t; flat before the first stop and after the
// last.
Cor corDaMarca(double t);

// The badge over the card for the scene kind (`Tipo`); unknown kinds get the plain monitor.
void seloIcone(Tela& tela, int tipo, double cx, double cy);

// The item row's icon called `nome` (compared exactly); `fundo` is the disc behind it, used for
// cut-out details. Unknown names draw the check mark.
void itemIcone(Tela& tela, std::string_view nome, Cor cor, double cx, double cy, Cor fundo);

void cadeado(Tela& tela, Cor cor, double cx, double cy);

// Handset with two sound waves in `corOndas`; `s` scales the whole drawing.
void telefone(Tela& tela, Cor cor, Cor corOndas, double cx, double cy, double s);

// Confetti falling in the rectangle at time t (seconds): a pure function of t, the same every run.
// No piece touches a box of `evitar` (x0, y0, x1, y1 in layout units).
void confete(Tela& tela, double t, double x, double y, double w, double h,
             const std::vector<std::array<double, 4>>& evitar = {});

}  // namespace tocaviso::visual
