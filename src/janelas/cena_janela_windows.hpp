// The scene window as the tray sees it: which one is open, and bringing it to the user.
// Windows-only header.
#pragma once

#include <windows.h>

#include <optional>

#include "janelas/cena_disposicao.hpp"

namespace tocaviso {

// Where a scene opens for a point on the screen (the pointer; none: the primary monitor): the
// work area of the monitor holding it and the scale of that monitor.
struct LugarDaCena {
  Retangulo area;
  double escala = 1;
};
LugarDaCena lugarDaCena(const POINT* ponto);

// The scene window being shown.
struct CenaAberta {
  HWND janela = nullptr;
  bool comCampos = false;  // closing it would lose what was typed
};
std::optional<CenaAberta> cenaAberta();
// The open scene, when it follows a state, looks at it again (soon after, from its loop).
void seguirCenaAberta();
// Whether the open scene, if any, follows a state; any thread.
bool cenaQueSegueAberta();

// Brings the window to the front, or flashes its taskbar button where Windows refuses.
void trazerParaFrente(HWND janela);

}  // namespace tocaviso
