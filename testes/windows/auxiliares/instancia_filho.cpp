// A child that takes part in the single-instance protocol the way its first argument names:
// "segurar MS" becomes the running copy and holds it for MS milliseconds; "esperar" waits up to
// 15 s for the running copy to end; "ver" only looks; "obedecer" becomes the running copy and
// waits for the quit signal. The exit status is 0 when jaRodando said no other copy runs, 1 when
// it said one does (and 3 when "obedecer" was never told to quit).
#include <windows.h>

#include <string>

#include "instancia/instancia.hpp"

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring modo = argv[1];
  if (modo == L"segurar" && argc >= 3) {
    const bool outro = tocaviso::jaRodando(false);
    Sleep(static_cast<DWORD>(std::stoul(argv[2])));
    return outro ? 1 : 0;
  }
  if (modo == L"esperar") return tocaviso::jaRodando(true) ? 1 : 0;
  if (modo == L"ver") return tocaviso::jaRodando(false) ? 1 : 0;
  if (modo == L"obedecer") {
    if (tocaviso::jaRodando(false)) return 1;
    tocaviso::esperarAvisoDeSair({});
    Sleep(30000);
    return 3;
  }
  return 2;
}
