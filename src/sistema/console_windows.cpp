// The standard streams of a GUI-subsystem program: what it inherited, or the parent's console.
#include <windows.h>

#include <string>

#include "base/utf.hpp"
#include "sistema/console.hpp"
#include "sistema/raii_windows.hpp"

namespace tocaviso::sistema {
namespace {

void escreverNaTela(HANDLE console, std::string_view texto) {
  const std::wstring w = largo(texto);
  DWORD escritos = 0;
  WriteConsoleW(console, w.data(), static_cast<DWORD>(w.size()), &escritos, nullptr);
}

}  // namespace

void escreverConsole(Fluxo fluxo, std::string_view texto) {
  HANDLE h = GetStdHandle(fluxo == Fluxo::Erro ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN) {
    DWORD modo = 0;
    if (GetConsoleMode(h, &modo)) {
      escreverNaTela(h, texto);
      return;
    }
    // A pipe or a file: the bytes go as UTF-8, the program's own encoding. A pipe may take less
    // than was asked at once.
    while (!texto.empty()) {
      DWORD escritos = 0;
      if (!WriteFile(h, texto.data(), static_cast<DWORD>(texto.size()), &escritos, nullptr) ||
          escritos == 0)
        return;
      texto.remove_prefix(escritos);
    }
    return;
  }
  // Started from a cmd window without redirection: a GUI program gets no standard handles, so the
  // parent's console is borrowed for this text and let go at once. Staying attached would tie this
  // process to that window: closing it ends every process attached to it, the tray program too.
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  {
    Handle console(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr));
    if (console) escreverNaTela(console.valor(), texto);
  }
  FreeConsole();
}

}  // namespace tocaviso::sistema
