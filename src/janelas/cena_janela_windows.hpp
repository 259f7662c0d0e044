// The scene window as the tray sees it: which one is open, and bringing it to the user.
// Windows-only header.
#pragma once

#include <windows.h>

#include <optional>

namespace tocaviso {

// The scene window being shown, on whichever thread shows it.
struct CenaAberta {
  HWND janela = nullptr;
  bool comCampos = false;  // closing it would lose what was typed
};
std::optional<CenaAberta> cenaAberta();

// Brings the window to the front, or flashes its taskbar button where Windows refuses.
void trazerParaFrente(HWND janela);

}  // namespace tocaviso
