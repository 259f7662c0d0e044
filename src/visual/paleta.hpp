// The program's named colours, all opaque. Icons, badges and the layout draw with these names so
// the look is changed in one place.
#pragma once

#include "visual/pintura.hpp"

namespace tocaviso::visual {

inline constexpr Cor kRoxo{0x8D, 0x1B, 0xFF,
                           255};  // brand purple: badges, current step, focus glow
inline constexpr Cor kCiano{0x00, 0xCC, 0xE8, 255};       // caret, current step label, hint marker
inline constexpr Cor kVerde{0x22, 0xC5, 0x5E, 255};       // done steps, success disc
inline constexpr Cor kVerdeClaro{0x5E, 0xDB, 0x8E, 255};  // labels of done steps
inline constexpr Cor kAmbar{0xF5, 0x9E, 0x0B, 255};       // warning shield
inline constexpr Cor kAmbarClaro{0xFB, 0xBF, 0x5A, 255};  // light accent of warning scenes
inline constexpr Cor kVermelho{0xE5, 0x48, 0x4D, 255};    // border of a field with an error
inline constexpr Cor kGrafite{0x1E, 0x1E, 0x1E, 255};     // card body, badge disc
inline constexpr Cor kGrafiteEscuro{0x12, 0x12, 0x12, 255};  // header band, inside of field boxes
inline constexpr Cor kCorTexto{0xFF, 0xFF, 0xFF, 255};       // titles, item texts, typed values
inline constexpr Cor kCinzaClaro{0xB3, 0xB3, 0xB3, 255};     // lead text, labels, hint text
inline constexpr Cor kCinza{0x80, 0x80, 0x80, 255};          // placeholders, help lines, footer
inline constexpr Cor kCinzaEscuro{0x44, 0x44, 0x44, 255};  // borders, step connectors, footer rule
inline constexpr Cor kBranco{0xFF, 0xFF, 0xFF, 255};  // strokes of icons, ripples, button labels
inline constexpr Cor kPreto{0x00, 0x00, 0x00, 255};   // shadows

}  // namespace tocaviso::visual
