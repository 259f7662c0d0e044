// The scene model: what a card holds and in which style, the per-frame interaction state and the
// clickable areas. Laying a scene out and drawing it is desenho.hpp's job; the built-in scenes are
// in prontas.hpp.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "visual/paleta.hpp"

namespace tocaviso::cenas {

// Field id → text. A missing key reads as the empty string everywhere.
using MapaTexto = std::unordered_map<std::string, std::string>;

// The scene's style. Kept a plain integer enumeration: values outside the list are legal and fall
// back to the default look.
enum Tipo : int {
  TipoPadrao = 0,
  TipoSucesso = 1,
  TipoAlerta = 2,
  TipoInfo = 3,
  TipoSobre = 4,
  TipoConfigurar = 5,
};

// Cena::etapa besides the current step 1..3: the strip hidden (also any value below 1), all three
// done (also any value above kEtapasPulsando), all three pulsing.
inline constexpr int kEtapaOculta = 0;
inline constexpr int kEtapasFeitas = 4;
inline constexpr int kEtapasPulsando = 5;

// Ids of the areas a scene has besides its buttons and fields: the "?" and the close cross.
inline constexpr char kIdAjuda[] = "ajuda";
inline constexpr char kIdFechar[] = "fechar";

struct Botao {
  std::string id;  // answer returned when the button is chosen
  std::string rotulo;

  bool operator==(const Botao&) const = default;
};

struct Item {
  std::string icone;  // name understood by itemIcone ("telefone", "aviso", "mao", "check"...)
  std::string texto;
  std::optional<Botao> link;  // a link-styled answer under the text
  // A second one on the same line, before `link`: what the line asks to be done ("Reenviar").
  std::optional<Botao> acao;
  bool atencao = false;  // the mark and the text in the attention colour: something went wrong
};

// A hint box under a field: where to find the value, with a sample address whose middle run is lit.
struct Dica {
  std::string titulo;
  std::string texto;
  std::string prefixo;
  std::string destaque;
  std::string sufixo;
  std::string legenda;
};

using Filtro = std::function<std::string(const std::string&)>;

struct Campo {
  std::string id;
  std::string rotulo;
  std::string prefixo;
  std::string sufixo;
  std::string exemplo;
  std::string ajuda;
  std::string recusa;  // the hint under the field when it refuses a typed character
  int max = 0;         // in code points (of the concluded value); 0 or less means no limit
  // Said under the field when a paste or a key would pass `max`: the text is then refused whole.
  // Empty: what passes the limit is cut.
  std::string excesso;
  double largura = 0;    // logical units; 0 means the whole column (432)
  cenas::Filtro filtro;  // applied to the whole value after each edit
  // What the value means once the user is done (an address typed into the tenant field: its
  // name); applied to a paste at once and to the value when the scene answers. Empty: as it is.
  cenas::Filtro concluir;
  std::optional<cenas::Dica> dica;
};

using Validador = std::function<MapaTexto(const MapaTexto& valores)>;

// A row of a list (the call list) that can be chosen with the mouse or with Up/Down and Enter; its
// answer is "linha:<id>". Its own action at the right end, when it has one, answers "acao:<id>".
struct LinhaLista {
  std::string id;
  std::string icone;    // the mark, a name understood by itemIcone
  std::string titulo;   // first line, bold
  std::string lateral;  // first line, at its right end (before the action)
  std::string detalhe;  // under the first line, up to two lines
  std::string acao;     // the action's label; empty: no action

