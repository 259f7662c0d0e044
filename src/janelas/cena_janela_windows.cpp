// The scene window on Win32: a borderless, topmost layered window whose every pixel comes from the
// laid-out scene, repainted every 40 ms. Input goes to ControleCena; this file only presents. What
// it keeps between scenes is EstadoWindows::cenas.
#include "janelas/cena_janela_windows.hpp"

#include <windows.h>

#include <shellscalingapi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <tuple>

#include "base/utf.hpp"
#include "configuracao/config.hpp"
#include "diagnostico/log.hpp"
#include "janelas/acessivel_windows.hpp"
#include "janelas/cena_controle.hpp"
#include "janelas/cena_disposicao.hpp"
#include "janelas/estado_windows.hpp"
#include "janelas/telas.hpp"
#include "janelas/win.hpp"
#include "janelas/win_windows.hpp"
#include "sistema/dll_windows.hpp"
#include "sistema/memoria_windows.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"
#include "visual/texto.hpp"

namespace tocaviso {
namespace {

constexpr wchar_t kClasse[] = L"TocavisoJanela";
constexpr UINT_PTR kRelogio = 1;
constexpr UINT kIntervaloMs = 40;  // 25 frames a second
// The first fifteen seconds of a scene, in ticks: long enough for the focus taken from it
// meanwhile, also on a loaded machine (the taskbar clicked meanwhile gives it back to the scene).
constexpr int kTiquesDaEntrada = 375;
// Posted to the open scene window when the state it may follow changed.
constexpr UINT kMensagemSeguir = WM_APP + 41;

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
    case VK_UP:
      return Tecla::Cima;
    case VK_DOWN:
      return Tecla::Baixo;
    default:
      return Tecla::Outra;
  }
}

// The effective DPI of a monitor, from shcore.dll (Windows 8.1 and later, loaded from the system
// folder once); nullopt where there is no such function or it fails: the system's DPI then holds.
std::optional<int> dpiDoMonitor(HMONITOR monitor) {
  using Funcao = decltype(GetDpiForMonitor);
  static Funcao* const funcao = []() -> Funcao* {
    // Kept loaded for the process: the function is called for every scene.
    static const Resultado<DllSistema> dll = DllSistema::carregar("shcore.dll");
    if (!dll) return nullptr;
    Resultado<Funcao*> f = dll.valor().funcao<Funcao>("GetDpiForMonitor");
    return f ? f.valor() : nullptr;
  }();
  UINT x = 0, y = 0;
  if (!funcao || !monitor || FAILED(funcao(monitor, MDT_EFFECTIVE_DPI, &x, &y)) || y == 0)
    return std::nullopt;
  return static_cast<int>(y);
}

// The work area of a monitor; nullopt when it cannot be read.
std::optional<Retangulo> areaDoMonitor(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
  const RECT& r = info.rcWork;
  return Retangulo{r.left, r.top, r.right, r.bottom};
}

// One shown scene: its layout, its input state, its window and the DIB the frames go through.
// The window procedure forwards every message to the object that made the window.
class JanelaCena {
 public:
  // `acompanhar`, when given, outlives the window: the scene follows what it gives.
  JanelaCena(const cenas::Cena& cena, const cenas::MapaTexto& valores, double escala,
             const Retangulo& area, const Acompanhamento* acompanhar)
      : escala_(escala),
        area_(area),
        desenho_(desenhoQueCabe(cena, escala, area.altura())),
        controle_(
            desenho_, valores, [this] { (void)janela_.fechar(); },
            [this](const std::string& campo) { dobrar(campo); }),
        acompanhar_(acompanhar) {
    std::tie(w_, h_) = desenho_.tamanho();
    std::tie(x_, y_) = centrar(area, w_, h_);
  }
  JanelaCena(const JanelaCena&) = delete;
  JanelaCena& operator=(const JanelaCena&) = delete;
  ~JanelaCena() {
    // Left standing by a failed first frame or a quit request: destroyed without this object.
    if (janela_) SetWindowLongPtrW(janela_.valor(), GWLP_USERDATA, 0);
  }

