// A child that takes part in the single-instance protocol the way its first argument names:
// "segurar MS" becomes the running copy and holds it for MS milliseconds; "esperar" waits up to
// 15 s for the running copy to end; "ver" only looks; "obedecer" becomes the running copy with a
// tray as the program's, whose loops watch the quit signal; "menu" does the same with the tray's
// menu open. The exit status is 0 when jaRodando said no other copy runs (or the quit signal ended
// the copy), 1 when it said one does.
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "instancia/instancia.hpp"
#include "janelas/bandeja_windows.hpp"
#include "janelas/win.hpp"
#include "janelas/win_windows.hpp"

namespace {

using namespace tocaviso;

int obedecer(bool comMenu) {
  if (jaRodando(false)) return 1;
  vigiarAvisoDeSair();
  Bandeja bandeja([] { return std::vector<ItemMenu>{{"Uma entrada", false, false, [] {}}}; });
  if (comMenu) {
    // A click on the icon, as the shell reports it, once the tray's window is there.
    std::thread([] {
      HWND janela = nullptr;
      while (!(janela = janelaBandeja())) Sleep(10);
      PostMessageW(janela, kMensagemIcone, 1, WM_RBUTTONUP);
    }).detach();
  }
  // Without a desktop there is no tray: the quit signal still ends the process.
  if (!bandeja.rodar("Tocaviso — teste")) esperarSemBandeja();
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring modo = argv[1];
  if (modo == L"segurar" && argc >= 3) {
    const bool outro = jaRodando(false);
    Sleep(static_cast<DWORD>(std::stoul(argv[2])));
    return outro ? 1 : 0;
  }
  if (modo == L"esperar") return jaRodando(true) ? 1 : 0;
  if (modo == L"ver") return jaRodando(false) ? 1 : 0;
  if (modo == L"obedecer") return obedecer(false);
  if (modo == L"menu") return obedecer(true);
  return 2;
}
