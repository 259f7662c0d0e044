// The message loop, the console output of a GUI-subsystem program, the icon, opening files and
// closing the tray from any thread.
#include "janelas/win_windows.hpp"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "base/utf.hpp"
#include "diagnostico/log.hpp"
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

// GetTickCount() at which the process ends, once the quit event was seen; 0 until then. Shared by
// every loop of the process: whichever saw the event, the innermost running one keeps the time.
std::atomic<DWORD>& sairEm() {
  static std::atomic<DWORD> t{0};
  return t;
}

// Another start's request to show the running copy, taken only by the loops of the thread that
// watches it: the event is manual-reset, and two threads woken by it would both act.
struct PedidoDeMostrar {
  HANDLE evento = nullptr;
  std::function<void()> aoPedir;
  std::atomic<DWORD> linha{0};  // set last: a loop that finds its own thread here reads the rest
};
PedidoDeMostrar& pedidoDeMostrar() {
  static PedidoDeMostrar p;
  return p;
}

// The steps of aCadaIntervalo, by timer; a timer belongs to the thread that set it.
thread_local std::map<UINT_PTR, std::function<bool()>> passos;

void CALLBACK darPasso(HWND, UINT, UINT_PTR relogio, DWORD) {
  auto it = passos.find(relogio);
  bool feito = it == passos.end();
  if (!feito) {
    // A copy: the step may run a scene whose loop delivers this timer again, and the entry may be
    // gone when it returns.
    const std::function<bool()> passo = it->second;
    feito = passo();
  }
  if (feito) {
    KillTimer(nullptr, relogio);
    passos.erase(relogio);
  }
}

void tratarAvisoDeSair() {
  // Without a tray nothing is left to take away first.
  if (!janelaBandeja()) encerrarProcesso();
  encerrarIcone();
  DWORD quando = GetTickCount() + kTempoParaSairMs;
  if (quando == 0) quando = 1;
  DWORD nenhum = 0;
  sairEm().compare_exchange_strong(nenhum, quando);
}

}  // namespace

void vigiarAvisoDeSair() { avisoDeSair().store(static_cast<HANDLE>(criarAvisoDeSair())); }

void vigiarPedidoDeMostrar(std::function<void()> aoPedir) {
  PedidoDeMostrar& p = pedidoDeMostrar();
  p.aoPedir = std::move(aoPedir);
  p.evento = static_cast<HANDLE>(criarPedidoDeMostrar());
  p.linha.store(GetCurrentThreadId());
}

void aCadaIntervalo(std::chrono::milliseconds intervalo, std::function<bool()> passo) {
  const UINT_PTR relogio =
      SetTimer(nullptr, 0, static_cast<UINT>(std::max<int64_t>(intervalo.count(), 1)), darPasso);
  if (relogio == 0) {
    logf("aviso: não foi possível criar um relógio: %s",
         sistema::mensagemDoSistema(GetLastError()));
    return;
  }
  passos[relogio] = std::move(passo);
}

Proxima proximaMensagem(MSG& msg) {
  for (;;) {
    HANDLE eventos[2];
    DWORD n = 0;
    DWORD espera = INFINITE;
    if (const DWORD sair = sairEm().load(); sair != 0) {
      const DWORD agora = GetTickCount();
      if (static_cast<LONG>(sair - agora) <= 0) encerrarProcesso();
      espera = sair - agora;
    } else if (const HANDLE aviso = avisoDeSair().load()) {
      eventos[n++] = aviso;
    }
    PedidoDeMostrar& pedido = pedidoDeMostrar();
    const bool comPedido = pedido.linha.load() == GetCurrentThreadId() && pedido.evento;
    if (comPedido) eventos[n++] = pedido.evento;
    // The events come before the input: a thread busy with messages (a scene's frames) still sees
    // them.
    const DWORD r =
        MsgWaitForMultipleObjectsEx(n, eventos, espera, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_FAILED) return Proxima::Falhou;
    if (r < WAIT_OBJECT_0 + n) {
      const HANDLE visto = eventos[r - WAIT_OBJECT_0];
      if (comPedido && visto == pedido.evento) {
        ResetEvent(visto);
        if (pedido.aoPedir) pedido.aoPedir();
      } else {
        tratarAvisoDeSair();
      }
      continue;
    }
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      return msg.message == WM_QUIT ? Proxima::Sair : Proxima::Mensagem;
  }
}

namespace {

// Dispatches the calling thread's messages until one that no window takes: the quit message, or a
// failed wait.
Proxima despacharAteParar() {
  MSG msg;
  for (;;) {
    const Proxima p = proximaMensagem(msg);
    if (p != Proxima::Mensagem) return p;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace

void esperarSemBandeja() {
  // A quit message finds nobody here to end: only the quit event ends this process.
  while (despacharAteParar() == Proxima::Sair) {
  }
  for (;;) Sleep(INFINITE);
}

void laco() { (void)despacharAteParar(); }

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