  HWND janela() const { return janela_.valor(); }
  bool comCampos() const { return !desenho_.cena().campos.empty(); }
  bool segue() const { return acompanhar_ && *acompanhar_; }

  // Makes the window and its DIB; false (logged) when either cannot be made.
  bool criar(HINSTANCE instancia) {
    janela_ = JanelaPropria(CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOPMOST,
                                            kClasse, L"Tocaviso", WS_POPUP, x_, y_, w_, h_, nullptr,
                                            nullptr, instancia, this));
    if (!janela_) {
      logf("ERRO: não foi possível abrir a janela da cena: %s", motivoDaJanela(GetLastError()));
      return false;
    }
    if (DcTela tela(nullptr); tela) dc_ = DcMemoria(CreateCompatibleDC(tela.valor()));
    return prepararQuadro(w_, h_);
  }

  // Shows the window and serves the calling thread's messages until it closes: every window of
  // the thread, so a scene shown on the tray's thread keeps the tray answering. The chosen id, or
  // nullopt when the first frame was refused.
  std::optional<std::string> mostrar() {
    // The state as of now: what changed since the scene was made shows in its first frame.
    if (segue()) {
      if (std::optional<cenas::Cena> nova = (*acompanhar_)()) {
        redispor(*nova);
        std::tie(x_, y_) = centrar(area_, w_, h_);
      }
    }
    inicio_ = std::chrono::steady_clock::now();
    if (!pintar(true)) {
      logf("ERRO: a janela da cena recusou o primeiro quadro: %s",
           sistema::mensagemDoSistema(GetLastError()));
      return std::nullopt;
    }
    ShowWindow(janela_.valor(), SW_SHOW);
    tomarOTeclado();
    SetTimer(janela_.valor(), kRelogio, kIntervaloMs, nullptr);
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
    return controle_.resultado().empty() ? std::string(cenas::kIdFechar) : controle_.resultado();
  }

  const cenas::MapaTexto& valores() const { return controle_.valores(); }

 private:
  // The DIB the frames go through, w × h, selected into the memory DC in place of the one before;
  // false (logged) when it cannot be made, and the one before stays.
  bool prepararQuadro(int w, int h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // rows top-down, as the frame has them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ObjetoGdi dib(dc_ ? CreateDIBSection(dc_.valor(), &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                      : nullptr);
    if (!dib || !bits) {
      logf("ERRO: não foi possível preparar o quadro da cena (%dx%d): %s", w, h,
           sistema::mensagemDoSistema(GetLastError()));
      return false;
    }
    selecao_.reset();  // the old DIB goes back out of the DC before it is freed
    dib_ = std::move(dib);
    pixels_ = static_cast<uint8_t*>(bits);
    selecao_.emplace(dc_.valor(), dib_.valor());
    return true;
  }

  // A hint box's title was clicked: the scene is laid out again with that box open or folded,
  // centred in the work area again, or about its centre where the user dragged it.
  void dobrar(const std::string& campo) {
    auto it = std::find(abertas_.begin(), abertas_.end(), campo);
    if (it == abertas_.end())
      abertas_.push_back(campo);
    else
      abertas_.erase(it);
    std::optional<POINT> centro;
    if (RECT r{}; GetWindowRect(janela_.valor(), &r) && (r.left != x_ || r.top != y_))
      centro = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    refazer(escala_, area_, centro);
  }

  // Lays the scene out again for `area` at `escala` and presents it at once, centred on `centro`
  // (in the area without one) and kept inside the area. The controller holds the same Desenho
  // object, now the new layout.
  void refazer(double escala, const Retangulo& area, std::optional<POINT> centro) {
    const cenas::Cena cena = desenho_.cena();
    cenas::Desenho novo = desenhoQueCabe(cena, escala, area.altura(), abertas_);
    const auto [w, h] = novo.tamanho();
    if (!prepararQuadro(w, h)) return;  // the scene stays as it was
    escala_ = escala;
    area_ = area;
    desenho_ = std::move(novo);
    w_ = w;
    h_ = h;
    if (!centro) {
      std::tie(x_, y_) = centrar(area, w, h);
    } else {
      x_ = std::max(area.esquerda, std::min(static_cast<int>(centro->x) - w / 2, area.direita - w));
      y_ = std::max(area.topo, std::min(static_cast<int>(centro->y) - h / 2, area.base - h));
    }
    // What lies under the pointer now is another part of the card.
    if (POINT p{}; GetCursorPos(&p)) controle_.moverMouse(p.x - x_, p.y - y_);
    (void)pintar(true);  // a refused frame is tried again at the next tick, in place
  }

  // Every scene runs on the thread that has just had the user's click (the tray's, on a menu
  // entry or a balloon) or that the start that asked gave the right to come to the foreground.
  void tomarOTeclado() {
    SetForegroundWindow(janela_.valor());
    SetFocus(janela_.valor());
  }

 public:
  static LRESULT CALLBACK procedimento(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
      auto* criacao = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(criacao->lpCreateParams));
    }
    auto* dona = reinterpret_cast<JanelaCena*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!dona) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // A screen reader's view of the scene goes around every message (acessivel_windows.cpp).
    if (const std::optional<LRESULT> r = dona->acesso_.antes(hwnd, msg, wParam, lParam)) return *r;
    const LRESULT r = dona->tratar(hwnd, msg, wParam, lParam);
    dona->acesso_.depois(msg, wParam);
    return r;
  }

 private:
  // What the scene tells changed: the same window lays it out again, its DIB resized to the card's
  // new height; what was typed, the focus and the entrance's clock go on.
  void redispor(const cenas::Cena& nova) {
    desenho_ = desenhoQueCabe(nova, escala_, area_.altura(), abertas_);
    controle_.aposRedispor();
    const auto [w, h] = desenho_.tamanho();
    // A DIB that cannot be had at the new size leaves the frame cut to the old one's.
    if ((w != w_ || h != h_) && prepararQuadro(w, h)) {
      w_ = w;
      h_ = h;
    }
  }

  // The state it follows may have changed: a scene that tells something new is shown where the
  // window stands, resized in the same update, so nothing closes or blinks.
  void acompanhar() {
    if (!segue()) return;
    std::optional<cenas::Cena> nova = (*acompanhar_)();
    if (!nova) return;
    RECT r{};
    GetWindowRect(janela_.valor(), &r);
    redispor(*nova);
    std::tie(x_, y_) = lugarRedisposto(Retangulo{r.left, r.top, r.right, r.bottom}, w_, h_, area_);
    if (!pintar(true))
      logf("aviso: a janela da cena recusou o quadro renovado: %s",
           sistema::mensagemDoSistema(GetLastError()));
  }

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
    // Only the first frame (and a renewed one) places the window: later ones leave it where the
    // user dragged it.
    return UpdateLayeredWindow(janela_.valor(), nullptr, primeiro ? &destino : nullptr, &tamanho,
                               dc_.valor(), &origem, 0, &mistura, ULW_ALPHA) != FALSE;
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
      case kMensagemSeguir:
        acompanhar();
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
      case WM_ENTERSIZEMOVE:
        movendo_ = true;
        break;
      case WM_EXITSIZEMOVE:
        movendo_ = false;
        break;
      case WM_TIMER:
        // Dragged, the window is in Windows' own loop, which watches nothing of ours: the quit
        // signal is looked at from here meanwhile (the tray's close then ends that loop too).
        if (movendo_) (void)atenderAvisoDeSair();
        (void)pintar(false);  // a refused frame is tried again at the next tick
        if (++tiques_ == 3 && GetForegroundWindow() == hwnd && GetFocus() == hwnd) {
          // Under Wine, a scene that follows one closed by a click is active but gets no keys:
          // the X input focus, asked for with the time of that click, is refused as older than
          // the closed window's. Asked again once the window is up, it takes.
          SetFocus(nullptr);
          SetFocus(hwnd);
        } else if (GetForegroundWindow() == hwnd) {
          retomado_ = false;
        } else if (tiques_ > 3 && tiques_ <= kTiquesDaEntrada && !retomado_ && rodaNoWine() &&
                   focoFoiParaOShell()) {
          retomado_ = true;
          // Under Wine, when the window that held the X focus goes (the tray menu's, a scene's),
          // the focus falls to the desktop and explorer.exe hands it to its taskbar, a moment
          // later, and on a loaded machine more than a second later: after this scene took it,
          // and its keys then went to the taskbar. Within its first seconds the scene takes it
          // back when it finds it there (a window the user chose keeps it).
          tomarOTeclado();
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
      case WM_DPICHANGED: {
        // Dragged onto a monitor of another scale (the program is per-monitor aware): laid out
        // again at that scale, for that monitor's work area, where Windows suggests.
        const RECT& sugerido = *reinterpret_cast<const RECT*>(lParam);
        const Retangulo area =
            areaDoMonitor(MonitorFromRect(&sugerido, MONITOR_DEFAULTTONEAREST)).value_or(area_);
        refazer(escalaDoDpi(HIWORD(wParam)), area,
                POINT{(sugerido.left + sugerido.right) / 2, (sugerido.top + sugerido.bottom) / 2});
        return 0;
      }
      default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
  }

  double escala_;
  Retangulo area_;
  std::vector<std::string> abertas_;  // the fields whose folding hint box is open
  cenas::Desenho desenho_;
  ControleCena controle_;
  AcessoDaCena acesso_{desenho_, controle_};
  int w_ = 0, h_ = 0, x_ = 0, y_ = 0;
  std::chrono::steady_clock::time_point inicio_;
  bool terminou_ = false;  // the window was destroyed while its loop ran
  bool movendo_ = false;   // in the loop of a drag
  int tiques_ = 0;
  // The focus was taken back from the shell and the scene has not been in front since: once is
  // enough (where it cannot come to the front, asking again at every tick only makes it let go).
  bool retomado_ = false;
  DcMemoria dc_;
  ObjetoGdi dib_;
  uint8_t* pixels_ = nullptr;
  const Acompanhamento* acompanhar_;
  std::optional<Selecao> selecao_;  // the DIB in the memory DC, until the DIB goes
  JanelaPropria janela_;            // destroyed first, while the rest still stands
};

