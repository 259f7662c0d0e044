// The tray: a hidden top-level window that owns the notification icon, its context menu, and the
// menu's actions, run on the tray's thread; the state is shown there too, told by a posted message.
#include "janelas/bandeja_windows.hpp"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/utf.hpp"
#include "cenas/prontas.hpp"
#include "configuracao/config.hpp"
#include "diagnostico/log.hpp"
#include "instancia/instancia.hpp"
#include "janelas/cena_janela_windows.hpp"
#include "janelas/estado_windows.hpp"
#include "janelas/relatorio.hpp"
#include "janelas/situacao.hpp"
#include "janelas/telas.hpp"
#include "janelas/win.hpp"
#include "janelas/win_windows.hpp"
#include "sistema/pastas.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

constexpr wchar_t kClasse[] = L"TocavisoBandeja";
// How often the tray looks at the state between changes (a device that stays away is told of after
// a while, with nothing changing in between).
constexpr UINT kTiqueMs = 5000;
constexpr UINT_PTR kTimerTique = 1;
// While the menu is open its modal loop waits for messages only: this timer looks at the quit
// event meanwhile, often enough that the end still comes within the usual half second.
constexpr UINT kVigiaMenuMs = 50;
constexpr UINT_PTR kTimerVigiaMenu = 2;
// How long a balloon stays up; Windows 10 and later use the accessibility setting instead.
constexpr UINT kTempoBalaoMs = 15000;

void copiarDica(NOTIFYICONDATAW& d, const std::string& dica) {
  const CampoDica campo = campoDaDica(dica);
  static_assert(sizeof d.szTip / sizeof d.szTip[0] == campo.size());
  std::copy(campo.begin(), campo.end(), d.szTip);
}

// A text into a fixed field of the record, cut to fit with its terminator, the rest zeroed.
template <size_t N>
void copiarCampo(wchar_t (&campo)[N], const std::string& texto) {
  const std::u16string u = paraUtf16(texto);
  std::fill(std::begin(campo), std::end(campo), L'\0');
  std::copy_n(u.begin(), std::min(u.size(), N - 1), campo);
}

}  // namespace

Bandeja::Bandeja(std::function<std::vector<ItemMenu>()> menu, ChamadaShell shell)
    : menu_(std::move(menu)), shell_(std::move(shell)) {}

void Bandeja::adicionarIcone() {
  // NIM_SETVERSION is never sent: the callback's lParam is then the mouse message itself.
  emDia_ = shell_(NIM_ADD, &dados_);
  if (!emDia_) log("aviso: o ícone não entrou na área de notificação");
  presente_ = true;
}

