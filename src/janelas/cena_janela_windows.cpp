// The scene window on Win32: a borderless, topmost layered window whose every pixel comes from the
// laid-out scene, repainted every 40 ms. Input goes to ControleCena; this file only presents.
#include <windows.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <tuple>

#include "configuracao/config.hpp"
#include "diagnostico/log.hpp"
#include "janelas/cena_janela.hpp"
#include "janelas/cena_janela_windows.hpp"
#include "janelas/telas.hpp"
#include "janelas/win.hpp"
#include "janelas/win_windows.hpp"
#include "sistema/memoria_windows.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"
#include "visual/texto.hpp"

namespace tocaviso {
namespace {

constexpr wchar_t kClasse[] = L"TocavisoJanela";
constexpr UINT_PTR kRelogio = 1;
constexpr UINT kIntervaloMs = 40;  // 25 frames a second

std::string areaDeTransferencia(HWND janela) {
  // Another program may hold the clipboard: the paste then adds nothing.
  AreaTransferencia area(janela);
  if (!area.aberta()) return {};
  TravaGlobal trava(GetClipboardData(CF_UNICODETEXT));
  if (!trava.dados()) return {};
  return primeiraLinha(static_cast<const char16_t*>(trava.dados()),
                       trava.tamanho() / sizeof(char16_t));
}

Tecla teclaDe(WPARAM vk) {
  switch (vk) {
    case VK_TAB:
      return GetKeyState(VK_SHIFT) < 0 ? Tecla::TabAnterior : Tecla::Tab;
    case VK_LEFT:
      return Tecla::Esquerda;
    case VK_RIGHT:
      return Tecla::Direita;
    case VK_HOME:
      return Tecla::Inicio;
    case VK_END:
      return Tecla::Fim;
    case VK_DELETE:
      return Tecla::Apagar;
    case VK_RETURN:
      return Tecla::Enter;
    case VK_ESCAPE:
      return Tecla::Escape;
    case VK_F1:
      return Tecla::F1;
    default:
      return Tecla::Outra;
  }
}

// One shown scene: its layout, its input state, its window and the DIB the frames go through.
// The window procedure forwards every message to the object that made the window.
class JanelaCena {
 public:
  JanelaCena(const visual::Cena& cena, const visual::MapaTexto& valores, double escala,
             const Retangulo& area)
      : desenho_(desenhoQueCabe(cena, escala, area.altura())),
        controle_(desenho_, valores, [this] { (void)janela_.fechar(); }) {
    std::tie(w_, h_) = desenho_.tamanho();
    std::tie(x_, y_) = centrar(area, w_, h_);
  }
  JanelaCena(const JanelaCena&) = delete;
  JanelaCena& operator=(const JanelaCena&) = delete;
  ~JanelaCena() {
    // Left standing by a failed first frame or a quit request: destroyed without this object.
    if (janela_) SetWindowLongPtrW(janela_.get(), GWLP_USERDATA, 0);
  }

  HWND janela() const { return janela_.get(); }
  bool comCampos() const { return !desenho_.cena().campos.empty(); }

  // Makes the window and its DIB; false (logged) when either cannot be made.
  bool criar(HINSTANCE instancia) {
    janela_ = JanelaPropria(CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOPMOST,
                                            kClasse, L"Tocaviso", WS_POPUP, x_, y_, w_, h_, nullptr,
                                            nullptr, instancia, this));
    if (!janela_) {
      logf("ERRO: não foi possível abrir a janela da cena: %s", motivoDaJanela(GetLastError()));
      return false;
    }
    if (DcTela tela(nullptr); tela) dc_ = DcMemoria(CreateCompatibleDC(tela.get()));
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w_;
    info.bmiHeader.biHeight = -h_;  // rows top-down, as the frame has them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dib_ = ObjetoGdi(dc_ ? CreateDIBSection(dc_.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                         : nullptr);
    if (!dib_ || !bits) {
      logf("ERRO: não foi possível preparar o quadro da cena (%dx%d): %s", w_, h_,
           sistema::mensagemDoSistema(GetLastError()));
      return false;
    }
    pixels_ = static_cast<uint8_t*>(bits);
    selecao_.emplace(dc_.get(), dib_.get());
    return true;
  }