// The process's scene windows: one at a time, the lock held for the whole life of the window, so
// a second flow waits until the first scene has closed.
std::optional<std::string> mostrarNoPalco(cenas::MapaTexto& valores, const cenas::Cena& cena,
                                          const Acompanhamento* acompanhar) {
  EstadoWindows::Cenas& e = estadoWindows().cenas;
  std::lock_guard<std::mutex> trava(e.trava);
  // The manifest makes the process per-monitor aware; this only matters where it is not read.
  SetProcessDPIAware();
  POINT ponteiro{};
  const LugarDaCena lugar = lugarDaCena(GetCursorPos(&ponteiro) ? &ponteiro : nullptr);

  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  if (!e.classe) {
    WNDCLASSEXW classe{};
    classe.cbSize = sizeof classe;
    classe.lpfnWndProc = JanelaCena::procedimento;
    classe.hInstance = instancia;
    classe.hIcon = classe.hIconSm = iconeDoExe();
    classe.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    classe.lpszClassName = kClasse;
    e.classe = RegisterClassExW(&classe) != 0;
  }
  std::optional<std::string> id;
  {
    JanelaCena janela(cena, valores, lugar.escala, lugar.area, acompanhar);
    if (janela.criar(instancia)) {
      // Open from before its first look at the state: a change from now on reaches it.
      {
        std::lock_guard<std::mutex> t(e.muAberta);
        e.aberta = CenaAberta{janela.janela(), janela.comCampos()};
        e.segue = janela.segue();
      }
      id = janela.mostrar();
      {
        std::lock_guard<std::mutex> t(e.muAberta);
        e.aberta.reset();
        e.segue = false;
      }
      if (id) valores = janela.valores();
    }
  }
  // The window, its frames and its layout are gone; what drawing keeps for the next frames goes
  // too (a resident program shows a scene now and then), and the heap's pages they took go back
  // to the system. The next scene makes it all again in a few milliseconds.
  visual::liberarCaches();
  sistema::devolverMemoriaLivre();
  return id;
}

