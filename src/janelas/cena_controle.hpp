// The interaction with a shown scene, without a window: the input state machine (hover, press,
// focus, typing, validation, the chosen answer) and the small readings of the window's messages
// (mouse coordinates, the clipboard's first line, a typed code unit). cena_janela_windows.cpp feeds
// it the window's messages.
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

namespace tocaviso {

// The signed low and high 16 bits of a mouse message's lParam.
std::pair<int, int> coordenadas(intptr_t lParam);

// The first line of a UTF-16 text (the clipboard's): up to the first 0, line feed or carriage
// return, at most 512 units and never past `disponiveis`; unpaired surrogates become U+FFFD.
std::string primeiraLinha(const char16_t* texto, size_t disponiveis);

// What one WM_CHAR code unit types: the character, U+FFFD for half a surrogate pair.
std::string caractereDe(uint16_t unidade);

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
  ControleCena(const cenas::Desenho& desenho, cenas::MapaTexto valores,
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
  void aposRedispor();

  // Whether a mouse-leave notification must be asked for now (once per entry of the mouse).
  bool pedirRastreio();
  Acerto acerto(int x, int y) const;
  // The cursor over the client area (HTCLIENT); nullopt leaves it to the system.
  std::optional<Cursor> cursor() const;

  // The frame's state at time t (seconds since the window appeared).
  const cenas::Estado& estado(double t);
  // The state as the last frame had it (what a screen reader is told).
  const cenas::Estado& estadoAtual() const { return estado_; }
  const std::string& resultado() const { return resultado_; }
  const cenas::MapaTexto& valores() const { return estado_.valores; }
  const cenas::MapaTexto& erros() const { return estado_.erros; }
  const std::string& foco() const { return estado_.foco; }
  size_t posicao() const { return estado_.cursor; }  // the caret in the focused field
  bool selecao() const { return estado_.selecao; }
  const cenas::MapaTexto& avisos() const { return estado_.avisos; }
  const std::string& apontado() const { return estado_.apontado; }
  const std::string& pressionado() const { return estado_.pressionado; }

  // The window's message loop runs from here on; a window destroyed before it (a failed first
  // frame) has no loop to end.
  void comecarLaco() { emLaco_ = true; }
  // WM_DESTROY: whether it ends the window's loop (once).
  bool aoDestruir();

 private:
  void digitar(std::string_view texto, bool colado);
  // Whether the focus is on a folding hint box's title rather than on a field.
  bool focoNaDica() const { return !cenas::dicaDe(estado_.foco).empty(); }
  // The focus on a button or a link (a stop that is no field and no hint box).
  bool focoNumaResposta() const;
  void focar(const std::string& campo);
  void moverCursor(size_t para);
  std::string primeiroCampo() const;
  bool ehArea(const std::string& id) const;

  const cenas::Desenho& d_;
  cenas::Estado estado_;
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