  bool operator==(const LinhaLista&) const = default;
};

// Area ids of a row and of its action.
std::string areaDaLinha(const std::string& id);
std::string areaDaAcao(const std::string& id);
// The row id carried by an area id "linha:<id>" (or "acao:<id>" for acaoDe); empty otherwise.
std::string linhaDe(std::string_view area);
std::string acaoDe(std::string_view area);

struct Cena {
  cenas::Tipo tipo = TipoPadrao;
  std::string titulo;
  std::string texto;
  std::vector<Item> itens;
  std::vector<Botao> botoes;  // the first is primary, the second secondary; more are not shown
  std::string versao;
  int etapa = kEtapaOculta;  // 1..3 the current step, or one of the kEtapa… values
  std::string rodape;
  bool ajuda = false;
  std::string produto;
  std::vector<std::string> etapas;  // used only when it holds exactly three labels
  std::vector<Campo> campos;        // also the Tab order
  Validador validar;                // run when the primary button is chosen; empty result = valid
  std::vector<LinhaLista> linhas;   // a list under the text, in the order shown
  std::string linhaInicial;         // the row that has the keyboard's focus at first, if any
  // Room kept for this many rows also when fewer are shown (a list's last page): the card keeps
  // the size of its other pages.
  size_t linhasReservadas = 0;
  // A short confirmation under the list ("Número copiado"), which fades after a moment.
  std::string nota;
  // Link-styled answers on one line under the bullet rows and the list: the first at the left,
  // the second at the right (one without a label holds its place); more are not shown.
  std::vector<Botao> links;
  // What Esc and the window's close command answer: never an action, "fechar" when empty.
  std::string cancelar;

  // Inserts text at the caret (a byte offset, kept on a code point), then filters and limits the
  // whole value; the caret ends after what was inserted. Whether the value changed; `excedeu`
  // says whether it was refused for passing the field's limit.
  bool inserir(MapaTexto& valores, const std::string& id, std::string_view entrada, size_t& cursor,
               bool* excedeu = nullptr) const;
  // Each field's value as concluded (Campo::concluir), for whoever stores the answers.
  void concluir(MapaTexto& valores) const;
  // Backspace and Delete at the caret: the code point before or after it.
  void apagarAntes(MapaTexto& valores, const std::string& id, size_t& cursor) const;
  void apagarDepois(MapaTexto& valores, const std::string& id, size_t cursor) const;
  // Whether the field holds as many code points as it takes.
  bool cheio(const MapaTexto& valores, const std::string& id) const;
  // The area of the row `passo` rows away from the row whose area is `area` (Up is -1, Down +1),
  // kept within the list; the first row's area when `area` is no row. Empty without rows.
  std::string linhaVizinha(const std::string& area, int passo) const;
  // The answer of Esc and of the close command.
  std::string respostaDeCancelar() const { return cancelar.empty() ? kIdFechar : cancelar; }
  // Dark tint (badge and bullet discs) and light accent (bullet icons) of the scene's style.
  std::pair<visual::Cor, visual::Cor> cores() const;
};

// The interaction state the scene window hands over with every frame.
struct Estado {
  double t = 0;          // seconds since the window was shown
  std::string apontado;  // the id under the mouse pointer
  std::string pressionado;
  MapaTexto valores;
  std::string foco;
  // The caret: a byte offset into the focused field's value; past its end, at the end.
  size_t cursor = std::string::npos;
  bool selecao = false;  // the focused field's whole value is selected (typing replaces it)
  MapaTexto erros;       // a missing or empty entry means no error
  MapaTexto avisos;      // a refused character's hint, shown for a moment where the help goes
};

// A clickable rectangle in logical units; the left and top edges are inside, the right and bottom
// not.
struct Area {
  std::string id;
  double x = 0, y = 0, w = 0, h = 0;

  bool contem(double px, double py) const { return x <= px && px < x + w && y <= py && py < y + h; }
};

// The field id carried by an area id "campo:<id>"; empty for any other area.
std::string campoDe(std::string_view area);
// The field id carried by the id "dica:<id>" of a folding hint box's title; empty for any other.
std::string dicaDe(std::string_view area);
inline std::string idDaDica(const std::string& campo) { return "dica:" + campo; }

// Labels of the steps of the set-up scenes; shared by them and never changed.
extern const std::vector<std::string> kEtapasPadrao;

// Lookup that reads a missing key as empty.
inline const std::string& valorDe(const MapaTexto& m, const std::string& chave) {
  static const std::string vazio;
  auto it = m.find(chave);
  return it == m.end() ? vazio : it->second;
}

}  // namespace tocaviso::cenas
