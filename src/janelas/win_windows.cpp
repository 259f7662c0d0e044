// The message loop, the console output of a GUI-subsystem program, the icon, opening files and
// closing the tray from any thread.
#include "janelas/win_windows.hpp"

#include <windows.h>

#include <shellapi.h>

#include <atomic>

#include "base/utf.hpp"
#include "instancia/instancia.hpp"
#include "janelas/win.hpp"
#include "sistema/console.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

std::atomic<HWND>& bandeja() {
  static std::atomic<HWND> h{nullptr};
  return h;
}

std::atomic<HANDLE>& avisoDeSair() {
  static std::atomic<HANDLE> h{nullptr};
  return h;
}

constexpr DWORD kTempoParaSairMs = 500;  // time for the tray to take its icon away

// The loop once the quit event is watched: messages and the event in one wait. After the event
// the tray is asked to close; the process ends by the tray's own way out or, at the latest, after
// kTempoParaSairMs.
void lacoComAviso(HANDLE aviso) {
  MSG msg;
  DWORD sair = 0;  // GetTickCount() at which the process ends; 0 while no quit was asked for
  for (;;) {
    DWORD espera = INFINITE;
    if (sair != 0) {
      const DWORD agora = GetTickCount();
      if (static_cast<LONG>(sair - agora) <= 0) ExitProcess(0);
      espera = sair - agora;
    }
    const DWORD r = MsgWaitForMultipleObjectsEx(sair != 0 ? 0 : 1, &aviso, espera, QS_ALLINPUT,
                                                MWMO_INPUTAVAILABLE);
    if (r == WAIT_OBJECT_0 && sair == 0) {
      encerrarIcone();
      sair = GetTickCount() + kTempoParaSairMs;
      if (sair == 0) sair = 1;
      continue;
    }
    if (r == WAIT_FAILED) return;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace

void vigiarAvisoDeSair() { avisoDeSair().store(static_cast<HANDLE>(criarAvisoDeSair())); }

void esperarSoOAvisoDeSair() {
  const HANDLE aviso = avisoDeSair().load();
  for (;;) {
    if (aviso && WaitForSingleObject(aviso, INFINITE) == WAIT_OBJECT_0) ExitProcess(0);
    Sleep(INFINITE);
  }
}

void laco() {
  if (const HANDLE aviso = avisoDeSair().load()) {
    lacoComAviso(aviso);
    return;
  }
  MSG msg;
  // GetMessageW returns -1 on failure: looping on "while (GetMessageW(...))" would spin forever.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void escreverConsole(bool erro, std::string_view texto) {
  sistema::escreverConsole(erro ? sistema::Fluxo::Erro : sistema::Fluxo::Saida, texto);
}

std::optional<std::string> lerLinhaConsole() {
  HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  if (!h || h == INVALID_HANDLE_VALUE || GetFileType(h) == FILE_TYPE_UNKNOWN) return std::nullopt;
  DWORD modo = 0;
  if (GetConsoleMode(h, &modo)) {
    // A console types UTF-16: read it as such, so accents arrive whatever the code page.
    std::u16string linha;
    for (;;) {
      wchar_t c = 0;
      DWORD lidos = 0;
      if (!ReadConsoleW(h, &c, 1, &lidos, nullptr) || lidos == 0) {
        if (linha.empty()) return std::nullopt;
        break;
      }
      if (c == L'\n') break;
      linha.push_back(static_cast<char16_t>(c));
    }
    if (!linha.empty() && linha.back() == u'\r') linha.pop_back();
    return deUtf16(linha);
  }
  // A pipe or a file carries the program's own encoding, UTF-8; one byte at a time, so nothing
  // past the line is taken from whoever reads the input next.
  std::string linha;
  bool algo = false;
  for (;;) {
    char c = 0;
    DWORD lidos = 0;
    if (!ReadFile(h, &c, 1, &lidos, nullptr) || lidos == 0) break;
    algo = true;
    if (c == '\n') break;
    linha.push_back(c);
  }
  if (!algo) return std::nullopt;
  if (!linha.empty() && linha.back() == '\r') linha.pop_back();
  return linha;
}

std::string motivoDaJanela(DWORD codigo) {
  if (codigo == 0)
    return "o sistema não disse o motivo (talvez não haja área de trabalho nesta sessão)";
  return sistema::mensagemDoSistema(codigo);
}

HICON iconeDoExe() {
  static const HICON icone = [] {
    // Not LR_SHARED: the handle is the program's and lives as long as the process does.
    auto h = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1),
                                           IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    if (!h)
      h = static_cast<HICON>(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, 0, 0, LR_SHARED));
    return h;
  }();
  return icone;
}

HICON iconeDeAtencao() {
  static const HICON icone = [] {
    auto h = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(2),
                                           IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    return h ? h : iconeDoExe();
  }();
  return icone;
}

HWND janelaBandeja() { return bandeja().load(); }
void definirJanelaBandeja(HWND janela) { bandeja().store(janela); }

Status abrirArquivo(const std::string& caminho) {
  const std::wstring w = largo(caminho);
  // A value of 32 or less is the failure, with the reason in the last error.
  const auto r = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (r > 32) return sucesso();
  const std::string motivo = sistema::mensagemDoSistema(GetLastError());
  return Erro("ShellExecuteW " + caminho + ": " + motivo).comAmigavel(motivo);
}

void encerrarIcone() {
  if (HWND h = janelaBandeja()) PostMessageW(h, WM_CLOSE, 0, 0);
}

}  // namespace tocaviso
