// The message wait of every loop of the program's windows, with what it watches meanwhile (the
// quit event, the show request, the chores), the console of a GUI-subsystem program, the icons,
// opening files and closing the tray from any thread.
#include "janelas/win_windows.hpp"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "base/utf.hpp"
#include "diagnostico/log.hpp"
#include "instancia/instancia.hpp"
#include "janelas/estado_windows.hpp"
#include "janelas/win.hpp"
#include "sistema/console.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {

EstadoWindows& estadoWindows() {
  static EstadoWindows e;
  return e;
}

namespace {

constexpr DWORD kTempoParaSairMs = 500;  // time for the tray to take its icon away

void tratarAvisoDeSair() {
  // Without a tray nothing is left to take away first.
  if (!janelaBandeja()) encerrarProcesso();
  encerrarIcone();
  DWORD quando = GetTickCount() + kTempoParaSairMs;
  if (quando == 0) quando = 1;
  DWORD nenhum = 0;
  estadoWindows().sairEm.compare_exchange_strong(nenhum, quando);
}

// The agenda's timer armed for its earliest chore; with `mu` held.
void armarAgenda(EstadoWindows::Agenda& a) {
  if (a.tarefas.empty() || !a.relogio) return;
  const auto daqui = a.tarefas.begin()->first - std::chrono::steady_clock::now();
  // A negative due time is relative, in 100 ns units; one already due is signalled at once.
  const auto unidades = std::max<std::int64_t>(
      1, std::chrono::duration_cast<std::chrono::microseconds>(daqui).count() * 10);
  LARGE_INTEGER quando;
  quando.QuadPart = -unidades;
  if (!SetWaitableTimer(a.relogio.valor(), &quando, 0, nullptr, nullptr, FALSE))
    logf("aviso: não foi possível armar o relógio das tarefas: %s",
         sistema::mensagemDoSistema(GetLastError()));
}

// The chores whose time has come, each run once, outside the lock. A chore may show a scene: the
// timer is armed for the next one before it runs, so that scene's loop runs the next ones.
void rodarAgenda() {
  EstadoWindows::Agenda& a = estadoWindows().agenda;
  for (;;) {
    std::function<void()> tarefa;
    {
      std::lock_guard<std::mutex> t(a.mu);
      if (a.tarefas.empty() || a.tarefas.begin()->first > std::chrono::steady_clock::now()) {
        armarAgenda(a);
        return;
      }
      tarefa = std::move(a.tarefas.begin()->second);
      a.tarefas.erase(a.tarefas.begin());
      armarAgenda(a);
    }
    tarefa();
  }
}

}  // namespace

void vigiarAvisoDeSair() {
  estadoWindows().avisoDeSair.store(static_cast<HANDLE>(criarAvisoDeSair()));
}

void vigiarPedidoDeMostrar(std::function<void()> aoPedir) {
  EstadoWindows& e = estadoWindows();
  e.pedidoDeMostrar.aoPedir = std::move(aoPedir);
  e.pedidoDeMostrar.evento = static_cast<HANDLE>(criarPedidoDeMostrar());
  e.linhaDaTela.store(GetCurrentThreadId());
}

void agendarNaTela(Relogio::Instante quando, std::function<void()> tarefa) {
  EstadoWindows::Agenda& a = estadoWindows().agenda;
  std::lock_guard<std::mutex> t(a.mu);
  if (!a.relogio) {
    // Auto-reset: the loop that sees it signalled takes it.
    a.relogio = Handle(CreateWaitableTimerW(nullptr, FALSE, nullptr));
    if (!a.relogio)
      logf("aviso: não foi possível criar o relógio das tarefas: %s",
           sistema::mensagemDoSistema(GetLastError()));
  }
  const bool primeira = a.tarefas.empty() || quando < a.tarefas.begin()->first;
  a.tarefas.emplace(quando, std::move(tarefa));
  if (primeira) armarAgenda(a);
}

void aCadaIntervalo(std::chrono::milliseconds intervalo, std::function<bool()> passo) {
  // Each step is asked for again after it ran, not before: a step that shows a scene is not run
  // a second time from that scene's loop.
  auto dar = std::make_shared<std::function<void()>>();
  *dar = [intervalo, passo = std::move(passo), eu = std::weak_ptr(dar)] {
    if (passo()) return;
    if (auto proximo = eu.lock())
      agendarNaTela(std::chrono::steady_clock::now() + intervalo, [proximo] { (*proximo)(); });
  };
  agendarNaTela(std::chrono::steady_clock::now() + intervalo, [dar] { (*dar)(); });
}