void Bandeja::mostrarMenu(HWND janela) {
  const std::vector<ItemMenu> itens = menu_();
  MenuProprio menu(CreatePopupMenu());
  if (!menu) return;
  for (size_t i = 0; i < itens.size(); ++i) {
    const ItemMenu& item = itens[i];
    UINT flags = MF_STRING;
    switch (estiloDe(item)) {
      case EstiloItem::Separador:
        AppendMenuW(menu.valor(), MF_SEPARATOR, 0, nullptr);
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
    AppendMenuW(menu.valor(), flags, i + 1, texto.c_str());
  }
  POINT p{};
  GetCursorPos(&p);
  // Windows documents this for a notification icon's menu: its owner must be the foreground
  // window, or the menu does not close when the user clicks elsewhere. Keys then reach the menu's
  // loop, which runs on this thread: Windows hands the keyboard to the foreground window's thread.
  // Wine needs more: a key goes to the process whose window holds the X input focus, and the
  // foreground given to this hidden window moves no X focus. Before any scene no window holds it,
  // and keys go to the window under the pointer, the menu's; once a scene has had it and closed,
  // the focus is on the taskbar (explorer.exe's) and the menu saw no key: Down, Return and Esc did
  // nothing in 7 of 8 tries. So under Wine only, the menu's own window is given the focus once it
  // is up (the timer below); Windows documents no such step, and the menu's window is not one to
  // be focused there.
  SetForegroundWindow(janela);
  const bool vigiando = SetTimer(janela, kTimerVigiaMenu, kVigiaMenuMs, nullptr) != 0;
  janelaDoMenu_ = nullptr;
  focoNoMenu_ = false;
  const auto escolha = static_cast<size_t>(
      TrackPopupMenu(menu.valor(), TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, janela, nullptr));
  if (vigiando) KillTimer(janela, kTimerVigiaMenu);
  // Documented too: a message after the menu, so that the next click on the icon opens it again
  // at once instead of closing it.
  PostMessageW(janela, WM_NULL, 0, 0);
  (void)menu.fechar();
  // The program is ending: nothing chosen runs.
  if (atenderAvisoDeSair()) return;
  // On this thread: a scene it shows serves the tray's messages while open, and takes the keyboard
  // at once, this thread having just had the user's click.
  if (const std::function<void()>* acao = acaoEscolhida(itens, escolha)) (*acao)();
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
    case kMensagemPedido: {
      std::vector<std::function<void()>> fila;
      {
        std::lock_guard<std::mutex> t(mu_);
        fila.swap(pedidos_);
      }
      for (const auto& pedido : fila) pedido();
      return 0;
    }
    case kMensagemMudanca:
      // Taken before the state is read: a change from now on posts again.
      mudancaPendente_.store(false);
      if (aoMudar_) aoMudar_();
      return 0;
    case kMensagemIcone: {
      const UINT mouse = LOWORD(lParam);
      if ((mouse == WM_LBUTTONUP || mouse == WM_RBUTTONUP) && menu_) mostrarMenu(hwnd);
      if (mouse == NIN_BALLOONUSERCLICK && aoPedirSituacao_) aoPedirSituacao_();
      return 0;
    }
    case WM_ENTERIDLE:
      // The menu's window, once it is up (Windows sends this with the menu's loop idle).
      if (wParam == MSGF_MENU && lParam && !janelaDoMenu_)
        janelaDoMenu_ = reinterpret_cast<HWND>(lParam);
      return 0;
    case WM_TIMER:
      if (wParam == kTimerTique && aoMudar_) aoMudar_();
      // Dispatched by the menu's own loop: the menu ends, and with it TrackPopupMenu.
      if (wParam == kTimerVigiaMenu && atenderAvisoDeSair()) EndMenu();
      // Wine only (see mostrarMenu): the X input focus for the menu's window, asked for from a
      // message of the menu's own loop. The focus is let go first: asked for the window that has
      // it already, SetFocus tells X nothing.
      // Asked again whenever the shell has taken it back meanwhile (explorer.exe's taskbar may
      // take it a moment after the window that held it went, more than a second later on a
      // loaded machine): while the menu is open no other window of ours wants the keys.
      if (wParam == kTimerVigiaMenu && janelaDoMenu_ && rodaNoWine()) {
        const bool retomar = focoNoMenu_ && focoFoiParaOShell();
        if (retomar) SetForegroundWindow(hwnd);
        if (!focoNoMenu_ || retomar) {
          focoNoMenu_ = true;
          SetFocus(nullptr);
          SetFocus(janelaDoMenu_);
        }
      }
      return 0;
    default:
      break;
  }
  if (msg != 0 && msg == barraCriada_) {
    adicionarIcone();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

bool Bandeja::rodar(const std::string& dica) {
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
  JanelaPropria janela(
      CreateWindowExW(0, kClasse, L"Tocaviso", 0, 0, 0, 0, 0, nullptr, nullptr, instancia, this));
  if (!janela) {
    logf("ERRO: não foi possível criar a janela da bandeja: %s", motivoDaJanela(GetLastError()));
    return false;
  }
  dados_ = NOTIFYICONDATAW{};
  dados_.cbSize = sizeof dados_;
  dados_.hWnd = janela.valor();
  dados_.uID = 1;
  dados_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  dados_.uCallbackMessage = kMensagemIcone;
  dados_.hIcon = iconeDoExe();
  copiarDica(dados_, dica);
  adicionarIcone();
  estadoWindows().bandeja.store(janela.valor());
  if (aoMudar_) aoMudar_();  // the icon that fits the state from the start
  if (aoMudar_ && !SetTimer(janela.valor(), kTimerTique, kTiqueMs, nullptr))
    logf("aviso: a bandeja não terá o relógio de conferência: %s",
         sistema::mensagemDoSistema(GetLastError()));
  laco();
  estadoWindows().bandeja.store(nullptr);
  (void)shell_(NIM_DELETE, &dados_);
  presente_ = false;
  // WM_CLOSE destroyed the window already; only a failed message loop leaves it to us.
  if (!IsWindow(janela.valor())) (void)janela.soltar();
  return true;
}

void Bandeja::avisarMudanca() {
  const HWND janela = janelaBandeja();
  if (!janela || mudancaPendente_.exchange(true)) return;
  if (!PostMessageW(janela, kMensagemMudanca, 0, 0)) mudancaPendente_.store(false);
}

bool Bandeja::executar(std::function<void()> pedido) {
  const HWND janela = janelaBandeja();
  if (!janela) return false;
  {
    std::lock_guard<std::mutex> t(mu_);
    pedidos_.push_back(std::move(pedido));
  }
  return PostMessageW(janela, kMensagemPedido, 0, 0) != FALSE;
}

void Bandeja::mostrar(const std::string& dica, bool atencao, const std::optional<Balao>& balao) {
  if (!presente_) return;
  // Every change and every tick come here, nearly always with nothing new; telling the shell
  // anyway is a synchronous call into its process, which redraws the icon (Explorer; under Wine
  // its explorer.exe).
  const CampoDica campo = campoDaDica(dica);
  const HICON icone = atencao ? iconeDeAtencao() : iconeDoExe();
  if (emDia_ && !balao && icone == dados_.hIcon &&
      std::equal(campo.begin(), campo.end(), dados_.szTip))
    return;
  copiarDica(dados_, dica);
  dados_.hIcon = icone;
  if (balao) {
    // The balloon goes with this one modification only: a later NIM_MODIFY without NIF_INFO
    // leaves it alone. Without a text the shell takes down the one that is up.
    const bool novo = balao->acao == Balao::Acao::Mostrar;
    dados_.uFlags |= NIF_INFO;
    copiarCampo(dados_.szInfo, novo ? balao->texto : std::string());
    copiarCampo(dados_.szInfoTitle, novo ? std::string("Tocaviso") : std::string());
    dados_.dwInfoFlags = novo ? NIIF_WARNING : NIIF_NONE;
    dados_.uTimeout = kTempoBalaoMs;
  }
  emDia_ = shell_(NIM_MODIFY, &dados_);
  if (!emDia_ && balao && balao->acao == Balao::Acao::Mostrar)
    logf("aviso: o balão da bandeja não apareceu: %s", balao->texto);
  dados_.uFlags &= ~static_cast<UINT>(NIF_INFO);
}

namespace {

// The scenes the menu asks for, shown on the tray's thread one at a time: while one is open (from
// the menu or from another flow), asking again brings it to the front, and asking for another
// scene replaces it where closing it loses nothing typed.
class PedidosDeCena {
 public:
  enum class Pedido {
    Situacao,
    Ligacoes,
    Ajuda,
    Configurar,
    Remover,
    Pronto,
    Teste,
    Aviso,
    Relatorio
  };

  // The menu's action; it keeps the requests alive as long as the menu does.
  static std::function<void()> acao(const std::shared_ptr<PedidosDeCena>& pedidos, Pedido pedido,
                                    std::function<void()> fluxo) {
    return [pedidos, pedido, fluxo = std::move(fluxo)] { pedidos->pedir(pedido, fluxo); };
  }

  // A scene is open, or a flow runs between two: a request now would close or drop it.
  bool ocupado() const { return emCurso_.has_value() || cenaAberta().has_value(); }

 private:
  void pedir(Pedido pedido, const std::function<void()>& fluxo) {
    if (const std::optional<CenaAberta> aberta = cenaAberta()) {
      if (aberta->comCampos || emCurso_ == pedido) {
        trazerParaFrente(aberta->janela);
        return;
      }
      // Closed as by its close button, which answers without acting.
      PostMessageW(aberta->janela, WM_CLOSE, 0, 0);
      if (emCurso_) {
        // The open scene is this thread's own, further down the stack: the request runs once
        // that flow has returned.
        depois_ = [this, pedido, fluxo] { pedir(pedido, fluxo); };
        return;
      }
    } else if (emCurso_) {
      return;  // a flow of the menu between two scenes, or a removal running
    }
    emCurso_ = pedido;
    fluxo();
    emCurso_.reset();
    while (depois_) std::exchange(depois_, nullptr)();
  }

  std::optional<Pedido> emCurso_;  // the tray's own flow running now (tray thread only)
  std::function<void()> depois_;
};

}  // namespace

void rodarBandeja(App& app, const AreaDeTrabalho& area, const FonteLigacoes& ligacoes,
                  std::optional<OrigemDoTenant> pronto, const Ferramentas& ferramentas) {
  const std::string exe = sistema::caminhoExecutavel().value_or("");
  vigiarAvisoDeSair();

  using Pedido = PedidosDeCena::Pedido;
  auto pedidos = std::make_shared<PedidosDeCena>();
  AcoesMenu acoes;
  acoes.mostrarSituacao = PedidosDeCena::acao(
      pedidos, Pedido::Situacao,
      [area, &app, ligacoes, ferramentas] { mostrarSituacao(area, app, ligacoes, ferramentas); });
  acoes.mostrarLigacoes = PedidosDeCena::acao(
      pedidos, Pedido::Ligacoes, [area, ligacoes] { mostrarLigacoes(area, ligacoes); });
  acoes.mostrarAjuda = PedidosDeCena::acao(pedidos, Pedido::Ajuda, [area] { mostrarAjuda(area); });
  acoes.configurar = PedidosDeCena::acao(pedidos, Pedido::Configurar,
                                         [area, &app] { (void)configurar(area, app); });
  if (ferramentas.enviarTeste)
    acoes.enviarTeste = PedidosDeCena::acao(pedidos, Pedido::Teste, [area, &app, ferramentas] {
      mostrarAvisoDeTeste(area, app, ferramentas);
    });
  acoes.abrirRegistro = [area] {
    if (Status s = abrirTexto(caminhoLog()); !s) {
      logf("aviso: não consegui abrir o registro: %v", s.erro());
      avisarFalha(area, "Não consegui abrir o registro", s.erro());
    }
  };
  // Nothing to wait for and nothing typed: it runs at once, the notice as one of the menu's scenes.
  acoes.copiarRelatorio = PedidosDeCena::acao(pedidos, Pedido::Relatorio, [area, &app, ligacoes] {
    log("relatório para o suporte pedido no menu");
    entregarRelatorio(area, montarRelatorio(dadosDoRelatorio(app, ligacoes)), caminhoRelatorio(),
                      sistema::gravarSubstituindo);
  });
  acoes.reiniciar = [exe, area] {
    if (auto r = relancar(exe, {}); !r) {
      logf("aviso: não consegui reiniciar: %v", r.erro());
      avisarFalha(area, "Não consegui reiniciar o Tocaviso", r.erro());
      return;
    }
    encerrarIcone();
  };
  acoes.remover = PedidosDeCena::acao(pedidos, Pedido::Remover, [area, ligacoes] {
    if (removerComConfirmacao(area, [ligacoes] {
          // Before the files go: a write of the list after it would leave ligacoes.json behind.
          if (ligacoes.pararDeGravar) ligacoes.pararDeGravar();
          remover();
        }))
      encerrarIcone();
  });
  acoes.escolherPorta = [&app](const std::string& porta) {
    if (auto r = app.trocarConfig([&porta](Config& c) { c.porta = porta; }); !r)
      logf("aviso: não foi possível gravar %s: %v", caminhoConfig(), r.erro());
  };
  // Shared with the App's change hook, which the monitor may be running when the tray ends. A
  // request from another thread for one of the menu's scenes goes through bandeja->executar, so it
  // runs where the menu's do.
  auto bandeja =
      std::make_shared<Bandeja>([&app, acoes] { return montarMenu(opcoesDePorta(app), acoes); });
  // The state is read and shown on this thread alone, at every change the App posts and every
  // tick of the tray's timer: the tooltip, the icon, the balloons (from the changes into trouble
  // only, and one taken down once it is no longer so) and the open scene that follows the state.
  // The tray's own hook holds it by address: it runs only while the tray does.
  // The calls without a number that tell the line's caller ID is off get a notice too, once, shown
  // as one of the menu's scenes when none is open (after the one that is).
  auto avisarSemIdentificacao = [pedidos, area] {
    aCadaIntervalo(kPassoPronto, [pedidos, area] {
      if (pedidos->ocupado()) return false;
      PedidosDeCena::acao(pedidos, Pedido::Aviso,
                          [area] { (void)avisar(area, "", cenas::kSemIdentificacao); })();
      return true;
    });
  };
  bandeja->definirAoMudar([&app, b = bandeja.get(), baloes = Baloes(), avisarSemIdentificacao,
                           semIdentificacao = false]() mutable {
    const EstadoApp e = app.estado();
    const std::optional<Balao> balao = baloes.observar(e, std::chrono::steady_clock::now());
    if (balao && balao->acao == Balao::Acao::Mostrar) log("aviso na bandeja: " + balao->texto);
    b->mostrar(textoDaDica(e), atencaoDe(e) != Atencao::Nenhuma, balao);
    if (e.semIdentificacao && !semIdentificacao) avisarSemIdentificacao();
    semIdentificacao = e.semIdentificacao;
    seguirCenaAberta();
  });
  bandeja->definirAoPedirSituacao(acoes.mostrarSituacao);
  // Opened again from the Start menu or a shortcut: the other copy asks this one to show itself.
  // Without a tray (no desktop in this session) the scene is tried where the request came, and
  // its failure is logged as any scene's.
  vigiarPedidoDeMostrar(
      [bandeja, mostrarSituacao = acoes.mostrarSituacao, area, &app, ligacoes, ferramentas] {
        if (!bandeja->executar(mostrarSituacao))
          tocaviso::mostrarSituacao(area, app, ligacoes, ferramentas);
      });
  // After an installation: the result of the device search once it had its chance, shown where
  // the menu's scenes are and as one of them (a scene already open goes first). No thread of its
  // own: under Wine a thread that ended keeps its 1 MiB until another one ends.
  if (pronto) {
    auto espera = std::make_shared<EsperaDaBusca>();
    aCadaIntervalo(kPassoPronto, [pedidos, espera, area, &app, origem = *pronto] {
      if (!espera->acabou(app) || pedidos->ocupado()) return false;
      PedidosDeCena::acao(pedidos, Pedido::Pronto, [area, &app, origem] {
        mostrarPronto(area, descobertaAgora(app), sistemaDoPronto(app, origem));
      })();
      return true;
    });
  }
  // The list's age rule on this thread's timer, with or without a tray: a thread waiting an hour
  // for it would keep 1 MiB under Wine all that time.
  if (ligacoes.conferirIdade)
    aCadaIntervalo(ligacoes.intervaloIdade, [conferir = ligacoes.conferirIdade, bandeja] {
      if (conferir()) bandeja->avisarMudanca();  // the open list loses the entries too
      return false;
    });
  // From any thread (the monitor, an alert's worker): only a message posted to the tray, and only
  // when something shown can change: the tray's own things, or a scene that follows the state
  // (one opening meanwhile looks at the state itself once it is up). At each call of a burst
  // the tray's thread would otherwise wake for nothing.
  app.definirAoMudar([bandeja](MudancaDoEstado m) {
    if (m == MudancaDoEstado::Bandeja || cenaQueSegueAberta()) bandeja->avisarMudanca();
  });
  if (!bandeja->rodar(textoDaDica(app.estado()))) {
    // The monitor loop and the alerts go on without a tray; the quit signal still ends the
    // process, and this thread's loop still serves the show request and the Pronto scene.
    esperarSemBandeja();
  }
  app.definirAoMudar(nullptr);
}

}  // namespace tocaviso
