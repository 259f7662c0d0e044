// Drawing of text fields and hint boxes: the label and hint box are static, the box itself is
// drawn again only when focus, hover, typed text, errors or the caret change it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "cenas/campos.hpp"
#include "cenas/desenho.hpp"
#include "visual/icones.hpp"
#include "visual/paleta.hpp"
#include "visual/quadro_rapido.hpp"

namespace tocaviso::cenas {

namespace {

constexpr double kXCampo = 54, kWCampo = 432;
constexpr double kAltCaixa = 48;
constexpr double kPxValor = 15.5;
constexpr std::string_view kReticencias = "…";
const std::string kNada;

// A value still being typed as a whole address (its scheme, a dot or a slash in it).
bool ehEnderecoEmCurso(const std::string& valor) {
  return valor.find_first_of(":/.") != std::string::npos;
}

constexpr visual::Cor kErroTexto{0xFF, 0x7A, 0x7F, 255};
constexpr visual::Cor kFundoDica{0x18, 0x18, 0x18, 255};
constexpr visual::Cor kBarraDica{0x2C, 0x2C, 0x2C, 255};
constexpr visual::Cor kMarcaDica{0x2A, 0x17, 0x45, 255};

struct Geometria {
  std::string id, area, prefixo, sufixo, exemplo, ajuda;
  double y = 0, w = 0;
  bool estreito = false;  // Largura set: text centred, help line beside the box
  double pxAjuda = 12.5;  // the help line's size
  double pxValor = kPxValor;
};

// What the box shows, all of it read from the frame's state: the pixels it leaves are kept under
// this, so a frame that only advances the clock copies them.
struct EstadoCaixa {
  const std::string& erro;
  const std::string& valor;
  bool focado, sobre, cursor;
  size_t posicao;  // the caret, a byte offset into the value
  bool selecao;    // the whole value selected