  // Shows the window and serves the calling thread's messages until it closes: every window of
  // the thread, so a scene shown on the tray's thread keeps the tray answering. The chosen id, or
  // nullopt when the first frame was refused.
  std::optional<std::string> mostrar() {
    inicio_ = std::chrono::steady_clock::now();
    if (!pintar(true)) {
      logf("ERRO: a janela da cena recusou o primeiro quadro: %s",
           sistema::mensagemDoSistema(GetLastError()));
      return std::nullopt;
    }
    ShowWindow(janela_.get(), SW_SHOW);
    tomarOTeclado();
    SetTimer(janela_.get(), kRelogio, kIntervaloMs, nullptr);
    controle_.comecarLaco();
    MSG msg;
    while (!terminou_) {
      const Proxima r = proximaMensagem(msg);
      if (r == Proxima::Sair) {
        // The thread's own loop was asked to end (the tray closing under this scene): the
        // scene ends too, and the request is left for that loop.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (r == Proxima::Falhou) break;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return controle_.resultado().empty() ? std::string("fechar") : controle_.resultado();
  }

  const visual::MapaTexto& valores() const { return controle_.valores(); }

 private:
  // A scene asked for from the tray's menu runs on a thread of its own, while the foreground
  // (the user's click on the menu) is the tray's thread: Windows would refuse this window the
  // foreground and the keys would go on to the tray. Sharing the tray thread's input state for
  // the activation makes it the foreground and the focus at once. Only threads of this process:
  // another program's hung thread would hang this one.
  void tomarOTeclado() {
    const HWND frente = GetForegroundWindow();
    DWORD processo = 0;
    const DWORD outra = frente ? GetWindowThreadProcessId(frente, &processo) : 0;
    const DWORD esta = GetCurrentThreadId();
    const bool ligadas = outra != 0 && outra != esta && processo == GetCurrentProcessId() &&
                         AttachThreadInput(esta, outra, TRUE);
    SetForegroundWindow(janela_.get());
    SetFocus(janela_.get());
    if (ligadas) AttachThreadInput(esta, outra, FALSE);
  }

 public:
  static LRESULT CALLBACK procedimento(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
      auto* criacao = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(criacao->lpCreateParams));
    }
    auto* dona = reinterpret_cast<JanelaCena*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!dona) return DefWindowProcW(hwnd, msg, wParam, lParam);
    return dona->tratar(hwnd, msg, wParam, lParam);
  }

 private:
  bool pintar(bool primeiro) {
    const double t =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio_).count();
    // After the first frame the DIB holds the frame before: only what this frame changed is
    // copied.
    const visual::Imagem& quadro = desenho_.quadro(controle_.estado(t));
    if (primeiro)
      copiarQuadro(quadro, pixels_, w_, h_);
    else
      copiarQuadro(quadro, pixels_, w_, h_, desenho_.alterados());
    // The colours are premultiplied already, as AC_SRC_ALPHA wants.
    BLENDFUNCTION mistura{AC_SRC_OVER, 0, opacidadeEntrada(t), AC_SRC_ALPHA};
    POINT destino{x_, y_}, origem{0, 0};
    SIZE tamanho{w_, h_};
    // Only the first frame places the window: later ones leave it where the user dragged it.
    return UpdateLayeredWindow(janela_.get(), nullptr, primeiro ? &destino : nullptr, &tamanho,
                               dc_.get(), &origem, 0, &mistura, ULW_ALPHA) != FALSE;
  }

  LRESULT tratar(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ControleCena& c = controle_;
    switch (msg) {
      case WM_DESTROY:
        KillTimer(hwnd, kRelogio);
        if (c.aoDestruir()) terminou_ = true;
        return 0;
      case WM_CLOSE:
        c.fechar();
        return 0;
      case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
          if (auto cursor = c.cursor()) {
            SetCursor(LoadCursorW(nullptr, *cursor == Cursor::Texto ? IDC_IBEAM : IDC_HAND));
            return TRUE;
          }
        }
        break;
      case WM_NCHITTEST: {
        RECT r{};
        GetWindowRect(hwnd, &r);
        auto [x, y] = coordenadas(lParam);
        switch (c.acerto(x - r.left, y - r.top)) {
          case Acerto::Cliente:
            return HTCLIENT;
          case Acerto::Legenda:
            return HTCAPTION;  // the card drags the window
          case Acerto::Nada:
            return HTNOWHERE;
        }
        return HTNOWHERE;
      }
      case WM_KEYDOWN:
        c.tecla(teclaDe(wParam));
        return 0;
      case WM_CHAR:
        c.caractere(static_cast<uint16_t>(wParam), [hwnd] { return areaDeTransferencia(hwnd); });
        return 0;
      case WM_TIMER:
        (void)pintar(false);  // a refused frame is tried again at the next tick
        if (++tiques_ == 3 && GetForegroundWindow() == hwnd && GetFocus() == hwnd) {
          // Under Wine, a scene that follows one closed by a click is active but gets no keys:
          // the X input focus, asked for with the time of that click, is refused as older than
          // the closed window's. Asked again once the window is up, it takes.
          SetFocus(nullptr);
          SetFocus(hwnd);
        }
        return 0;
      case WM_MOUSEMOVE: {
        auto [x, y] = coordenadas(lParam);
        c.moverMouse(x, y);
        if (c.pedirRastreio()) {
          TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd, 0};
          TrackMouseEvent(&t);
        }
        return 0;
      }
      case WM_LBUTTONDOWN: {
        auto [x, y] = coordenadas(lParam);
        c.apertar(x, y);
        SetFocus(hwnd);
        SetCapture(hwnd);
        return 0;
      }
      case WM_LBUTTONUP: {
        ReleaseCapture();
        auto [x, y] = coordenadas(lParam);
        c.soltar(x, y);
        return 0;
      }
      case WM_MOUSELEAVE:
        c.sairMouse();
        return 0;
      default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }

  visual::Desenho desenho_;
  ControleCena controle_;
  int w_ = 0, h_ = 0, x_ = 0, y_ = 0;
  std::chrono::steady_clock::time_point inicio_;
  bool terminou_ = false;  // the window was destroyed while its loop ran
  int tiques_ = 0;
  DcMemoria dc_;
  ObjetoGdi dib_;
  uint8_t* pixels_ = nullptr;
  std::optional<Selecao> selecao_;  // the DIB in the memory DC, until the DIB goes
  JanelaPropria janela_;            // destroyed first, while the rest still stands
};

