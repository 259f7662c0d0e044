// Drawing of text fields and hint boxes: the label and hint box are static, the box itself is redrawn
// every frame because focus, hover, typed text and errors change it.
#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdio>
#include <string>

#include "visual/campos.hpp"
#include "visual/desenho.hpp"
#include "visual/icones.hpp"
#include "visual/paleta.hpp"
#include "visual/quadro_rapido.hpp"

namespace tocaviso::visual {

namespace {

// The column shared by fields and hint boxes: 54 + 432 = 486, which leaves 54 on both sides of the
// 540-wide window.
constexpr double xCampo = 54, wCampo = 432;
constexpr double altCaixa = 48;
constexpr double pxValor = 15.5;
// encaixar strips this mark by its length of three UTF-8 bytes, so a different mark needs a new
// count there.
constexpr const char* reticencias = "…";

constexpr Cor erroTexto{0xFF, 0x7A, 0x7F, 255};
constexpr Cor fundoDica{0x18, 0x18, 0x18, 255};
constexpr Cor barraDica{0x2C, 0x2C, 0x2C, 255};
constexpr Cor marcaDica{0x2A, 0x17, 0x45, 255};

// Owns copies of the field's strings, because the animated operation that holds it runs on later
// frames, after montarCampo has returned.
struct Geometria {
  std::string ID, area, Prefixo, Sufixo, Exemplo, Ajuda;
  double y = 0, w = 0;
  bool estreito = false;  // Largura set: text centred, help line beside the box
};

// Paints from back to front: glow, border ring, inside, then prefix, value, caret and suffix on
// one line, and the help text last. An error outranks focus in the border's width and colour.
void desenharCaixa(Tela& t, const Estado& s, const Geometria& g) {
  const std::string& erro = valorDe(s.Erros, g.ID);
  const bool focado = s.Foco == g.ID;
  const double yc = g.y + 22;

  // The box is redrawn every frame; its shapes never move, so their coverage is kept per scene under
  // keys of this field (the inner one per border width).
  const double e = t.e;
  const double cx = (xCampo + g.w / 2) * e, cy = (yc + altCaixa / 2) * e;
  double borda = 1.2;
  if (!erro.empty())
    borda = 1.6;
  else if (focado)
    borda = 1.8;
  if (focado && erro.empty()) {
    const Mascara& brilho = t.mascaraDe(
        "foco:" + g.ID, t.formaSombra(retArredondado(cx, cy, g.w / 2 * e, altCaixa / 2 * e, 12 * e), 10),
        xCampo - 10, yc - 10, xCampo + g.w + 10, yc + altCaixa + 10);
    aplicarRapido(t, brilho, tintaLisa(roxo), 0.22);
  }
  const Mascara* fora = &t.mascaraDe("caixa:" + g.ID,
                                     retArredondado(cx, cy, g.w / 2 * e, altCaixa / 2 * e, 12 * e), xCampo,
                                     yc, xCampo + g.w, yc + altCaixa);
  // Without a cache the canvas hands out one scratch mask, which the next call overwrites.
  std::optional<Mascara> copia;
  if (!t.cache) fora = &copia.emplace(*fora);
  // The inside shrinks by the border on all sides. A 432-wide box with the plain 1.2 border gives
  // 429.6 by 45.6 and a corner radius of 10.8, which keeps both outlines concentric.
  const double wi = g.w - 2 * borda, hi = altCaixa - 2 * borda;
  char chave[16];
  // Gives ":1.2", ":1.6" or ":1.8"; without it a cached inside or ring made for one width would be
  // used for another.
  std::snprintf(chave, sizeof chave, ":%.1f", borda);
  const Mascara& miolo =
      t.mascaraDe("miolo:" + g.ID + chave, retArredondado(cx, cy, wi / 2 * e, hi / 2 * e, (12 - borda) * e),
                  xCampo + borda, yc + borda, xCampo + borda + wi, yc + borda + hi);
  // Only the border ring of the outer shape shows: the opaque inside covers the rest.
  const Mascara& anelBorda = mascaraVisivel(t, "borda:" + g.ID + chave, *fora, miolo);
  if (!erro.empty())
    aplicarRapido(t, anelBorda, tintaLisa(vermelho));
  else if (focado)
    aplicarRapido(t, anelBorda,
                  tabelarColunas(t, t.degradeMarca(xCampo, yc, xCampo + g.w, yc), xCampo, xCampo + g.w));
  else
    aplicarRapido(t, anelBorda, tintaLisa(s.Hover == g.area ? cinza : cinzaEscuro));
  aplicarRapido(t, miolo, tintaLisa(grafiteEscuro));

  const std::string& valor = valorDe(s.Valores, g.ID);
  std::string mostrado;
  Cor corMostrado = corTexto;
  if (!valor.empty()) {
    mostrado = valor;
  } else if (!focado) {
    mostrado = g.Exemplo;
    corMostrado = cinza;
    corMostrado.A = 191;
  }

  const Encaixe enc = encaixar(t, g.Prefixo, std::move(mostrado), g.Sufixo, g.w - 28);
  const bool comPrefixo = enc.comPrefixo;
  const double wPrefixo = enc.wPrefixo, wTexto = enc.wTexto, wSufixo = enc.wSufixo;
  mostrado = enc.texto;

  // A narrow box centres prefix, value and suffix as one group. encaixar has already set the width
  // of a dropped prefix to 0, so the sum stays right.
  double x = g.estreito ? xCampo + (g.w - (wPrefixo + wTexto + wSufixo)) / 2 : xCampo + 14;
  const double yLinha = yc + 12.5;
  if (comPrefixo) {
    t.texto(g.Prefixo, false, 0, cinza, pxValor, x, yLinha, wPrefixo + 4, 1.5);
    x += wPrefixo;
  }
  if (!mostrado.empty()) t.texto(mostrado, true, 0, corMostrado, pxValor, x, yLinha, wTexto + 4, 1.5);
  // The caret shows for 0.6 s of every 1.06 s. It stands at the text's start when the value is
  // empty, and one unit past its end otherwise.
  if (focado && std::fmod(s.T, 1.06) < 0.6) {
    const double cx = valor.empty() ? x : x + wTexto + 1;
    t.ret(ciano, cx, yc + 13, 1.8, 22, 0.9);
  }
  if (!g.Sufixo.empty()) t.texto(g.Sufixo, false, 0, cinza, pxValor, x + wTexto + 1, yLinha, wSufixo + 4, 1.5);

  const std::string& ajuda = erro.empty() ? g.Ajuda : erro;
  const Cor corAjuda = erro.empty() ? cinza : erroTexto;
  if (ajuda.empty()) return;
  if (!g.estreito) {
    t.texto(ajuda, false, 0, corAjuda, 12.5, 56, yc + altCaixa + 5, wCampo, 1.45);
  } else {
    // What is left of the column: a 120-wide box leaves 432 - 120 - 16 = 296, from x 190 to 486.
    // The height is measured without an image first, since centring on the box needs it.
    const double m = wCampo - g.w - 16;
    Tela medida(nullptr, t.e);
    const double alt = medida.texto(ajuda, false, 0, corAjuda, 12.5, 0, 0, m, 1.45);
    t.texto(ajuda, false, 0, corAjuda, 12.5, xCampo + g.w + 16, yc + (altCaixa - alt) / 2, m, 1.45);
  }
}

}  // namespace

// The suffix is never shortened, so the result can still be wider than espaco once the value is
// down to one code point. Callers must draw the returned texto with the returned widths.
Encaixe encaixar(const Tela& t, std::string_view prefixo, std::string texto, std::string_view sufixo,
                 double espaco) {
  // The end of a long value stays visible: the prefix goes first, then the value's beginning gives way
  // to an ellipsis.
  Encaixe r;
  r.comPrefixo = !prefixo.empty();
  r.wSufixo = t.largura(sufixo, false, pxValor);
  r.wPrefixo = t.largura(prefixo, false, pxValor);
  r.wTexto = t.largura(texto, true, pxValor);
  if (r.wPrefixo + r.wTexto + r.wSufixo > espaco) {
    r.comPrefixo = false;
    r.wPrefixo = 0;
  }
  // "abcdef" becomes "…bcdef", then "…cdef": the old mark is taken off before the next character
  // goes. The first pass only swaps a character for the mark and later ones shorten the text, so
  // the loop ends at "…" at the latest.
  while (r.wPrefixo + r.wTexto + r.wSufixo > espaco && contarCodigos(texto) > 1) {
    std::string_view v = texto;
    if (v.substr(0, 3) == reticencias) v.remove_prefix(3);
    if (!v.empty()) v.remove_prefix(tamanhoPrimeiro(v));
    texto = std::string(reticencias) + std::string(v);
    r.wTexto = t.largura(texto, true, pxValor);
  }
  r.texto = std::move(texto);
  return r;
}

// The text starts 36 down, then come a gap of 10, the 34-high sample bar, 24 for arrow and legend,
// and 8 below the box. A text 40 high gives 152, of which montarDica's box takes 144. th, when not
// null, receives the text height alone.
double alturaDica(Tela& medida, const Dica& dica, double w, double* th) {
  const double t = medida.texto(dica.Texto, false, 0, cinzaClaro, 12.5, 0, 0, w - 28, 1.45);
  if (th) *th = t;
  return 36 + t + 10 + 34 + 24 + 8;
}

// 70 is the 22 of the label plus the 48 of the box; 93 adds 23 below for the help line, which a
// narrow field has beside its box.
double alturaCampo(Tela& medida, const Campo& campo) {
  double h = campo.Largura > 0 ? 70 : 93;
  if (campo.Dica) h += 8 + alturaDica(medida, *campo.Dica, wCampo);
  return h;
}

void Desenho::montarCampo(const Campo& campo, double y) {
  Geometria g;
  g.ID = campo.ID;
  g.area = "campo:" + campo.ID;
  g.Prefixo = campo.Prefixo;
  g.Sufixo = campo.Sufixo;
  g.Exemplo = campo.Exemplo;
  g.Ajuda = campo.Ajuda;
  g.y = y;
  g.estreito = campo.Largura > 0;
  g.w = g.estreito ? campo.Largura : wCampo;

  // Only the box is clickable, not the label or the help text. This has to run before g is moved
  // into the animated operation.
  areas.push_back({g.area, xCampo, y + 22, g.w, altCaixa});
  fixo([rotulo = campo.Rotulo, y](Tela& t, const Estado&) {
    t.texto(rotulo, true, 0, cinzaClaro, 13, 56, y, wCampo, 1.5);
  });
  animado([g = std::move(g)](Tela& t, const Estado& s) { desenharCaixa(t, s, g); });
  if (campo.Dica) montarDica(*campo.Dica, y + 101);
}

void Desenho::montarDica(const Dica& dica, double y) {
  Tela medida(nullptr, e);
  double th = 0;
  alturaDica(medida, dica, wCampo, &th);
  // The same 36 + th + 10 as in alturaDica; the two must change together.
  const double ya = y + th + 46;
  const double xp = xCampo + 40;
  const double wp = medida.largura(dica.Prefixo, false, 13);
  const double wd = medida.largura(dica.Destaque, true, 13);
  // The lit frame starts 5 before xd, right where the prefix ends, and ends 5 past the highlighted
  // run, where the suffix starts.
  const double xd = xp + wp + 5;

  fixo([dica, y, th, ya, xp, xd, wd](Tela& t, const Estado&) {
    t.ret(cinzaEscuro, xCampo, y, wCampo, th + 104, 14, 0.55);
    t.ret(fundoDica, xCampo + 1, y + 1, wCampo - 2, th + 102, 13);
    t.bola(marcaDica, 77, y + 22, 9);
    t.texto("?", true, 1, ciano, 12.5, 68, y + 13, 18, 1.5);
    t.texto(dica.Titulo, true, 0, corTexto, 13.5, 94, y + 12, wCampo - 54, 1.5);
    t.texto(dica.Texto, false, 0, cinzaClaro, 12.5, 68, y + 36, wCampo - 28, 1.45);
    t.ret(barraDica, 68, ya, 404, 34, 17);
    cadeado(t, cinza, 83, ya + 20);
    t.texto(dica.Prefixo, false, 0, cinza, 13, xp, ya + 7, 200, 1.5);
    t.texto(dica.Sufixo, false, 0, cinza, 13, xd + wd + 5, ya + 7, 240, 1.5);
  });

  // The sample tenant breathes and an arrow bobs under it, so the eye finds the part to copy.
  animado([destaque = dica.Destaque, legenda = dica.Legenda, ya, xd, wd](Tela& t, const Estado& s) {
    // One breath lasts 2π / 3.2, about 1.96 s. The same v moves the opacity between 0.30 and 0.48
    // and lowers the arrow by up to 1.5 units.
    const double v = std::sin(3.2 * s.T);
    t.ret(t.degradeMarca(xd - 40, ya, xd + wd + 60, ya), xd - 5, ya + 5, wd + 10, 24, 8,
          0.3 + 0.18 * (0.5 + 0.5 * v));
    t.texto(destaque, true, 0, corTexto, 13, xd, ya + 7, wd + 4, 1.5);
    const double xm = xd + wd / 2;
    const double ay = ya + 37 + 1.5 * (0.5 + 0.5 * v);
    t.poli(ciano, {{xm, ay}, {xm + 5, ay + 6}, {xm - 5, ay + 6}});
    t.texto(legenda, true, 0, ciano, 12, xm + 10, ya + 36, t.largura(legenda, true, 12) + 4, 1.5);
  });
}

}  // namespace tocaviso::visual
