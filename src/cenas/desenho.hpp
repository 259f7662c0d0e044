// A laid-out scene: one card's geometry computed once, the draw operations that make its frames,
// and the clickable areas the scene window hit-tests. The window feeds an Estado per tick and gets
// back an image it copies to the screen.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cenas/modelo.hpp"
#include "visual/pintura.hpp"

namespace tocaviso::cenas {

// A list row's height and its action's box (x, width, height), in logical units: compact, so that
// a short screen still shows several calls (five on a 600-pixel work area).
inline constexpr double kAltLinhaLista = 50, kEspacoLinhaLista = 4;
inline constexpr double kXAcaoLista = 390, kWAcaoLista = 86, kAltAcaoLista = 26;
// Room kept under a list for its confirmation, also when there is none (the rows do not move).
inline constexpr double kAltNota = 30;
// A link-styled answer's line.
inline constexpr double kAltLinkItem = 24;

// The measured geometry of one bullet row, in logical units.
struct Linha {
  double y = 0;   // top
  double h = 0;   // row height
  double ht = 0;  // height of the row's text block
};

// Draws the first `fracao` (0..1) of the polyline's length; a zero-length remainder still leaves a
// dot. `pontos` must hold at least one point.
void linhasParcial(visual::Tela& tela, visual::Cor cor, const visual::Pontos& pontos,
                   double largura, double fracao);

// The primary button's colour, also its breathing glow.
inline constexpr visual::Cor kRosaBotao{0xFF, 0x1D, 0x97, 255};

// A rectangle in logical units, (x0, y0) included and (x1, y1) excluded.
struct Regiao {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Regiao&) const = default;
};

// A rectangle of device pixels, (x0, y0) included and (x1, y1) excluded.
struct RetanguloDispositivo {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// How the card is laid out. The regular layout is the card's own design; the compact one, for a
// work area shorter than the card, keeps its parts but takes less height: a lower header band,
// tighter gaps, slimmer buttons, and hint boxes folded behind their titles until opened. Body text
// is then drawn at least `piso` units high, so that shrinking the whole card to fit keeps it
// readable.
struct Disposicao {
  bool compacta = false;
  // Tighter still, where the compact card would have to shrink too far: without the text under
  // the title and the step strip, which the fields, rows and buttons do not need.
  bool enxuta = false;
  double piso = 0;                        // layout units; compact only
  std::vector<std::string> dicasAbertas;  // ids of the fields whose hint box is open (compact)

  bool dicaAberta(std::string_view campo) const;
};

class Desenho {
 public:
  using Funcao = std::function<void(visual::Tela&, const Estado&)>;
  // Where an animated operation draws in a state: every pixel it may write lies inside.
  using Extensao = std::function<Regiao(const Estado&)>;
  // Fixed operations are drawn once into the static layer; animated ones on every frame, above all
  // fixed ones. So a fixed operation must not read the Estado.
  struct Op {
    bool animada = false;
    Funcao f;
    Extensao onde;  // animated ones only
  };

  // The scene laid out at `escala` pixels per unit; a scale below 0.5 (or not a number) is taken
  // as 1.
  Desenho(const Cena& cena, double escala, Disposicao disposicao = {});

  // The frame for this state. The same image is returned and overwritten by every call.
  const visual::Imagem& quadro(const Estado& estado);
  // (⌈escala · largura⌉, ⌈escala · altura⌉) pixels.
  std::pair<int, int> tamanho() const;
  // The first area containing the pixel (x, y) from the window's top-left corner; empty when none.
  std::string areaEm(int x, int y) const;
  // Whether the pixel lies on the card (the window is dragged by it).
  bool noCartao(int x, int y) const;
  // Id of the first button, or "fechar" without buttons.
  std::string principal() const;
  // Id of the second button, or "fechar" with fewer than two.
  std::string secundario() const;

  const cenas::Cena& cena() const { return cena_; }
  // The three steps' labels: the scene's own when it has three, else the default ones.
  std::vector<std::string> rotulosDasEtapas() const;
  const Disposicao& disposicao() const { return disp_; }
  // The focus stops in Tab order: the fields (their plain ids), then, in the compact layout, the
  // title of each hint box ("dica:" area ids), then the links and the buttons (their answers).
  std::vector<std::string> paradas() const;
  double escala() const { return e_; }  // pixels per logical unit
  double largura() const { return w_; }
  double altura() const { return h_; }  // card + 60
  // The card's x, y, width and height.
  const std::array<double, 4>& cartao() const { return cartao_; }
  const std::vector<Op>& operacoes() const { return ops_; }
  // In registration order: the first one hit wins.
  const std::vector<Area>& areas() const { return areas_; }
  // Where the last frame may differ from the one before (the whole image on the first frame);
  // every other pixel is as that frame left it. May overlap.
  const std::vector<RetanguloDispositivo>& alterados() const { return alterados_; }
  // The static layer, made on the first frame; null before it.
  const visual::Imagem* camadaFixa() const { return base_ ? &*base_ : nullptr; }
  // The masks the animated operations keep between frames; null before the first frame.
  const visual::CacheMascaras* mascaras() const { return cache_ ? &*cache_ : nullptr; }
  // Where a click at device column `x` puts the caret in the field `campo` holding `valor`: the
  // nearest code point boundary of the text as the field shows it (a byte offset).
  size_t cursorEm(const std::string& campo, const std::string& valor, int x) const;
  // A clickable area after those of the layout (they win where both contain a point).
  void registrarArea(Area area) { areas_.push_back(std::move(area)); }
  // Where the layout put each text that is no area, for whoever must say where a text stands (a
  // screen reader): "titulo", "texto", "etapa:1" to "etapa:3", "item:<index>", "nota", "rodape",
  // "versao", and of an open hint box "dica-titulo:<field>", "dica-texto:<field>" and
  // "dica-endereco:<field>". A text the layout leaves out (the lean layout's) has none.
  const std::vector<Area>& textos() const { return textos_; }

