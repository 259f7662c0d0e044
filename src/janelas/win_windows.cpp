// The message loop and the console output of a GUI-subsystem program.
#include <windows.h>

#include "sistema/raii_windows.hpp"
#include "base/utf.hpp"
#include "janelas/win.hpp"

namespace tocaviso {

void laco() {
  MSG msg;
  // GetMessageW returns -1 on failure: looping on "while (GetMessageW(...))" would spin forever.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void escreverConsole(bool erro, std::string_view texto) {
  DWORD qual = erro ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  HANDLE h = GetStdHandle(qual);
  DWORD escrito = 0;
  if (h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN) {
    DWORD modo = 0;
    if (GetConsoleMode(h, &modo)) {
      std::wstring w = largo(texto);
      WriteConsoleW(h, w.data(), static_cast<DWORD>(w.size()), &escrito, nullptr);
    } else {
      // A pipe or a file: the bytes go as UTF-8, the program's own encoding.
      WriteFile(h, texto.data(), static_cast<DWORD>(texto.size()), &escrito, nullptr);
    }
    return;
  }
  // Started from a console window without redirection: GUI programs get no standard handles, so
  // borrow the parent's console for this text.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  Handle console(
      CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (console) {
    std::wstring w = largo(texto);
    WriteConsoleW(console.get(), w.data(), static_cast<DWORD>(w.size()), &escrito, nullptr);
  }
  FreeConsole();
}

}  // namespace tocaviso
