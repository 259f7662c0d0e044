// The Win32 side of the shared routines: the program's icons, the message wait every loop of the
// program's windows uses, and the tray window's handle. Windows-only header.
#pragma once

#include <windows.h>

#include <string>

namespace tocaviso {

// Why a window could not be made, from the system's last error. A session without a desktop
// (no display) fails the call without setting one, and "success" would then be the text.
std::string motivoDaJanela(DWORD codigo);

// The program's icon (resource 1), else the system's application icon; may be null. Loaded once
// and kept for the life of the process.
HICON iconeDoExe();
// The tray's icon while something needs the user's attention (the same mark greyed, with an amber
// badge); the program's icon when it cannot be loaded.
HICON iconeDeAtencao();

// What the next message of the calling thread turned out to be.
enum class Proxima {
  Mensagem,  // in `msg`, to be dispatched
  Sair,      // WM_QUIT, in `msg`
  Falhou     // waiting failed: a loop that went on would spin
};
// Waits for the calling thread's next message as every loop of the program's windows does: the
// quit event, and on the screen's thread the show request and the chores (win.hpp), are handled
// meanwhile.
Proxima proximaMensagem(MSG& msg);

// For a modal loop of Windows' own (the tray menu's, a window's drag), which waits for nothing but
// messages, called from a timer of its window: looks at the quit event without waiting and, when
// it was set, handles it as the loops do (the tray is asked to close, the process ends half a
// second later, here too once that time is over). Whether it was set.
bool atenderAvisoDeSair();

// The tray's hidden window, null until the tray has made it and again once it has ended.
HWND janelaBandeja();

// Whether the program runs under Wine (its ntdll.dll exports wine_get_version): for the few places
// where Wine needs a step that Windows does not, or would not take.
bool rodaNoWine();

// Under Wine, whether the X input focus has gone to the shell (explorer.exe's taskbar or desktop):
// where it falls, a moment after the window that held it went, on its own, and never where a user
// sends it from one of our windows without closing them first.
bool focoFoiParaOShell();

}  // namespace tocaviso