 private:
  // The frame-memory tests draw a reference frame as if no frame came before it.
  friend struct AcessoAoDesenho;

  // Body text size: the regular layout's, raised to the compact layout's floor.
  double corpo(double px) const { return std::max(px, piso_); }
  bool mostraTexto() const { return !cena_.texto.empty() && !(disp_.compacta && disp_.enxuta); }
  bool mostraEtapas() const { return cena_.etapa > 0 && !(disp_.compacta && disp_.enxuta); }
  // A compact list ends under its button: its rows need the footer's room, and the list has no
  // footer text of its own (the version is in every other scene).
  bool mostraRodape() const { return !(disp_.compacta && !cena_.linhas.empty()); }

  // The vertical positions the layout's steps share, in logical units.
  struct Colunas {
    double yTitulo = 0;
    double yTexto = 0;  // the text under the title
    double fimTexto = 0;
    double yEtapas = 0;  // the steps' centre line
    double fimEtapas = 0;
    std::vector<double> topoCampo;
    std::vector<Linha> linhas;  // the bullet rows
    double yLink = 0;           // the link-styled answers
    double yLista = 0;          // the first list row
    double yNota = 0;           // the confirmation under the list
    double yBotao = 0;          // the primary button
    double fimBotoes = 0;       // below the primary button (or where it would be)
    double yRodape = 0;         // the footer's rule
    double fimCartao = 0;       // the card's lower edge
  };

  void fixo(Funcao f) { ops_.push_back({false, std::move(f), {}}); }
  void animado(Regiao onde, Funcao f) {
    ops_.push_back({true, std::move(f), [onde](const Estado&) { return onde; }});
  }
  void animado(Extensao onde, Funcao f) { ops_.push_back({true, std::move(f), std::move(onde)}); }

  Colunas medir(visual::Tela& medida) const;
  void montarCabecalho(visual::Cor tinta);
  void montarTitulo(double yTexto);
  void registrarTextos(const Colunas& col);
  void montarEtapas(double ys);
  void montarItens(const std::vector<Linha>& linhas, visual::Cor tinta, visual::Cor acento);
  void montarLinks(double y);
  // The link's width.
  double montarLink(const Botao& b, double x, double y, double maximo = 388);
  void montarLista(double y, double yNota);
  void montarBotoes(visual::Tela& medida, const Colunas& col);
  void montarCampo(const Campo& campo, double y);
  void montarDica(const Campo& campo, double y);
  void montarDicaFechada(const Campo& campo, double y);
  double alturaDicaFechada(visual::Tela& medida, const Dica& dica) const;
  double alturaDoCampo(visual::Tela& medida, const Campo& campo) const;
  bool dicaFechada(const Campo& campo) const;

  cenas::Cena cena_;
  Disposicao disp_;
  double e_ = 1;
  double piso_ = 0;      // smallest body text, in layout units (0 in the regular layout)
  double fimBanda_ = 0;  // lower edge of the header band, where the badge sits
  double w_ = 540;
  double h_ = 0;
  std::vector<Op> ops_;
  std::vector<Area> areas_;
  std::vector<Area> textos_;
  std::array<double, 4> cartao_{};
  std::optional<visual::Imagem> base_;   // static layer, made on the first frame
  std::optional<visual::Imagem> saida_;  // frame returned by quadro, reused
  std::vector<Regiao> anteriores_;       // where each animated operation drew the last frame
  std::vector<RetanguloDispositivo> alterados_;
  std::optional<visual::CacheMascaras> cache_;
};

// How a field's runs fit its box: widths in logical units at the field's size (15.5 regularly),
// the value bold (a placeholder regular).
struct Encaixe {
  bool comPrefixo = false;
  std::string texto;  // the value as shown, maybe with a leading "…"
  double wPrefixo = 0, wTexto = 0, wSufixo = 0;
};
// Drops the prefix, then the value's first characters behind a leading "…", until prefix, value and
// suffix fit in `espaco`; a value that never fits ends as "…" alone.
Encaixe encaixar(const visual::Tela& t, std::string_view prefixo, std::string texto,
                 std::string_view sufixo, double espaco, double px = 15.5, bool negrito = true);

// Height of a field's block (label, box, help line and hint box) in the regular layout.
double alturaCampo(visual::Tela& medida, const Campo& campo);
// Height of a hint box at width w, in logical units, measured on `medida` (with the hint text at
// `px`) so it matches what is drawn. `th` receives the hint's text height.
double alturaDica(visual::Tela& medida, const Dica& dica, double w, double* th = nullptr,
                  double px = 12.5);

}  // namespace tocaviso::cenas
