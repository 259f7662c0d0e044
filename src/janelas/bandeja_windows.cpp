// The tray: a hidden top-level window that owns the notification icon, its context menu, and the
// menu's actions, each on a thread of its own.
#include "janelas/bandeja_windows.hpp"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <memory>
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
#include "sistema/pastas.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

constexpr wchar_t kClasse[] = L"TocavisoBandeja";

void copiarDica(NOTIFYICONDATAW& d, const std::string& dica) {
  const CampoDica campo = textoDica(dica);
  static_assert(sizeof d.szTip / sizeof d.szTip[0] == campo.size());
  std::copy(campo.begin(), campo.end(), d.szTip);
}

}  // namespace

Bandeja::Bandeja(std::function<std::vector<ItemMenu>()> menu, ChamadaShell shell)
    : menu_(std::move(menu)), shell_(std::move(shell)) {}

void Bandeja::adicionarIcone() {
  std::lock_guard<std::mutex> t(mu_);
  // NIM_SETVERSION is never sent: the callback's lParam is then the mouse message itself.
  if (!shell_(NIM_ADD, &dados_)) log("aviso: o ícone não entrou na área de notificação");
  presente_ = true;
}

void Bandeja::mostrarMenu() {
  const std::vector<ItemMenu> itens = menu_();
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
  const HWND janela = janela_.get();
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

LRESULT CALLBACK Bandeja::procedimento(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* criacao = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(criacao->lpCreateParams));
  }
  auto* dona = reinterpret_cast<Bandeja*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!dona) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return dona->tratar(hwnd, msg, wParam, lParam);
}

LRESULT Bandeja::tratar(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case kMensagemIcone: {
      const UINT mouse = LOWORD(lParam);
      if ((mouse == WM_LBUTTONUP || mouse == WM_RBUTTONUP) && menu_) mostrarMenu();
      return 0;
    }
    default:
      break;
  }
  if (msg != 0 && msg == barraCriada_) {
    adicionarIcone();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Bandeja::rodar(const std::string& dica) {
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  barraCriada_ = RegisterWindowMessageW(L"TaskbarCreated");
  WNDCLASSEXW classe{};
  classe.cbSize = sizeof classe;
  classe.lpfnWndProc = procedimento;
  classe.hInstance = instancia;
  classe.lpszClassName = kClasse;
  RegisterClassExW(&classe);  // a second tray in the same process finds it registered

  // A top-level window that is never shown, not a message-only one: only top-level windows
  // receive the shell's "TaskbarCreated" broadcast.
  janela_ = JanelaPropria(
      CreateWindowExW(0, kClasse, L"Tocaviso", 0, 0, 0, 0, 0, nullptr, nullptr, instancia, this));
  if (!janela_) {
    // The monitor loop and the alerts go on without a tray; the quit signal still ends the process.
    logf("ERRO: não foi possível criar a janela da bandeja: %s", motivoDaJanela(GetLastError()));
    for (;;) Sleep(INFINITE);
  }
  definirJanelaBandeja(janela_.get());
  {
    std::lock_guard<std::mutex> t(mu_);
    dados_ = NOTIFYICONDATAW{};
    dados_.cbSize = sizeof dados_;
    dados_.hWnd = janela_.get();
    dados_.uID = 1;
    dados_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    dados_.uCallbackMessage = kMensagemIcone;
    dados_.hIcon = iconeDoExe();
    copiarDica(dados_, dica);
  }
  adicionarIcone();
  laco();
  {
    std::lock_guard<std::mutex> t(mu_);
    (void)shell_(NIM_DELETE, &dados_);
    presente_ = false;
  }
  definirJanelaBandeja(nullptr);
  // WM_CLOSE destroyed the window already; only a failed message loop leaves it to us.
  if (!IsWindow(janela_.get())) (void)janela_.soltar();
}

void Bandeja::atualizarDica(const std::string& dica) {
  std::lock_guard<std::mutex> t(mu_);
  if (!presente_) return;
  copiarDica(dados_, dica);
  (void)shell_(NIM_MODIFY, &dados_);
}

void rodarBandeja(App& app, const AreaDeTrabalho& area, const FonteLigacoes& ligacoes) {
  const std::string exe = sistema::caminhoExecutavel().value_or("");
  esperarAvisoDeSair(encerrarIcone);

  AcoesMenu acoes;
  acoes.mostrarSituacao = [area, &app, ligacoes] { mostrarSituacao(area, app, ligacoes); };
  acoes.mostrarLigacoes = [area, ligacoes] { mostrarLigacoes(area, ligacoes); };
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
  acoes.remover = [area, ligacoes] {
    // Before the files go: a write of the list after it would leave ligacoes.json behind.
    if (ligacoes.pararDeGravar) ligacoes.pararDeGravar();
    remover();
    (void)avisar(area, "", "O Tocaviso foi removido deste computador.");
    encerrarIcone();
  };
  // Opened again from the Start menu or a shortcut: the other copy asks this one to show itself.
  esperarPedidoDeMostrar(acoes.mostrarSituacao);
  acoes.escolherPorta = [&app](const std::string& porta) {
    if (auto r = app.trocarConfig([&porta](Config& c) { c.porta = porta; }); !r)
      logf("aviso: não foi possível gravar %s: %v", caminhoConfig(), r.erro());
  };
  // Shared with the App's change hook, which the monitor may be running when the tray ends.
  auto bandeja =
      std::make_shared<Bandeja>([&app, acoes] { return montarMenu(opcoesDePorta(app), acoes); });
  app.definirAoMudar([&app, bandeja] { bandeja->atualizarDica(textoDaDica(app.estado())); });
  bandeja->rodar(textoDaDica(app.estado()));
  app.definirAoMudar(nullptr);
}

}  // namespace tocaviso