// The process's scene windows: one at a time, the lock held for the whole life of the window, so
// a second flow waits until the first scene has closed.
class Palco {
 public:
  std::optional<std::string> mostrar(visual::MapaTexto& valores, const visual::Cena& cena) {
    std::lock_guard<std::mutex> trava(trava_);
    SetProcessDPIAware();
    double escala = 1;
    if (DcTela tela(nullptr); tela) escala = escalaDoDpi(GetDeviceCaps(tela.get(), LOGPIXELSY));
    // The work area of the monitor the pointer is on: the one with the tray icon just clicked, or
    // the one the user is looking at.
    std::optional<Retangulo> lida;
    POINT ponteiro{};
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetCursorPos(&ponteiro) &&
        GetMonitorInfoW(MonitorFromPoint(ponteiro, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
      const RECT& r = monitor.rcWork;
      lida = Retangulo{r.left, r.top, r.right, r.bottom};
    } else if (RECT r{}; SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0)) {
      lida = Retangulo{r.left, r.top, r.right, r.bottom};
    }
    const Retangulo area =
        areaUtil(lida, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));

    const HINSTANCE instancia = GetModuleHandleW(nullptr);
    registrarClasse(instancia);
    std::optional<std::string> id = mostrarJanela(valores, cena, escala, area, instancia);
    // The window, its frames and its layout are gone; what drawing keeps for the next frames goes
    // too (a resident program shows a scene now and then), and the heap's pages they took go back
    // to the system. The next scene makes it all again in a few milliseconds.
    visual::liberarCaches();
    sistema::devolverMemoriaLivre();
    return id;
  }

  std::optional<CenaAberta> aberta() {
    std::lock_guard<std::mutex> t(muAberta_);
    return aberta_;
  }

 private:
  std::optional<std::string> mostrarJanela(visual::MapaTexto& valores, const visual::Cena& cena,
                                           double escala, const Retangulo& area,
                                           HINSTANCE instancia) {
    JanelaCena janela(cena, valores, escala, area);
    if (!janela.criar(instancia)) return std::nullopt;
    {
      std::lock_guard<std::mutex> t(muAberta_);
      aberta_ = CenaAberta{janela.janela(), janela.comCampos()};
    }
    std::optional<std::string> id = janela.mostrar();
    {
      std::lock_guard<std::mutex> t(muAberta_);
      aberta_.reset();
    }
    if (id) valores = janela.valores();
    return id;
  }

  void registrarClasse(HINSTANCE instancia) {
    if (classe_) return;
    WNDCLASSEXW classe{};
    classe.cbSize = sizeof classe;
    classe.lpfnWndProc = JanelaCena::procedimento;
    classe.hInstance = instancia;
    classe.hIcon = classe.hIconSm = iconeDoExe();
    classe.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    classe.lpszClassName = kClasse;
    classe_ = RegisterClassExW(&classe) != 0;
  }

  std::mutex trava_;
  bool classe_ = false;  // under the lock
  std::mutex muAberta_;  // the tray asks from its own thread while a scene runs on another
  std::optional<CenaAberta> aberta_;
};

Palco& palco() {
  static Palco p;
  return p;
}

}  // namespace

std::optional<std::string> mostrarCena(visual::MapaTexto& valores, const visual::Cena& cena) {
  return palco().mostrar(valores, cena);
}

std::optional<CenaAberta> cenaAberta() { return palco().aberta(); }

void trazerParaFrente(HWND janela) {
  // Windows gives the foreground only to a process the user just used (the tray's menu); where it
  // refuses, the taskbar button flashes until the user looks.
  if (SetForegroundWindow(janela)) return;
  FLASHWINFO piscar{sizeof piscar, janela, FLASHW_ALL | FLASHW_TIMERNOFG, 0, 0};
  FlashWindowEx(&piscar);
}

AreaDeTrabalho areaDoWindows() {
  AreaDeTrabalho a;
  a.mostrarCena = mostrarCena;
  a.abrirArquivo = [](const std::string& caminho) {
    if (Status s = abrirArquivo(caminho); !s)
      logf("aviso: não consegui abrir %s: %v", caminho, s.erro());
  };
  a.perguntarConsole = [](Config& cfg) {
    return perguntarConfig(
        cfg,
        Terminal{[](std::string_view texto) { escreverConsole(false, texto); }, lerLinhaConsole});
  };
  return a;
}

}  // namespace tocaviso
