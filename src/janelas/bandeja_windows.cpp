// The tray: a hidden top-level window that owns the notification icon, its context menu, and the
// menu's actions, each on a thread of its own.
#include "janelas/bandeja_windows.hpp"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>

#include "base/utf.hpp"
#include "configuracao/config.hpp"
#include "diagnostico/log.hpp"
#include "instancia/instancia.hpp"
#include "janelas/telas.hpp"
#include "janelas/win.hpp"
#include "janelas/win_windows.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

constexpr wchar_t kClasse[] = L"TocavisoBandeja";

// The one notification record. The tray thread adds and deletes the icon; tooltip refreshes come
// from whichever thread changed the device status (the monitor, a menu action), so every use of
// the record and of the shell call is serialised here.
struct Icone {
  std::mutex mu;
  NOTIFYICONDATAW dados{};
  ChamadaShell shell;
  bool presente = false;  // between the add and the delete
};

Icone& icone() {
  static Icone i;
  return i;
}

// Set before the window exists and read only by the tray thread.
std::function<std::vector<ItemMenu>()>& funcaoMenu() {
  static std::function<std::vector<ItemMenu>()> f;
  return f;
}

// "TaskbarCreated", broadcast by a shell that (re)starts: after a crash or restart of the shell
// the icon is gone until it is added again.
UINT& mensagemBarraCriada() {
  static UINT m = 0;
  return m;
}

void copiarDica(NOTIFYICONDATAW& d, const std::string& dica) {
  const CampoDica campo = textoDica(dica);
  static_assert(sizeof d.szTip / sizeof d.szTip[0] == campo.size());
  std::copy(campo.begin(), campo.end(), d.szTip);
}

void adicionarIcone() {
  Icone& i = icone();
  std::lock_guard<std::mutex> t(i.mu);
  // NIM_SETVERSION is never sent: the callback's lParam is then the mouse message itself.
  if (!i.shell(NIM_ADD, &i.dados)) log("aviso: o ícone não entrou na área de notificação");
  i.presente = true;
}

void mostrarMenu(HWND janela) {
  const std::vector<ItemMenu> itens = funcaoMenu()();
  MenuProprio menu(CreatePopupMenu());
  if (!menu) return;
  for (size_t i = 0; i < itens.size(); ++i) {
    const ItemMenu& item = itens[i];
    UINT flags = MF_STRING;
    switch (estiloDe(item)) {
      case EstiloItem::Separador:
        AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr);
        continue;
      case EstiloItem::Apagado:
        flags = MF_GRAYED;
        break;
      case EstiloItem::Marcado:
        flags = MF_CHECKED;
        break;
      case EstiloItem::Normal:
        break;
    }
    const std::wstring texto = largo(item.texto);
    AppendMenuW(menu.get(), flags, i + 1, texto.c_str());
  }
  POINT p{};
  GetCursorPos(&p);
  // Without the foreground the menu would not close when the user clicks elsewhere.
  SetForegroundWindow(janela);
  const auto escolha = static_cast<size_t>(
      TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, janela, nullptr));
  // A message after the menu lets the next click on the icon open it again at once.
  PostMessageW(janela, WM_NULL, 0, 0);
  (void)menu.fechar();
  if (const std::function<void()>* acao = acaoEscolhida(itens, escolha))
    std::thread(*acao).detach();
}

LRESULT CALLBACK bandejaProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case kMensagemIcone: {
      const UINT rato = LOWORD(lParam);
      if ((rato == WM_LBUTTONUP || rato == WM_RBUTTONUP) && funcaoMenu()) mostrarMenu(hwnd);
      return 0;
    }
    default:
      break;
  }
  if (msg != 0 && msg == mensagemBarraCriada()) {
    adicionarIcone();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void rodarIcone(const std::string& dica, std::function<std::vector<ItemMenu>()> menu,
                ChamadaShell shell) {
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  mensagemBarraCriada() = RegisterWindowMessageW(L"TaskbarCreated");
  WNDCLASSEXW classe{};
  classe.cbSize = sizeof classe;
  classe.lpfnWndProc = bandejaProc;
  classe.hInstance = instancia;
  classe.lpszClassName = kClasse;
  RegisterClassExW(&classe);  // a second tray in the same process finds it registered
  funcaoMenu() = std::move(menu);

  // A top-level window that is never shown, not a message-only one: only top-level windows
  // receive the shell's "TaskbarCreated" broadcast.
  JanelaPropria janela(CreateWindowExW(0, kClasse, L"Tocaviso", 0, 0, 0, 0, 0, nullptr, nullptr,
                                       instancia, nullptr));
  if (!janela) {
    // The monitor loop and the alerts go on without a tray; the quit signal still ends the process.
    logf("ERRO: não foi possível criar a janela da bandeja: %s", motivoDaJanela(GetLastError()));
    esperarSoOAvisoDeSair();
  }
  definirJanelaBandeja(janela.get());
  {
    Icone& i = icone();
    std::lock_guard<std::mutex> t(i.mu);
    i.shell = std::move(shell);
    i.dados = NOTIFYICONDATAW{};
    i.dados.cbSize = sizeof i.dados;
    i.dados.hWnd = janela.get();
    i.dados.uID = 1;
    i.dados.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    i.dados.uCallbackMessage = kMensagemIcone;
    i.dados.hIcon = iconeDoExe();
    copiarDica(i.dados, dica);
  }
  adicionarIcone();
  laco();
  {
    Icone& i = icone();
    std::lock_guard<std::mutex> t(i.mu);
    (void)i.shell(NIM_DELETE, &i.dados);
    i.presente = false;
  }
  // WM_CLOSE destroyed the window already; only a failed message loop leaves it to us.
  if (!IsWindow(janela.get())) (void)janela.soltar();
}

void atualizarDica(const std::string& dica) {
  if (!janelaBandeja()) return;
  Icone& i = icone();
  std::lock_guard<std::mutex> t(i.mu);
  if (!i.presente) return;
  copiarDica(i.dados, dica);
  (void)i.shell(NIM_MODIFY, &i.dados);
}

void rodarBandeja(App& app, const AreaDeTrabalho& area) {
  const std::string exe = sistema::caminhoExecutavel().value_or("");
  app.definirAoMudar([&app] { atualizarDica(textoDaDica(app.estado())); });
  vigiarAvisoDeSair();

  AcoesMenu acoes;
  acoes.mostrarSituacao = [area, &app] { mostrarSituacao(area, app); };
  acoes.mostrarAjuda = [area] { mostrarAjuda(area); };
  acoes.configurar = [area, &app] { (void)configurar(area, app); };
  acoes.abrirRegistro = [] { abrirArquivo(caminhoLog()); };
  acoes.reiniciar = [exe] {
    if (auto r = relancar(exe, {}); !r) {
      logf("aviso: não consegui reiniciar: %v", r.erro());
      return;
    }
    encerrarIcone();
  };
  acoes.remover = [area] {
    remover();
    (void)avisar(area, "", "O Tocaviso foi removido deste computador.");
    encerrarIcone();
  };
  acoes.escolherPorta = [&app](const std::string& porta) {
    if (auto r = app.trocarConfig([&porta](Config& c) { c.porta = porta; }); !r)
      logf("aviso: não foi possível gravar %s: %v", caminhoConfig(), r.erro());
  };
  rodarIcone(textoDaDica(app.estado()),
             [&app, acoes] { return montarMenu(app.opcoesDePorta(), acoes); });
}

}  // namespace tocaviso