// In the scenes' logical units, on the monitor where the next scene would open.
double alturaUtilDaTela() {
  SetProcessDPIAware();
  POINT ponteiro{};
  const LugarDaCena lugar = lugarDaCena(GetCursorPos(&ponteiro) ? &ponteiro : nullptr);
  return lugar.area.altura() / lugar.escala;
}

// The tray's window owns what is put on the clipboard: with no owner, the system refuses the data.
bool copiarTexto(const std::string& texto) {
  const std::wstring largoTexto = largo(texto);
  const size_t bytes = (largoTexto.size() + 1) * sizeof(wchar_t);
  MemoriaGlobal memoria(GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!memoria) return false;
  {
    void* p = GlobalLock(memoria.valor());
    if (!p) return false;
    std::memcpy(p, largoTexto.c_str(), bytes);
    GlobalUnlock(memoria.valor());
  }
  AreaTransferencia area(janelaBandeja());
  if (!area.aberta()) {
    logf("aviso: a área de transferência está ocupada: %s",
         sistema::mensagemDoSistema(GetLastError()));
    return false;
  }
  EmptyClipboard();
  if (!SetClipboardData(CF_UNICODETEXT, memoria.valor())) {
    logf("aviso: não consegui pôr o número na área de transferência: %s",
         sistema::mensagemDoSistema(GetLastError()));
    return false;
  }
  (void)memoria.soltar();  // the clipboard's now
  return true;
}

}  // namespace