  std::string chave() const {
    std::string k;
    k.reserve(erro.size() + valor.size() + 16);
    k += focado ? 'f' : '-';
    k += sobre ? 's' : '-';
    k += cursor ? 'c' : '-';
    k += selecao ? 'a' : '-';
    k += std::to_string(posicao);
    k += erro;
    k += '\x1f';
    k += valor;
    return k;
  }
};

void desenharMiolo(visual::Tela& t, const Geometria& g, const EstadoCaixa& c) {
  const std::string& erro = c.erro;
  const bool focado = c.focado;
  const double yc = g.y + 22;

  // The box is redrawn every frame; its shapes never move, so their coverage is kept per scene
  // under keys of this field (the inner one per border width).
  const double e = t.e;
  const double cx = (kXCampo + g.w / 2) * e, cy = (yc + kAltCaixa / 2) * e;
  double borda = 1.2;
  if (!erro.empty())
    borda = 1.6;
  else if (focado)
    borda = 1.8;
  if (focado && erro.empty()) {
    const visual::Mascara& brilho = t.mascaraDe(
        "foco:" + g.id,
        t.formaSombra(visual::retArredondado(cx, cy, g.w / 2 * e, kAltCaixa / 2 * e, 12 * e), 10),
        kXCampo - 10, yc - 10, kXCampo + g.w + 10, yc + kAltCaixa + 10);
    aplicarRapido(t, brilho, tintaLisa(visual::kRoxo), 0.22);
  }
  const visual::Mascara* fora = &t.mascaraDe(
      "caixa:" + g.id, visual::retArredondado(cx, cy, g.w / 2 * e, kAltCaixa / 2 * e, 12 * e),
      kXCampo, yc, kXCampo + g.w, yc + kAltCaixa);
  // Without a cache the canvas hands out one scratch mask, which the next call overwrites.
  std::optional<visual::Mascara> copia;
  if (!t.cache) fora = &copia.emplace(*fora);
  const double wi = g.w - 2 * borda, hi = kAltCaixa - 2 * borda;
  char chave[16];
  std::snprintf(chave, sizeof chave, ":%.1f", borda);
  const visual::Mascara& miolo =
      t.mascaraDe("miolo:" + g.id + chave,
                  visual::retArredondado(cx, cy, wi / 2 * e, hi / 2 * e, (12 - borda) * e),
                  kXCampo + borda, yc + borda, kXCampo + borda + wi, yc + borda + hi);
  // Only the border ring of the outer shape shows: the opaque inside covers the rest.
  const visual::Mascara& anelBorda = mascaraVisivel(t, "borda:" + g.id + chave, *fora, miolo);
  if (!erro.empty())
    aplicarRapido(t, anelBorda, tintaLisa(visual::kVermelho));
  else if (focado)
    aplicarRapido(
        t, anelBorda,
        tabelarColunas(t, t.degradeMarca(kXCampo, yc, kXCampo + g.w, yc), kXCampo, kXCampo + g.w));
  else
    aplicarRapido(t, anelBorda, tintaLisa(c.sobre ? visual::kCinza : visual::kCinzaEscuro));
  aplicarRapido(t, miolo, tintaLisa(visual::kGrafiteEscuro));

  const std::string& valor = c.valor;
  std::string mostrado;
  visual::Cor corMostrado = visual::kCorTexto;
  // A placeholder is drawn light, in the help lines' grey: an example, never taken for a value.
  bool negrito = true;
  if (!valor.empty()) {
    mostrado = valor;
  } else if (!focado) {
    mostrado = g.exemplo;
    corMostrado = visual::kCinza;
    negrito = false;
  }

  // An address being typed is its own prefix and suffix.
  const bool endereco = ehEnderecoEmCurso(valor);
  const std::string& prefixo = endereco ? kNada : g.prefixo;
  const std::string& sufixo = endereco ? kNada : g.sufixo;
  const Encaixe enc =
      encaixar(t, prefixo, std::move(mostrado), sufixo, g.w - 28, g.pxValor, negrito);
  const bool comPrefixo = enc.comPrefixo;
  const double wPrefixo = enc.wPrefixo, wTexto = enc.wTexto, wSufixo = enc.wSufixo;
  mostrado = enc.texto;

  double x = g.estreito ? kXCampo + (g.w - (wPrefixo + wTexto + wSufixo)) / 2 : kXCampo + 14;
  // A raised size keeps the line's middle on the box's.
  const double yLinha = yc + 12.5 - 0.75 * (g.pxValor - kPxValor);
  if (comPrefixo) {
    t.texto(prefixo, false, 0, visual::kCinza, g.pxValor, x, yLinha, wPrefixo + 4, 1.5);
    x += wPrefixo;
  }
  if (focado && c.selecao && !valor.empty())
    t.ret(visual::kRoxo, x - 1, yc + 12, wTexto + 3, 24, 3, 0.55);
  if (!mostrado.empty())
    t.texto(mostrado, negrito, 0, corMostrado, g.pxValor, x, yLinha, wTexto + 4, 1.5);
  // In an empty field the caret stands alone before the suffix, clear of its dot.
  const double folga = focado && valor.empty() ? 4 : 1;
  if (c.cursor && !c.selecao) {
    double cx = x;
    if (!valor.empty()) {
      const size_t pos = std::min(c.posicao, valor.size());
      if (pos >= valor.size()) {
        cx = x + wTexto + 1;
      } else if (mostrado == valor) {
        cx = x + t.largura(valor.substr(0, pos), true, g.pxValor) + 0.5;
      } else {
        // Behind the ellipsis the value's start is hidden: a caret there sits after the "…".
        const size_t oculto = valor.size() - (mostrado.size() - kReticencias.size());
        cx = x +
             t.largura(pos <= oculto
                           ? std::string(kReticencias)
                           : std::string(kReticencias) + valor.substr(oculto, pos - oculto),
                       true, g.pxValor) +
             0.5;
      }
    }
    t.ret(visual::kCiano, cx, yc + 13, 1.8, 22, 0.9);
  }
  if (!sufixo.empty())
    t.texto(sufixo, false, 0, visual::kCinza, g.pxValor, x + wTexto + folga, yLinha, wSufixo + 4,
            1.5);
}

void desenharCaixa(visual::Tela& t, const Estado& s, const Geometria& g, visual::Memoria& memoria) {
  const std::string& erro = valorDe(s.erros, g.id);
  const bool focado = s.foco == g.id;
  const double yc = g.y + 22;
  const EstadoCaixa caixa{erro,
                          valorDe(s.valores, g.id),
                          focado,
                          s.apontado == g.area,
                          focado && std::fmod(s.t, 1.06) < 0.6,
                          focado ? s.cursor : valorDe(s.valores, g.id).size(),
                          focado && s.selecao};
  // The focus glow reaches 10 units around the box; everything else of it lies inside.
  memoria.desenhar(t, caixa.chave(), kXCampo - 10, yc - 10, kXCampo + g.w + 10, yc + kAltCaixa + 10,
                   [&](visual::Tela& tela) { desenharMiolo(tela, g, caixa); });

  const std::string& aviso = valorDe(s.avisos, g.id);
  const std::string& ajuda = !erro.empty() ? erro : !aviso.empty() ? aviso : g.ajuda;
  const visual::Cor corAjuda = !erro.empty()    ? kErroTexto
                               : !aviso.empty() ? visual::kAmbarClaro
                                                : visual::kCinza;
  if (ajuda.empty()) return;
  if (!g.estreito) {
    t.texto(ajuda, false, 0, corAjuda, g.pxAjuda, 56, yc + kAltCaixa + 5, kWCampo, 1.45);
  } else {
    const double m = kWCampo - g.w - 16;
    visual::Tela medida(nullptr, t.e);
    const double alt = medida.texto(ajuda, false, 0, corAjuda, g.pxAjuda, 0, 0, m, 1.45);
    // Centred on the box; one taller than the box hangs from its top, clear of the label above.
    t.texto(ajuda, false, 0, corAjuda, g.pxAjuda, kXCampo + g.w + 16,
            yc + std::max(0.0, (kAltCaixa - alt) / 2), m, 1.45);
  }
}

}  // namespace

Encaixe encaixar(const visual::Tela& t, std::string_view prefixo, std::string texto,
                 std::string_view sufixo, double espaco, double px, bool negrito) {
  // The end of a long value stays visible: the prefix goes first, then the value's beginning gives
  // way to an ellipsis.
  Encaixe r;
  r.comPrefixo = !prefixo.empty();
  r.wSufixo = t.largura(sufixo, false, px);
  r.wPrefixo = t.largura(prefixo, false, px);
  r.wTexto = t.largura(texto, negrito, px);
  if (r.wPrefixo + r.wTexto + r.wSufixo > espaco) {
    r.comPrefixo = false;
    r.wPrefixo = 0;
  }
  while (r.wPrefixo + r.wTexto + r.wSufixo > espaco && contarCodigos(texto) > 1) {
    std::string_view v = texto;
    if (v.substr(0, 3) == kReticencias) v.remove_prefix(3);
    if (!v.empty()) v.remove_prefix(tamanhoPrimeiro(v));
    texto = std::string(kReticencias) + std::string(v);
    r.wTexto = t.largura(texto, negrito, px);
  }
  r.texto = std::move(texto);
  return r;
}

size_t Desenho::cursorEm(const std::string& campo, const std::string& valor, int x) const {
  const Campo* c = nullptr;
  for (const Campo& k : cena_.campos)
    if (k.id == campo) c = &k;
  if (!c || valor.empty()) return valor.size();
  // The same fitting as the box's drawing.
  visual::Tela medida(nullptr, e_);
  const bool estreito = c->largura > 0;
  const double w = estreito ? c->largura : kWCampo;
  const double px = corpo(kPxValor);
  const bool endereco = ehEnderecoEmCurso(valor);
  const Encaixe enc = encaixar(medida, endereco ? kNada : c->prefixo, valor,
                               endereco ? kNada : c->sufixo, w - 28, px);
  double x0 =
      estreito ? kXCampo + (w - (enc.wPrefixo + enc.wTexto + enc.wSufixo)) / 2 : kXCampo + 14;
  if (enc.comPrefixo) x0 += enc.wPrefixo;
  // Behind a leading "…" the value's start is hidden: its boundaries are those of the tail shown.
  const bool cortado = enc.texto != valor;
  const size_t oculto = cortado ? valor.size() - (enc.texto.size() - kReticencias.size()) : 0;
  const double alvo = x / e_;
  size_t melhor = valor.size();
  double distancia = -1;
  for (size_t b = oculto;; b += tamanhoPrimeiro(std::string_view(valor).substr(b))) {
    const std::string antes =
        cortado ? std::string(kReticencias) + valor.substr(oculto, b - oculto) : valor.substr(0, b);
    const double d = std::abs(x0 + medida.largura(antes, true, px) - alvo);
    if (distancia < 0 || d < distancia) {
      distancia = d;
      melhor = b;
    }
    if (b >= valor.size()) break;
  }
  return melhor;
}

double alturaDica(visual::Tela& medida, const Dica& dica, double w, double* th, double px) {
  const double t = medida.texto(dica.texto, false, 0, visual::kCinzaClaro, px, 0, 0, w - 28, 1.45);
  if (th) *th = t;
  return 36 + t + 10 + 34 + 24 + 8;
}

double alturaCampo(visual::Tela& medida, const Campo& campo) {
  double h = campo.largura > 0 ? 70 : 93;
  if (campo.dica) h += 8 + alturaDica(medida, *campo.dica, kWCampo);
  return h;
}

namespace {

// The label above the box, the box and the help line (under the box, or beside a narrow one), in
// the compact layout: the help line takes the height its text needs at the raised size.
double alturaSemDica(visual::Tela& medida, const Campo& campo, double px) {
  if (campo.ajuda.empty()) return 22 + kAltCaixa;
  if (campo.largura > 0) {
    const double m = kWCampo - campo.largura - 16;
    return 22 + std::max(kAltCaixa,
                         medida.texto(campo.ajuda, false, 0, visual::kCinza, px, 0, 0, m, 1.45));
  }
  return 22 + kAltCaixa + 5 +
         medida.texto(campo.ajuda, false, 0, visual::kCinza, px, 0, 0, kWCampo, 1.45);
}

}  // namespace

bool Desenho::dicaFechada(const Campo& campo) const {
  return campo.dica && disp_.compacta && !disp_.dicaAberta(campo.id);
}

double Desenho::alturaDicaFechada(visual::Tela& medida, const Dica& dica) const {
  return std::max(36.0, medida.texto(dica.titulo, true, 0, visual::kCorTexto, corpo(13.5), 0, 0,
                                     kWCampo - 80, 1.5) +
                            14);
}

double Desenho::alturaDoCampo(visual::Tela& medida, const Campo& campo) const {
  if (!disp_.compacta) return alturaCampo(medida, campo);
  double h = alturaSemDica(medida, campo, corpo(12.5));
  if (dicaFechada(campo))
    h += 8 + alturaDicaFechada(medida, *campo.dica);
  else if (campo.dica)
    h += 8 + alturaDica(medida, *campo.dica, kWCampo, nullptr, corpo(12.5));
  return h;
}

std::vector<std::string> Desenho::paradas() const {
  // The hint boxes come after every field: Tab from one field still goes to the next, as the
  // shop's hands expect, and the boxes are there for whoever tabs on.
  std::vector<std::string> r;
  for (const Campo& c : cena_.campos) r.push_back(c.id);
  for (const Campo& c : cena_.campos)
    if (c.dica && disp_.compacta) r.push_back(idDaDica(c.id));
  // Then what the scene answers with, in reading order: the links of its lines and under its
  // list, and its buttons. Each one shows the keyboard's focus; Enter or Space chooses it.
  for (const Item& i : cena_.itens) {
    if (i.acao) r.push_back(i.acao->id);
    if (i.link) r.push_back(i.link->id);
  }
  for (size_t i = 0; i < std::min<size_t>(cena_.links.size(), 2); ++i)
    if (!cena_.links[i].rotulo.empty()) r.push_back(cena_.links[i].id);
  for (size_t i = 0; i < std::min<size_t>(cena_.botoes.size(), 2); ++i)
    r.push_back(cena_.botoes[i].id);
  return r;
}

void Desenho::montarCampo(const Campo& campo, double y) {
  Geometria g;
  g.id = campo.id;
  g.area = "campo:" + campo.id;
  g.prefixo = campo.prefixo;
  g.sufixo = campo.sufixo;
  g.exemplo = campo.exemplo;
  g.ajuda = campo.ajuda;
  g.y = y;
  g.estreito = campo.largura > 0;
  g.w = g.estreito ? campo.largura : kWCampo;
  g.pxAjuda = corpo(12.5);
  g.pxValor = corpo(kPxValor);

  areas_.push_back({g.area, kXCampo, y + 22, g.w, kAltCaixa});
  // A label raised above the regular layout's 13 grows upwards, so it keeps its gap to the box.
  const double pxRotulo = corpo(13);
  fixo([rotulo = campo.rotulo, y = y - 1.5 * (pxRotulo - 13), pxRotulo](visual::Tela& t,
                                                                        const Estado&) {
    t.texto(rotulo, true, 0, visual::kCinzaClaro, pxRotulo, 56, y, kWCampo, 1.5);
  });
  // The focus glow reaches 10 units around the box; the help line, or the error that replaces
  // it, runs below it (beside it in a narrow field) as many lines as the text needs.
  const double yc = y + 22;
  const Regiao brilho{kXCampo - 10, yc - 10, kXCampo + g.w + 10, yc + kAltCaixa + 10};
  auto onde = [brilho, ajuda = g.ajuda, estreito = g.estreito, w = g.w, id = g.id, yc,
               px = g.pxAjuda, medida = visual::Tela(nullptr, e_), medido = std::string(),
               alt = 0.0, feito = false](const Estado& s) mutable {
    const std::string& erro = valorDe(s.erros, id);
    const std::string& aviso = valorDe(s.avisos, id);
    const std::string& texto = !erro.empty() ? erro : !aviso.empty() ? aviso : ajuda;
    if (texto.empty()) return brilho;
    if (!feito || texto != medido) {
      feito = true;
      medido = texto;
      const double largura = estreito ? kWCampo - w - 16 : kWCampo;
      alt = medida.texto(texto, false, 0, visual::kCinza, px, 0, 0, largura, 1.45);
    }
    if (estreito)
      return Regiao{brilho.x0, brilho.y0, kXCampo + kWCampo,
                    std::max(brilho.y1, yc + std::max(0.0, (kAltCaixa - alt) / 2) + alt)};
    return Regiao{brilho.x0, brilho.y0, brilho.x1, std::max(brilho.y1, yc + kAltCaixa + 5 + alt)};
  };
  animado(std::move(onde),
          [g = std::move(g), memoria = visual::Memoria()](
              visual::Tela& t, const Estado& s) mutable { desenharCaixa(t, s, g, memoria); });
  if (!campo.dica) return;
  visual::Tela medida(nullptr, e_);
  const double topo = y + (disp_.compacta ? alturaSemDica(medida, campo, corpo(12.5)) : 93) + 8;
  if (dicaFechada(campo))
    montarDicaFechada(campo, topo);
  else
    montarDica(campo, topo);
}

namespace {

// The chevron of a folding hint box: pointing down while it is folded, up while open; cyan with
// the keyboard's focus.
void desenharDobra(visual::Tela& t, double cy, bool aberta, bool focada) {
  const double d = aberta ? -2.5 : 2.5;
  if (focada) t.bola(visual::kBranco, 462, cy, 13, 0.16);
  t.linhas(focada ? visual::kCiano : visual::kCinzaClaro,
           {{457, cy - d}, {462, cy + d}, {467, cy - d}}, 2);
}

}  // namespace

void Desenho::montarDicaFechada(const Campo& campo, double y) {
  visual::Tela medida(nullptr, e_);
  const Dica& dica = *campo.dica;
  const double h = alturaDicaFechada(medida, dica);
  const double px = corpo(13.5);
  const std::string id = idDaDica(campo.id);
  areas_.push_back({id, kXCampo, y, kWCampo, h});
  // The whole row reacts to hover and focus, as the field boxes do; drawn again only when one
  // of them changes.
  animado(
      Regiao{kXCampo - 1, y - 1, kXCampo + kWCampo + 1, y + h + 1},
      [titulo = dica.titulo, id, y, h, px, memoria = visual::Memoria()](visual::Tela& t,
                                                                        const Estado& s) mutable {
        const bool focada = s.foco == id, sobre = s.apontado == id;
        const std::string chave{focada ? 'f' : '-', sobre ? 's' : '-'};
        memoria.desenhar(t, chave, kXCampo, y, kXCampo + kWCampo, y + h, [&](visual::Tela& tela) {
          if (focada)
            tela.ret(tela.degradeMarca(kXCampo, y, kXCampo + kWCampo, y), kXCampo, y, kWCampo, h,
                     14);
          else
            tela.ret(sobre ? visual::kCinza : visual::kCinzaEscuro, kXCampo, y, kWCampo, h, 14,
                     sobre ? 1 : 0.55);
          const double b = focada ? 1.8 : 1;
          tela.ret(kFundoDica, kXCampo + b, y + b, kWCampo - 2 * b, h - 2 * b, 14 - b);
          const double cy = y + h / 2;
          tela.bola(kMarcaDica, 77, cy, 9);
          tela.texto("?", true, 1, visual::kCiano, 12.5, 68, cy - 9, 18, 1.5);
          tela.texto(titulo, true, 0, visual::kCorTexto, px, 94, cy - 0.75 * px, kWCampo - 80, 1.5);
          desenharDobra(tela, cy, false, focada);
        });
      });
}

void Desenho::montarDica(const Campo& campo, double y) {
  const Dica& dica = *campo.dica;
  visual::Tela medida(nullptr, e_);
  const double pxTexto = corpo(12.5), pxTitulo = corpo(13.5), pxEndereco = corpo(13);
  const double pxLegenda = corpo(12);
  double th = 0;
  alturaDica(medida, dica, kWCampo, &th, pxTexto);
  const double ya = y + th + 46;
  const double xp = kXCampo + 40;
  const double wp = medida.largura(dica.prefixo, false, pxEndereco);
  const double wd = medida.largura(dica.destaque, true, pxEndereco);
  const double xd = xp + wp + 5;
  // Raised sizes keep their line's middle where the regular size has it.
  const double dy = -0.75 * (pxEndereco - 13);
  textos_.push_back({"dica-titulo:" + campo.id, 94, y + 4, kWCampo - 54, 30});
  textos_.push_back({"dica-texto:" + campo.id, 68, y + 36, kWCampo - 28, th});
  // The sample address and the caption under it.
  textos_.push_back({"dica-endereco:" + campo.id, 68, ya, 404, 56});

  fixo([dica, y, th, ya, xp, xd, wd, pxTexto, pxTitulo, pxEndereco, dy](visual::Tela& t,
                                                                        const Estado&) {
    t.ret(visual::kCinzaEscuro, kXCampo, y, kWCampo, th + 104, 14, 0.55);
    t.ret(kFundoDica, kXCampo + 1, y + 1, kWCampo - 2, th + 102, 13);
    t.bola(kMarcaDica, 77, y + 22, 9);
    t.texto("?", true, 1, visual::kCiano, 12.5, 68, y + 13, 18, 1.5);
    t.texto(dica.titulo, true, 0, visual::kCorTexto, pxTitulo, 94,
            y + 12 - 0.75 * (pxTitulo - 13.5), kWCampo - 54, 1.5);
    t.texto(dica.texto, false, 0, visual::kCinzaClaro, pxTexto, 68, y + 36, kWCampo - 28, 1.45);
    t.ret(kBarraDica, 68, ya, 404, 34, 17);
    cadeado(t, visual::kCinza, 83, ya + 20);
    t.texto(dica.prefixo, false, 0, visual::kCinza, pxEndereco, xp, ya + 7 + dy, 200, 1.5);
    t.texto(dica.sufixo, false, 0, visual::kCinza, pxEndereco, xd + wd + 5, ya + 7 + dy, 240, 1.5);
  });
  if (disp_.compacta) {
    // Open in the compact layout: its title folds it again.
    const std::string id = idDaDica(campo.id);
    areas_.push_back({id, kXCampo, y, kWCampo, 36});
    animado(Regiao{448, y + 8, 476, y + 36}, [id, y](visual::Tela& t, const Estado& s) {
      desenharDobra(t, y + 22, true, s.foco == id || s.apontado == id);
    });
  }

  // The sample tenant breathes and an arrow bobs under it, so the eye finds the part to copy; the
  // caption beside the arrow stays still, in the static layer.
  const double xm = xd + wd / 2;
  fixo([legenda = dica.legenda, xm, ya, pxLegenda](visual::Tela& t, const Estado&) {
    t.texto(legenda, true, 0, visual::kCiano, pxLegenda, xm + 10, ya + 36,
            t.largura(legenda, true, pxLegenda) + 4, 1.5);
  });
  animado(
      Regiao{std::min(xd - 6, xm - 6), ya + 4, std::max(xd + wd + 6, xm + 6), ya + 45},
      [destaque = dica.destaque, ya, xd, wd, xm, pxEndereco, dy](visual::Tela& t, const Estado& s) {
        const double v = std::sin(3.2 * s.t);
        const double e = t.e;
        const double x0 = xd - 5, y0 = ya + 5, w = wd + 10, h = 24;
        const visual::Mascara& fundo = t.mascaraDe(
            "destaque:" + std::to_string(ya),
            visual::retArredondado((x0 + w / 2) * e, (y0 + h / 2) * e, w / 2 * e, h / 2 * e, 8 * e),
            x0, y0, x0 + w, y0 + h);
        aplicarRapido(t, fundo,
                      tabelarColunas(t, t.degradeMarca(xd - 40, ya, xd + wd + 60, ya), x0, x0 + w),
                      0.3 + 0.18 * (0.5 + 0.5 * v));
        t.texto(destaque, true, 0, visual::kCorTexto, pxEndereco, xd, ya + 7 + dy, wd + 4, 1.5);
        const double ay = ya + 37 + 1.5 * (0.5 + 0.5 * v);
        t.poli(visual::kCiano, {{xm, ay}, {xm + 5, ay + 6}, {xm - 5, ay + 6}});
      });
}

}  // namespace tocaviso::cenas
