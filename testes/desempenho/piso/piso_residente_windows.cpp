// The floor for the resident program's memory under Wine: an empty resident Windows program with
// what every resident program of this kind has (a hidden window, a tray icon, a message loop) and
// the same system DLLs imported, nothing else. figuras_wine.py measures it beside tocaviso.exe in
// the same prefix and on the same desktop, so what is left is the program's own share.
#include <windows.h>

#include <dbghelp.h>
#include <objbase.h>
#include <oleauto.h>
#include <setupapi.h>
#include <shellapi.h>
#include <winhttp.h>

#include <cstdlib>

namespace {

constexpr UINT kMensagemIcone = WM_APP + 1;
constexpr wchar_t kClasse[] = L"TocavisoPiso";

// One function of each DLL tocaviso.exe imports, only referenced: the loader maps the DLLs at start
// as it does for the program, and none of them is asked to do anything.
void* const volatile kImportadas[] = {
    reinterpret_cast<void*>(&RegCloseKey),                   // advapi32
    reinterpret_cast<void*>(&SymGetOptions),                 // dbghelp
    reinterpret_cast<void*>(&GetStockObject),                // gdi32
    reinterpret_cast<void*>(&CoTaskMemFree),                 // ole32
    reinterpret_cast<void*>(&SysFreeString),                 // oleaut32
    reinterpret_cast<void*>(&SetupDiDestroyDeviceInfoList),  // setupapi
    reinterpret_cast<void*>(&Shell_NotifyIconW),             // shell32
    reinterpret_cast<void*>(&WinHttpCloseHandle),            // winhttp
};

LRESULT CALLBACK procedimento(HWND janela, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(janela, msg, w, l);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instancia, HINSTANCE, LPWSTR, int) {
  if (kImportadas[0] == nullptr) return EXIT_FAILURE;
  WNDCLASSEXW classe{};
  classe.cbSize = sizeof classe;
  classe.lpfnWndProc = procedimento;
  classe.hInstance = instancia;
  classe.lpszClassName = kClasse;
  if (!RegisterClassExW(&classe)) return EXIT_FAILURE;
  HWND janela = CreateWindowExW(0, kClasse, L"Tocaviso piso", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                nullptr, instancia, nullptr);
  if (!janela) return EXIT_FAILURE;
  NOTIFYICONDATAW icone{};
  icone.cbSize = sizeof icone;
  icone.hWnd = janela;
  icone.uID = 1;
  icone.uFlags = NIF_ICON | NIF_MESSAGE | NIF_TIP;
  icone.uCallbackMessage = kMensagemIcone;
  icone.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  lstrcpynW(icone.szTip, L"Tocaviso piso", ARRAYSIZE(icone.szTip));
  Shell_NotifyIconW(NIM_ADD, &icone);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  Shell_NotifyIconW(NIM_DELETE, &icone);
  return EXIT_SUCCESS;
}