LugarDaCena lugarDaCena(const POINT* ponto) {
  // The monitor the pointer is on: the one with the tray icon just clicked, or the one the user
  // is looking at; its work area and its own scale.
  const HMONITOR monitor = ponto ? MonitorFromPoint(*ponto, MONITOR_DEFAULTTOPRIMARY) : nullptr;
  std::optional<Retangulo> lida = areaDoMonitor(monitor);
  if (RECT r{}; !lida && SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0))
    lida = Retangulo{r.left, r.top, r.right, r.bottom};
  int dpiSistema = 0;
  if (DcTela tela(nullptr); tela) dpiSistema = GetDeviceCaps(tela.valor(), LOGPIXELSY);
  return {areaUtil(lida, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
          escalaDoMonitor(dpiDoMonitor(monitor), dpiSistema)};
}

std::optional<std::string> mostrarCena(cenas::MapaTexto& valores, const cenas::Cena& cena) {
  return mostrarNoPalco(valores, cena, nullptr);
}

std::optional<CenaAberta> cenaAberta() {
  EstadoWindows::Cenas& e = estadoWindows().cenas;
  std::lock_guard<std::mutex> t(e.muAberta);
  return e.aberta;
}

void seguirCenaAberta() {
  EstadoWindows::Cenas& e = estadoWindows().cenas;
  std::lock_guard<std::mutex> t(e.muAberta);
  if (e.aberta && e.segue) PostMessageW(e.aberta->janela, kMensagemSeguir, 0, 0);
}

bool cenaQueSegueAberta() {
  EstadoWindows::Cenas& e = estadoWindows().cenas;
  std::lock_guard<std::mutex> t(e.muAberta);
  return e.aberta && e.segue;
}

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
  a.mostrarCenaQueSegue = [](cenas::MapaTexto& valores, const cenas::Cena& cena,
                             const Acompanhamento& acompanhar) {
    return mostrarNoPalco(valores, cena, &acompanhar);
  };
  a.abrirArquivo = [](const std::string& caminho) {
    if (Status s = abrirArquivo(caminho); !s)
      logf("aviso: não consegui abrir %s: %v", caminho, s.erro());
  };
  a.copiar = copiarTexto;
  a.alturaUtil = alturaUtilDaTela;
  a.perguntarConsole = [](Config& cfg) {
    return perguntarConfig(
        cfg,
        Terminal{[](std::string_view texto) { escreverConsole(false, texto); }, lerLinhaConsole});
  };
  return a;
}

}  // namespace tocaviso
