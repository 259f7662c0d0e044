// The scene window's logic without a window: the size it gets on the screen, the input state
// machine (hover, press, focus, typing, validation, the chosen answer), the clipboard's first line
// and the copy of a frame into the DIB. cena_janela_windows.cpp feeds it the window's messages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cenas/desenho.hpp"
#include "cenas/modelo.hpp"
#include "visual/pintura.hpp"

namespace tocaviso {

struct Retangulo {
  int esquerda = 0, topo = 0, direita = 0, base = 0;
  int largura() const { return direita - esquerda; }
  int altura() const { return base - topo; }
};

// The work area as read, or the whole primary screen when it could not be read or is empty.
Retangulo areaUtil(const std::optional<Retangulo>& lida, int larguraTela, int alturaTela);

// The share of the work area's height a scene may take before it is laid out smaller.
inline constexpr double kFracaoAlturaUtil = 0.97;

// The smallest body text a scene is drawn with when it has to be made smaller, in pixels of a
// 96-DPI screen (times the screen's scale on a denser one).
inline constexpr double kCorpoMinimoPx = 11;

// The scene laid out at `escala`, the screen's. One taller than 97 % of the work area's height is
// laid out compactly instead (with the hint boxes of `dicasAbertas` open), at the largest scale
// where it fits with its body text at least kCorpoMinimoPx × `escala` high; where that would take
// it below kCorpoMinimoPx / 15.5 of `escala`, also without the text under the title and the steps.
// A fitted scale below 0.5 falls back to 1; the scene may then overflow.
visual::Desenho desenhoQueCabe(const visual::Cena& cena, double escala, int alturaUtil,
                               const std::vector<std::string>& dicasAbertas = {});

// The scale of a scene on a monitor: that monitor's DPI when it is known (per-monitor aware),
// else the system's.
double escalaDoMonitor(std::optional<int> dpiDoMonitor, int dpiDoSistema);

// Top-left corner of a w × h window centred in the area (division truncating towards zero).
std::pair<int, int> centrar(const Retangulo& area, int w, int h);

// Top-left corner of the window at `janela` once its scene is laid out again at w × h: it stays
// where it is (where the user dragged it), moved only as far as a larger size would otherwise push
// it out of the area further than it was.
std::pair<int, int> lugarRenovado(const Retangulo& janela, int w, int h, const Retangulo& area);

// Pixels per logical unit from the screen's vertical DPI; 1 when the DPI is unknown.
double escalaDoDpi(int dpi);

// Opacity of the fade-in: 0 at t = 0, 255 from 0.22 s on.
uint8_t opacidadeEntrada(double t);

// The signed low and high 16 bits of a mouse message's lParam.
std::pair<int, int> coordenadas(intptr_t lParam);

// The first line of a UTF-16 text (the clipboard's): up to the first 0, line feed or carriage
// return, at most 512 units and never past `disponiveis`; unpaired surrogates become U+FFFD.
std::string primeiraLinha(const char16_t* texto, size_t disponiveis);

// What one WM_CHAR code unit types: the character, U+FFFD for half a surrogate pair.
std::string caractereDe(uint16_t unidade);

// Copies the frame into a 32-bit top-down DIB (B, G, R, A per pixel) of w × h pixels, as many
// whole pixels as both hold; the colours stay premultiplied. Allocates nothing.
void copiarQuadro(const visual::Imagem& quadro, uint8_t* dib, int w, int h);
// The same, only over the rectangles (in the frame's pixels) of a DIB that already holds the
// frame before: a frame that changed just there then costs just those pixels.
void copiarQuadro(const visual::Imagem& quadro, uint8_t* dib, int w, int h,
                  const std::vector<visual::RetanguloDispositivo>& partes);

enum class Acerto { Nada, Cliente, Legenda };  // HTNOWHERE, HTCLIENT, HTCAPTION
enum class Cursor { Padrao, Texto, Mao };
enum class Tecla {
  Tab,
  TabAnterior,  // Shift+Tab
  Enter,
  Escape,
  F1,
  Esquerda,
  Direita,
  Inicio,  // Home
  Fim,     // End
  Apagar,  // Delete
  Cima,
  Baixo,
  Outra
};

// The interaction with one shown scene. Every input of the window goes through here; the window
// only paints `estado()` and closes itself when `aoEscolher` is called.
class ControleCena {
 public:
  // `valores` are the fields' starting texts. `aoEscolher` is called once, when an answer is
  // chosen: the window must then be destroyed. `aoDobrar` is called with a field's id when its
  // folding hint box is clicked (or pressed with Enter or Space while focused): the window then
  // lays the scene out again with that box open or folded, in the same Desenho object.
  ControleCena(const visual::Desenho& desenho, visual::MapaTexto valores,
               std::function<void()> aoEscolher,
               std::function<void(const std::string&)> aoDobrar = {});