Proxima proximaMensagem(MSG& msg) {
  EstadoWindows& e = estadoWindows();
  for (;;) {
    HANDLE eventos[3];
    DWORD n = 0;
    DWORD espera = INFINITE;
    if (const DWORD sair = e.sairEm.load(); sair != 0) {
      const DWORD agora = GetTickCount();
      if (static_cast<LONG>(sair - agora) <= 0) encerrarProcesso();
      espera = sair - agora;
    } else if (const HANDLE aviso = e.avisoDeSair.load()) {
      eventos[n++] = aviso;
    }
    const bool daTela = e.linhaDaTela.load() == GetCurrentThreadId();
    HANDLE pedido = nullptr, agenda = nullptr;
    if (daTela && e.pedidoDeMostrar.evento) eventos[n++] = pedido = e.pedidoDeMostrar.evento;
    if (daTela) {
      std::lock_guard<std::mutex> t(e.agenda.mu);
      if (e.agenda.relogio) eventos[n++] = agenda = e.agenda.relogio.valor();
    }
    // The events come before the input: a thread busy with messages (a scene's frames) still sees
    // them.
    const DWORD r =
        MsgWaitForMultipleObjectsEx(n, eventos, espera, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_FAILED) return Proxima::Falhou;
    if (r < WAIT_OBJECT_0 + n) {
      const HANDLE visto = eventos[r - WAIT_OBJECT_0];
      if (visto == pedido) {
        ResetEvent(visto);
        if (e.pedidoDeMostrar.aoPedir) e.pedidoDeMostrar.aoPedir();
      } else if (visto == agenda) {
        rodarAgenda();
      } else {
        tratarAvisoDeSair();
      }
      continue;
    }
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
      return msg.message == WM_QUIT ? Proxima::Sair : Proxima::Mensagem;
  }
}

bool atenderAvisoDeSair() {
  EstadoWindows& e = estadoWindows();
  if (const DWORD sair = e.sairEm.load(); sair != 0) {
    // Seen already: a modal loop that goes on past the half second does not hold the end.
    if (static_cast<LONG>(sair - GetTickCount()) <= 0) ExitProcess(0);
    return true;
  }
  const HANDLE aviso = e.avisoDeSair.load();
  if (!aviso || WaitForSingleObject(aviso, 0) != WAIT_OBJECT_0) return false;
  tratarAvisoDeSair();
  return true;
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

HWND janelaBandeja() { return estadoWindows().bandeja.load(); }

bool rodaNoWine() {
  static const bool wine = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

bool focoFoiParaOShell() {
  // No foreground at all is not the shell's: asked for then, the focus would be asked for again at
  // every look, and a screen reader told of each time.
  const HWND frente = GetForegroundWindow();
  if (!frente) return false;
  if (frente == GetDesktopWindow() || frente == GetShellWindow()) return true;
  wchar_t classe[32] = {};
  return GetClassNameW(frente, classe, 32) > 0 && std::wstring_view(classe) == L"Shell_TrayWnd";
}

namespace {

// The shell's open of `caminho`, with the handler of `classe` when one is given. No message box of
// the shell's own: a failure is told in the program's notice, in Portuguese.
Status abrirCom(const std::string& caminho, const wchar_t* classe) {
  const std::wstring w = largo(caminho);
  SHELLEXECUTEINFOW i{};
  i.cbSize = sizeof i;
  i.fMask = SEE_MASK_FLAG_NO_UI | (classe ? SEE_MASK_CLASSNAME : 0);
  i.lpVerb = L"open";
  i.lpFile = w.c_str();
  i.lpClass = classe;
  i.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&i)) return sucesso();
  const DWORD codigo = GetLastError();
  return Erro("ShellExecuteExW " + caminho + ": " + sistema::mensagemDoSistema(codigo))
      .comAmigavel(codigo == ERROR_FILE_NOT_FOUND || codigo == ERROR_PATH_NOT_FOUND
                       ? "O arquivo não foi encontrado."
                       : "O Windows não achou um programa para abrir o arquivo.");
}

}  // namespace

Status abrirArquivo(const std::string& caminho) { return abrirCom(caminho, nullptr); }

Status abrirTexto(const std::string& caminho) {
  Status s = abrirCom(caminho, nullptr);
  if (s) return s;
  // Under Wine, ".log" has no handler and the shell runs the file as a program instead: its
  // loader opens it without write sharing, which the program's own log writer holds, and fails
  // with a sharing violation. Every Windows and Wine has the text files' class (Notepad).
  logf("aviso: %v; abrindo como texto", s.erro());
  return abrirCom(caminho, L"txtfile");
}

void encerrarIcone() {
  if (HWND h = janelaBandeja()) PostMessageW(h, WM_CLOSE, 0, 0);
}

}  // namespace tocaviso
