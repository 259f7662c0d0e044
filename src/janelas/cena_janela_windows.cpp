// The scene window on Win32: a borderless, topmost layered window whose every pixel comes from the
// laid-out scene, repainted every 40 ms. Input goes to ControleCena; this file only presents.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>

#include "configuracao/config.hpp"
#include "diagnostico/log.hpp"
#include "janelas/cena_janela.hpp"
#include "janelas/telas.hpp"
#include "janelas/win.hpp"
#include "janelas/win_windows.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

constexpr wchar_t kClasse[] = L"TocavisoJanela";
constexpr UINT_PTR kRelogio = 1;
constexpr UINT kIntervaloMs = 40;  // 25 frames a second

// One scene window at a time in the process: held for the whole life of the window, so a second
// flow waits until the first scene has closed.
std::mutex& travaCena() {
  static std::mutex m;
  return m;
}

// The window being shown, owned by the thread that holds the scene lock.
struct JanelaCena {
  HWND hwnd = nullptr;
  visual::Desenho* desenho = nullptr;
  ControleCena* controle = nullptr;
  HDC dc = nullptr;
  uint8_t* pixels = nullptr;
  int w = 0, h = 0, x = 0, y = 0;
  std::chrono::steady_clock::time_point inicio;
};
std::atomic<JanelaCena*> atual{nullptr};

bool pintar(JanelaCena& j, bool primeiro) {
  const double t =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - j.inicio).count();
  // After the first frame the DIB holds the frame before: only what this frame changed is copied.
  const visual::Imagem& quadro = j.desenho->quadro(j.controle->estado(t));
  if (primeiro)
    copiarQuadro(quadro, j.pixels, j.w, j.h);
  else
    copiarQuadro(quadro, j.pixels, j.w, j.h, j.desenho->alterados);
  // The colours are premultiplied already, as AC_SRC_ALPHA wants.
  BLENDFUNCTION mistura{AC_SRC_OVER, 0, opacidadeEntrada(t), AC_SRC_ALPHA};
  POINT destino{j.x, j.y}, origem{0, 0};
  SIZE tamanho{j.w, j.h};
  // Only the first frame places the window: later ones leave it where the user dragged it.
  return UpdateLayeredWindow(j.hwnd, nullptr, primeiro ? &destino : nullptr, &tamanho, j.dc,
                             &origem, 0, &mistura, ULW_ALPHA) != FALSE;
}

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
      return Tecla::Tab;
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

LRESULT CALLBACK janelaProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  JanelaCena* j = atual.load();
  if (!j || j->hwnd != hwnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  ControleCena& c = *j->controle;
  switch (msg) {
    case WM_DESTROY:
      KillTimer(hwnd, kRelogio);
      if (c.aoDestruir()) PostQuitMessage(0);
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
      (void)pintar(*j, false);  // a refused frame is tried again at the next tick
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

void registrarClasse(HINSTANCE instancia) {
  static bool feito = false;  // under the scene lock
  if (feito) return;
  WNDCLASSEXW classe{};
  classe.cbSize = sizeof classe;
  classe.lpfnWndProc = janelaProc;
  classe.hInstance = instancia;
  classe.hIcon = classe.hIconSm = iconeDoExe();
  classe.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  classe.lpszClassName = kClasse;
  feito = RegisterClassExW(&classe) != 0;
}

}  // namespace

std::optional<std::string> mostrarCena(visual::MapaTexto& valores, const visual::Cena& cena) {
  std::lock_guard<std::mutex> trava(travaCena());
  SetProcessDPIAware();
  double escala = 1;
  if (DcTela tela(nullptr); tela) escala = escalaDoDpi(GetDeviceCaps(tela.get(), LOGPIXELSY));
  std::optional<Retangulo> lida;
  if (RECT r{}; SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0))
    lida = Retangulo{r.left, r.top, r.right, r.bottom};
  const Retangulo area =
      areaUtil(lida, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));

  visual::Desenho desenho = desenhoQueCabe(cena, escala, area.altura());
  const auto [w, h] = desenho.tamanho();
  const HINSTANCE instancia = GetModuleHandleW(nullptr);
  registrarClasse(instancia);
  const auto [x, y] = centrar(area, w, h);

  JanelaPropria janela(CreateWindowExW(WS_EX_LAYERED | WS_EX_APPWINDOW | WS_EX_TOPMOST, kClasse,
                                       L"Tocaviso", WS_POPUP, x, y, w, h, nullptr, nullptr,
                                       instancia, nullptr));
  if (!janela) {
    logf("ERRO: não foi possível abrir a janela da cena: %s", motivoDaJanela(GetLastError()));
    return std::nullopt;
  }
  DcMemoria dc;
  if (DcTela tela(nullptr); tela) dc = DcMemoria(CreateCompatibleDC(tela.get()));
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // rows top-down, as the frame has them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  ObjetoGdi dib(dc ? CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                   : nullptr);
  if (!dib || !bits) {
    logf("ERRO: não foi possível preparar o quadro da cena (%dx%d): %s", w, h,
         sistema::mensagemDoSistema(GetLastError()));
    return std::nullopt;
  }
  Selecao selecao(dc.get(), dib.get());

  ControleCena controle(desenho, valores, [&janela] { (void)janela.fechar(); });
  JanelaCena estado;
  estado.hwnd = janela.get();
  estado.desenho = &desenho;
  estado.controle = &controle;
  estado.dc = dc.get();
  estado.pixels = static_cast<uint8_t*>(bits);
  estado.w = w;
  estado.h = h;
  estado.x = x;
  estado.y = y;
  estado.inicio = std::chrono::steady_clock::now();
  atual.store(&estado);

  if (!pintar(estado, true)) {
    logf("ERRO: a janela da cena recusou o primeiro quadro: %s",
         sistema::mensagemDoSistema(GetLastError()));
    // Destroyed before its loop ran: its WM_DESTROY posts no quit message, which would otherwise
    // end the next message loop of this thread (the tray's, at start-up).
    (void)janela.fechar();
    atual.store(nullptr);
    return std::nullopt;
  }
  ShowWindow(janela.get(), SW_SHOW);
  SetForegroundWindow(janela.get());
  SetFocus(janela.get());
  SetTimer(janela.get(), kRelogio, kIntervaloMs, nullptr);
  controle.comecarLaco();
  laco();
  // From here the window, if a stray quit message left it standing, goes without posting another.
  atual.store(nullptr);
  valores = controle.valores();
  return controle.resultado().empty() ? std::string("fechar") : controle.resultado();
}

AreaDeTrabalho areaDoWindows() {
  AreaDeTrabalho a;
  a.mostrarCena = mostrarCena;
  a.abrirArquivo = abrirArquivo;
  a.perguntarConsole = [](Config& cfg) {
    return perguntarConfig(
        cfg,
        Terminal{[](std::string_view texto) { escreverConsole(false, texto); }, lerLinhaConsole});
  };
  return a;
}

}  // namespace tocaviso