  void moverMouse(int x, int y);
  void sairMouse();
  void apertar(int x, int y);
  void soltar(int x, int y);
  void tecla(Tecla t);
  // One WM_CHAR code unit; `colar` reads the clipboard's first line for Ctrl+V; Ctrl+A selects
  // the field's whole value.
  void caractere(uint16_t unidade, const std::function<std::string()>& colar);
  // WM_CLOSE (Alt+F4 and the like), as Esc: the scene's cancel answer, never an action.
  void fechar();
  void escolher(const std::string& id);
  // The scene was laid out again in the same Desenho: what was typed and the focus stay; an area
  // that went is neither pressed nor focused, and the hover follows the pointer where it was.
  void renovar();

  // Whether a mouse-leave notification must be asked for now (once per entry of the mouse).
  bool pedirRastreio();
  Acerto acerto(int x, int y) const;
  // The cursor over the client area (HTCLIENT); nullopt leaves it to the system.
  std::optional<Cursor> cursor() const;

  // The frame's state at time t (seconds since the window appeared).
  const visual::Estado& estado(double t);
  // The state as the last frame had it (what a screen reader is told).
  const visual::Estado& estadoAtual() const { return estado_; }
  const std::string& resultado() const { return resultado_; }
  const visual::MapaTexto& valores() const { return estado_.valores; }
  const visual::MapaTexto& erros() const { return estado_.erros; }
  const std::string& foco() const { return estado_.foco; }
  size_t posicao() const { return estado_.cursor; }  // the caret in the focused field
  bool selecao() const { return estado_.selecao; }
  const visual::MapaTexto& avisos() const { return estado_.avisos; }
  const std::string& hover() const { return estado_.hover; }
  const std::string& pressionado() const { return estado_.pressionado; }

  // The window's message loop runs from here on; a window destroyed before it (a failed first
  // frame) has no loop to end.
  void comecarLaco() { emLaco_ = true; }
  // WM_DESTROY: whether it ends the window's loop (once).
  bool aoDestruir();

 private:
  void digitar(std::string_view texto, bool colado);
  // Whether the focus is on a folding hint box's title rather than on a field.
  bool focoNaDica() const { return !visual::dicaDe(estado_.foco).empty(); }
  void focar(const std::string& campo);
  void moverCursor(size_t para);
  std::string primeiroCampo() const;
  bool ehArea(const std::string& id) const;

  const visual::Desenho& d_;
  visual::Estado estado_;
  std::string resultado_;
  std::function<void()> aoEscolher_;
  std::function<void(const std::string&)> aoDobrar_;
  bool rastreando_ = false;
  int mouseX_ = 0, mouseY_ = 0;  // where the pointer was last seen over the window
  bool emLaco_ = false;
  double agora_ = 0;        // the time of the last frame asked for
  double avisoDesde_ = -1;  // when the refused-character hint appeared
};

}  // namespace tocaviso
