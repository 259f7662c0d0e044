// The card's layout: positions computed once from the scene and its measured texts, and the draw
// operations of the card, badge, steps, bullet rows, buttons and footer. Fields and hint boxes are
// laid out in campos_desenho.cpp; frames are composed in quadro.cpp.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "cenas/desenho.hpp"
#include "visual/icones.hpp"
#include "visual/paleta.hpp"
#include "visual/quadro_rapido.hpp"

namespace tocaviso::cenas {

namespace {

// Card geometry in logical units: the window is 540 wide and the card leaves 30 of margin around
// it, room for its shadow.
constexpr double kXCartao = 30, kYCartao = 30, kWCartao = 480, kRaioCartao = 22;
constexpr double kCxSelo = 270;
constexpr double kXEtapa[3] = {140, 270, 400};
constexpr double kXColuna = 54, kWColuna = 432;
constexpr double kRaioBotao = 16;
// A step's label is centred under it, in a box as wide as the steps are apart.
constexpr double kWRotulo = 130;

// The vertical rhythm of each layout, in logical units. The compact one gives up height where the
// eye does not miss it: the header band, the gaps, the buttons' thickness.
struct Ritmo {
  double fimBanda;    // lower edge of the header band, where the badge sits
  double tituloSelo;  // from the band's edge to the title
  double aposTitulo;  // from the title to the text under it
  double etapaAcima;  // from the text to the steps' centre line
  double antesCampo;  // above each field
  double antesItens;  // above the bullet rows
  double entreItens;  // between bullet rows
  double alturaItem;  // a bullet row's least height
  double antesBotao;  // above the primary button
  double altBotao;    // the primary button's height
  double secundario;  // from the primary button's bottom to the footer rule, with two buttons
  double semSecundario;
};
constexpr Ritmo kRitmoRegular{142, 52, 8, 34, 16, 14, 6, 36, 20, 56, 48, 10};
constexpr Ritmo kRitmoCompacto{112, 50, 6, 28, 10, 10, 4, 32, 14, 46, 40, 8};
// A compact list gives the rows what the header can spare: a shallow band, the title close under
// the badge.
constexpr Ritmo kRitmoLista{84, 28, 4, 28, 10, 10, 4, 32, 8, 44, 38, 8};

// A list in the compact layout: its confirmation shares the line of the page links.
bool ehListaCompacta(const Disposicao& d, const Cena& c) { return d.compacta && !c.linhas.empty(); }

const Ritmo& ritmoDe(const Disposicao& d, const Cena& c) {
  if (!d.compacta) return kRitmoRegular;
  return ehListaCompacta(d, c) ? kRitmoLista : kRitmoCompacto;
}

double frac(double v) { return v - std::floor(v); }

bool comChevrons(int tipo) {
  return tipo == TipoPadrao || tipo == TipoSucesso || tipo == TipoConfigurar;
}

// The header band: rounded at the top, square at the bottom at `fim`, in device pixels.
auto formaBanda(double e, double fim) {
  return [r = visual::retArredondado(270 * e, 108 * e, 240 * e, 78 * e, kRaioCartao * e),
          fim = fim * e](double x, double y) { return std::max(r(x, y), y - fim); };
}

void desenharCartao(visual::Tela& t, double altura, double fim) {
  const double e = t.e;
  t.sombra(visual::kPreto, kXCartao, kYCartao + 10, kWCartao, altura, kRaioCartao, 26, 0.32);
  t.sombra(visual::kPreto, kXCartao, kYCartao + 2, kWCartao, altura, kRaioCartao, 6, 0.16);
  t.ret(visual::kGrafite, kXCartao, kYCartao, kWCartao, altura, kRaioCartao);
  t.ret(visual::kGrafiteEscuro, kXCartao, kYCartao, kWCartao, fim - kYCartao, kRaioCartao);
  t.ret(visual::kGrafiteEscuro, kXCartao, fim - 22, kWCartao, 22, 0);
  t.ret(t.degradeMarca(kXCartao, fim - 4, kXCartao + kWCartao, fim - 4), kXCartao, fim - 4,
        kWCartao, 4, 0);
  // Two faint lights on the band keep the dark header from looking flat.
  const auto banda = formaBanda(e, fim);
  const visual::Circulo luz1 = visual::circulo(480 * e, 20 * e, 120 * e);
  t.preencher([&](double x, double y) { return std::max(banda(x, y), luz1(x, y)); },
              tintaLisa(visual::kBranco), 360, 30, 510, fim, 0.03);
  const visual::Circulo luz2 = visual::circulo(50 * e, (fim + 30) * e, 90 * e);
  t.preencher([&](double x, double y) { return std::max(banda(x, y), luz2(x, y)); },
              tintaLisa(visual::kBranco), 30, fim - 60, 140, fim, 0.025);
  t.logo(54, 52, 19);
}

// Two rings that rise from behind the badge, half a period apart.
void desenharOndas(visual::Tela& t, double tempo, double fim) {
  const double e = t.e;
  for (int i = 0; i < 2; ++i) {
    const double m = frac(0.55 * tempo + 0.5 * i);
    const double r = 42 + 34 * m;
    const double cx = kCxSelo * e, cy = fim * e, rd = r * e, meia = 1.25 * e;
    // Cut at the band's lower edge, and at the card's top where a shallow band brings it near.
    const double topo = (kYCartao + 6) * e;
    auto metade = [=](double x, double y) {
      const double dx = x - cx, dy = y - cy;
      return std::max({std::abs(std::sqrt(dx * dx + dy * dy) - rd) - meia, dy, topo - y});
    };
    t.preencherColunas(metade, tintaLisa(visual::kBranco), kCxSelo - r - 4,
                       std::max(fim - r - 4, kYCartao + 6), kCxSelo + r + 4, fim, 0.55 * (1 - m),
                       visual::ColunasAnel{cx, cy, rd - meia - 0.5, rd + meia + 0.5});
  }
}

void desenharFundoSelo(visual::Tela& t, visual::Cor tinta, double fim) {
  const double e = t.e;
  t.preencher(t.formaSombra(visual::circulo(kCxSelo * e, (fim + 6) * e, 36 * e), 18),
              tintaLisa(visual::kPreto), 214, fim - 56, 326, fim + 62, 0.16);
  t.bola(visual::kGrafite, kCxSelo, fim, 36);
  t.bola(tinta, kCxSelo, fim, 30);
}

// The success badge: a green disc that grows while its check mark draws itself, under confetti.
void desenharSucesso(visual::Tela& t, double tempo, double fim) {
  double p = visual::clamp((tempo - 0.15) / 0.55, 0, 1);
  p = 1 - (1 - p) * (1 - p) * (1 - p);
  t.bola(visual::kVerde, kCxSelo, fim, (0.6 + 0.4 * p) * 24);
  linhasParcial(t, visual::kBranco, {{258, fim + 1}, {267, fim + 10}, {283, fim - 9}}, 5, p);
  // Off the logo and the help and close buttons, which stay readable and clickable.
  confete(t, tempo, kXCartao, kYCartao, kWCartao, fim - kYCartao,
          {{54, 40, 156, 70}, {428, 42, 498, 74}});
}

void desenharEtapaAtiva(visual::Tela& t, double x, double y, int n, double fase, double digito) {
  const double m = frac(fase);
  t.anel(visual::kRoxo, x, y, 14 + 9 * m, 2, 0.5 * (1 - m));
  t.bola(visual::kRoxo, x, y, 14);
  t.texto(std::to_string(n), true, 1, visual::kBranco, digito, x - 14,
          y - 10 - 0.75 * (digito - 13), 28, 1.5);
}

// The current step pulses, and all three do at kEtapasPulsando; the others are still.
bool etapaPulsa(int etapa, int n) { return etapa == kEtapasPulsando || n == etapa; }

// The steps that pulse (`pulsantes`) or the still ones.
void desenharEtapas(visual::Tela& t, int etapa, double ys, double tempo, bool pulsantes,
                    double digito) {
  for (int n = 1; n <= 3; ++n) {
    if (etapaPulsa(etapa, n) != pulsantes) continue;
    const double x = kXEtapa[n - 1];
    if (etapa == kEtapasPulsando) {
      desenharEtapaAtiva(t, x, ys, n, 0.5 * tempo - 0.33 * (n - 1) + 1, digito);
    } else if (n < etapa) {
      t.bola(visual::kVerde, x, ys, 14);
      t.linhas(visual::kBranco, {{x - 5.5, ys}, {x - 1.5, ys + 4}, {x + 5.5, ys - 4}}, 2.6);
    } else if (n == etapa) {
      desenharEtapaAtiva(t, x, ys, n, 0.8 * tempo, digito);
    } else {
      t.bola(visual::kCinzaEscuro, x, ys, 14);
      t.bola(visual::kGrafite, x, ys, 12);
      t.texto(std::to_string(n), true, 1, visual::kCinza, digito, x - 14,
              ys - 10 - 0.75 * (digito - 13), 28, 1.5);
    }
  }
}

void desenharConectores(visual::Tela& t, int etapa, double ys,
                        const std::vector<std::string>& rotulos, double px) {
  for (int i = 1; i <= 2; ++i) {
    const double x = kXEtapa[i - 1] + 16;
    t.ret(visual::kCinzaEscuro, x, ys - 2, 98, 4, 2);
    if (etapa == kEtapasPulsando)
      t.ret(t.degradeMarca(kXEtapa[0], ys, kXEtapa[2], ys), x, ys - 2, 98, 4, 2);
    else if (i < etapa)
      t.ret(visual::kVerde, x, ys - 2, 98, 4, 2);
  }
  for (int n = 1; n <= 3; ++n) {
    bool forte = true;
    visual::Cor cor = visual::kCiano;
    if (n == etapa || etapa == kEtapasPulsando) {
    } else if (n < etapa) {
      cor = visual::kVerdeClaro;
    } else {
      cor = visual::kCinza;
      forte = false;
    }
    t.texto(rotulos[n - 1], forte, 1, cor, px, kXEtapa[n - 1] - kWRotulo / 2, ys + 22, kWRotulo,
            1.3);
  }
}

// The primary button's box height and its label's size.
struct FormaBotao {
  double alt = 56, px = 17;
};

void desenharBotaoPrincipal(visual::Tela& t, const Estado& s, const Botao& b, double yb,
                            bool chevrons, FormaBotao forma, visual::CamadaCheia& camada) {
  const double e = t.e;
  const double kAltBotao = forma.alt;
  // The glow and the body are the costliest shapes of a frame; their coverage is kept per scene.
  const visual::Mascara* brilho = &t.mascaraDe(
      "brilho",
      t.formaSombra(visual::retArredondado(270 * e, (yb + kAltBotao / 2 + 5) * e, 212 * e,
                                           (kAltBotao / 2 - 3) * e, kRaioBotao * e),
                    18),
      40, yb - 10, 500, yb + kAltBotao + 20);
  // Without a cache the canvas hands out one scratch mask, which the next call overwrites.
  std::optional<visual::Mascara> copia;
  if (!t.cache) brilho = &copia.emplace(*brilho);

  double tom = 0, dy = 0;
  if (s.pressionado == b.id) {
    tom = -0.1;
    dy = 1;
  } else if (s.apontado == b.id) {
    tom = 0.1;
  }
  const double topo = yb + dy;
  const visual::RetArredondado corpo = visual::retArredondado(
      270 * e, (topo + kAltBotao / 2) * e, kWColuna / 2 * e, kAltBotao / 2 * e, kRaioBotao * e);
  const std::string chaveCorpo = dy > 0 ? "botao1" : "botao0";
  const visual::Mascara& m =
      t.mascaraDe(chaveCorpo, corpo, kXColuna, topo, kXColuna + kWColuna, topo + kAltBotao);
  // Most of the glow lies under the opaque body; only what shows around it is blended.
  const visual::Mascara& halo = mascaraVisivel(t, dy > 0 ? "brilho:1" : "brilho:0", *brilho, m);
  aplicarRapido(t, halo, tintaLisa(kRosaBotao), 0.28 + 0.22 * (0.5 + 0.5 * std::sin(3.2 * s.t)));
  const visual::TintaColunas tinta =
      tabelarColunas(t, t.degradeMarca(kXColuna, topo, kXColuna + kWColuna, topo, tom), kXColuna,
                     kXColuna + kWColuna);

  const double wl = t.largura(b.rotulo, true, forma.px);
  double l = kXColuna + (kWColuna - wl) / 2;
  if (chevrons) l -= 17;
  // Centred in the box: 15 below the top of the regular 56-unit button.
  const double yRotulo = topo + 15 + (kAltBotao - 56) / 2 - 1.55 * (forma.px - 17) / 2;
  auto rotulo = [&](visual::Tela& tela) {
    tela.texto(b.rotulo, true, 0, visual::kBranco, forma.px, l, yRotulo, wl + 4, 1.55);
  };

  // A slanted sheen crosses the button for 1.1 s every 2.8 s.
  const double v = std::fmod(s.t, 2.8) / 1.1;
  if (v >= 0 && v < 1) {
    aplicarRapido(t, m, tinta, 1);
    const double xs = kXColuna - 60 + (120 + kWColuna) * v;
    const double base = topo + kAltBotao;
    const visual::Poligono faixa = visual::poligono({{xs * e, topo * e},
                                                     {(xs + 34) * e, topo * e},
                                                     {(xs + 10) * e, base * e},
                                                     {(xs - 24) * e, base * e}});
    t.preencher([&](double x, double y) { return std::max(faixa(x, y), corpo(x, y)); },
                tintaLisa(visual::kBranco), std::max(kXColuna, xs - 26), topo,
                std::min(486.0, xs + 36), base, 0.22);
    rotulo(t);
  } else {
    // Without the sheen, the body's inner cells and the label on them are the same in every
    // frame of this hover and press state: only the body's edge, over the pulsing glow, is drawn.
    aplicarRapido(t, mascaraSeparada(t, chaveCorpo + ":borda", m, false), tinta, 1);
    const visual::Mascara& cheia = mascaraSeparada(t, chaveCorpo + ":cheia", m, true);
    camada.desenhar(t, std::to_string(tom), cheia, [&](visual::Tela& tela) {
      aplicarRapido(tela, cheia, tinta, 1);
      rotulo(tela);
    });
  }

  if (chevrons) {
    const double ym = topo + kAltBotao / 2;
    for (int i = 0; i < 3; ++i) {
      const double j = l + wl + 14 + 7 * i;
      t.linhas(visual::kBranco, {{j, ym - 5.5}, {j + 5.5, ym}, {j, ym + 5.5}}, 2.6,
               0.35 + 0.65 * std::max(0.0, std::sin(5 * s.t - 0.9 * i)));
    }
  }
}

// The keyboard's focus on a button or a link: a cyan frame around it, as Tab moves it.
void anelDeFoco(visual::Tela& t, double x, double y, double w, double h) {
  t.linhas(visual::kCiano, {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}}, 2);
}

void desenharBotaoSecundario(visual::Tela& t, const Estado& s, const Botao& b, double y, double px,
                             double h) {
  visual::Cor cor = visual::kCinzaClaro;
  if (s.apontado == b.id) {
    cor = visual::kCorTexto;
    const double w = t.largura(b.rotulo, true, px);
    t.ret(visual::kCorTexto, 270 - w / 2, y + 27 + 1.6 * (px - 14), w, 1.5, 0.75, 0.7);
  }
  t.texto(b.rotulo, true, 1, cor, px, kXColuna, y + 5, kWColuna, 1.6);
  if (s.foco == b.id) anelDeFoco(t, 142, y + 2, 256, h - 4);
}

// The footer's note runs from the lock to the version, which keeps its own width at the right.
double larguraDaNota(const visual::Tela& t, const std::string& produto, const std::string& versao,
                     double px) {
  if (versao.empty()) return 354;
  const double w = t.largura(produto + " " + versao, false, px);
  return std::min(354.0, kXColuna + kWColuna - std::max(120.0, w + 12) - 72);
}

double escreverRodape(visual::Tela& t, double yr, const std::string& rodape,
                      const std::string& produto, const std::string& versao, double px) {
  double alt = 1.5 * px;
  if (!rodape.empty()) {
    // The lock stands on the first line's middle, 20 below the rule at the regular size.
    cadeado(t, visual::kCinza, 61, yr + 20 + 0.75 * (px - 12));
    alt = t.texto(rodape, false, 0, visual::kCinza, px, 72, yr + 11,
                  larguraDaNota(t, produto, versao, px), 1.5);
  }
  if (!versao.empty()) {
    const double w = std::max(120.0, t.largura(produto + " " + versao, false, px) + 4);
    t.texto(produto + " " + versao, false, 2, visual::kCinza, px, kXColuna + kWColuna - w, yr + 11,
            w, 1.5);
  }
  return alt;
}

void desenharRodape(visual::Tela& t, double yr, const std::string& rodape,
                    const std::string& produto, const std::string& versao, double px) {
  t.ret(visual::kCinzaEscuro, kXColuna, yr, kWColuna, 1, 0);
  escreverRodape(t, yr, rodape, produto, versao, px);
}

}  // namespace

void linhasParcial(visual::Tela& tela, visual::Cor cor, const visual::Pontos& pontos,
                   double largura, double fracao) {
  if (!(fracao > 0) || pontos.empty()) return;
  double total = 0;
  for (size_t j = 1; j < pontos.size(); ++j)
    total += std::hypot(pontos[j].x - pontos[j - 1].x, pontos[j].y - pontos[j - 1].y);
  double resta = fracao * total;
  visual::Pontos saida{pontos[0]};
  for (size_t j = 1; j < pontos.size() && resta > 0; ++j) {
    const visual::Ponto& a = pontos[j - 1];
    const visual::Ponto& b = pontos[j];
    const double s = std::hypot(b.x - a.x, b.y - a.y);
    if (resta >= s) {
      saida.push_back(b);
      resta -= s;
    } else {
      const double k = resta / s;
      saida.push_back({a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k});
      resta = 0;
    }
  }
  // The stroke of a barely started mark is a dot, not nothing.
  if (saida.size() < 2) saida.push_back(saida[0]);
  tela.linhas(cor, saida, largura, 1);
}

namespace {

// The title and the text under it, measured and drawn with the same arguments.
double escreverTitulo(visual::Tela& t, const std::string& titulo, double y, double px) {
  return t.texto(titulo, true, 1, visual::kCorTexto, px, 62, y, 416, 1.28);
}
double escreverTexto(visual::Tela& t, const std::string& texto, double y, double px) {
  return t.texto(texto, false, 1, visual::kCinzaClaro, px, 62, y, 416, 1.5);
}

}  // namespace

std::vector<std::string> Desenho::rotulosDasEtapas() const {
  return cena_.etapas.size() == 3 ? cena_.etapas
                                  : std::vector<std::string>{"Instalar", "Conectar", "Pronto!"};
}

bool Disposicao::dicaAberta(std::string_view campo) const {
  return std::find(dicasAbertas.begin(), dicasAbertas.end(), campo) != dicasAbertas.end();
}

Desenho::Desenho(const Cena& cena, double escala, Disposicao disposicao)
    : cena_(cena), disp_(std::move(disposicao)), e_(escala >= 0.5 ? escala : 1) {
  if (disp_.compacta) piso_ = std::max(0.0, disp_.piso);
  fimBanda_ = ritmoDe(disp_, cena_).fimBanda;
  visual::Tela medida(nullptr, e_);
  const auto [tinta, acento] = cena_.cores();
  const Colunas col = medir(medida);
  cartao_ = {kXCartao, kYCartao, kWCartao, col.fimCartao - kYCartao};
  h_ = col.fimCartao + 30;

  registrarTextos(col);
  montarCabecalho(tinta);
  montarTitulo(col.yTexto);
  if (mostraEtapas()) montarEtapas(col.yEtapas);
  for (size_t i = 0; i < cena_.campos.size(); ++i) montarCampo(cena_.campos[i], col.topoCampo[i]);
  montarItens(col.linhas, tinta, acento);
  if (!cena_.linhas.empty() || !cena_.nota.empty()) montarLista(col.yLista, col.yNota);
  if (!cena_.links.empty()) montarLinks(col.yLink);
  montarBotoes(medida, col);
  if (mostraRodape())
    fixo([yr = col.yRodape, rodape = cena_.rodape, produto = cena_.produto, versao = cena_.versao,
          px = corpo(12)](visual::Tela& t, const Estado&) {
      desenharRodape(t, yr, rodape, produto, versao, px);
    });
}

Desenho::Colunas Desenho::medir(visual::Tela& medida) const {
  const cenas::Cena& c = cena_;
  const Ritmo& r = ritmoDe(disp_, cena_);
  const bool listaCompacta = ehListaCompacta(disp_, c);
  Colunas col;
  col.yTitulo = fimBanda_ + r.tituloSelo;
  col.yTexto =
      col.yTitulo + escreverTitulo(medida, c.titulo, col.yTitulo, corpo(22)) + r.aposTitulo;
  double a = col.yTexto;
  if (mostraTexto()) a += escreverTexto(medida, c.texto, col.yTexto, corpo(14.5));
  col.fimTexto = a;

  double d = a;
  col.yEtapas = a + r.etapaAcima;
  if (mostraEtapas()) {
    // The labels hang 22 below the steps' centre line; regularly 76 from the text above.
    double rotulo = 0;
    for (const std::string& s : rotulosDasEtapas())
      rotulo = std::max(rotulo,
                        medida.texto(s, true, 1, visual::kCinza, corpo(12.5), 0, 0, kWRotulo, 1.3));
    d = disp_.compacta ? col.yEtapas + 22 + rotulo + 4 : a + 76;
  }
  col.fimEtapas = d;

  for (const Campo& campo : c.campos) {
    col.topoCampo.push_back(d + r.antesCampo);
    d += r.antesCampo + alturaDoCampo(medida, campo);
  }

  if (!c.itens.empty()) {
    d += r.antesItens;
    for (const Item& item : c.itens) {
      double ht =
          medida.texto(item.texto, false, 0, visual::kCorTexto, corpo(13.5), 0, 0, 388, 1.42);
      if (item.link || item.acao) ht += kAltLinkItem;
      const double h = std::max(r.alturaItem, ht + 8);
      col.linhas.push_back({d, h, ht});
      d += h + r.entreItens;
    }
    d -= r.entreItens;
  }
  if (!c.linhas.empty() || !c.nota.empty()) {
    col.yLista = d + (listaCompacta ? 8 : 16);
    d = col.yLista;
    const size_t lugares = std::max(c.linhas.size(), c.linhasReservadas);
    d += static_cast<double>(lugares) * (kAltLinhaLista + kEspacoLinhaLista);
    col.yNota = d;
    if (!(listaCompacta && !c.links.empty())) d += kAltNota - kEspacoLinhaLista;
  }
  if (!c.links.empty()) {
    col.yLink = listaCompacta ? d + 2 : d + 10;
    d = col.yLink + kAltLinkItem;
  }

  col.yBotao = d + r.antesBotao;
  col.fimBotoes = c.botoes.empty() ? col.yBotao : col.yBotao + r.altBotao;
  col.yRodape =
      c.botoes.size() >= 2 ? col.fimBotoes + r.secundario : col.fimBotoes + r.semSecundario;
  // The card ends 40 below the footer rule; the compact card 7 below the footer's text.
  col.fimCartao =
      !mostraRodape() ? col.fimBotoes + 12
      : disp_.compacta
          ? col.yRodape + 11 +
                escreverRodape(medida, col.yRodape, c.rodape, c.produto, c.versao, corpo(12)) + 7
          : col.yRodape + 40;
  return col;
}

void Desenho::registrarTextos(const Colunas& col) {
  const Ritmo& r = ritmoDe(disp_, cena_);
  textos_.push_back({"titulo", 62, col.yTitulo, 416, col.yTexto - r.aposTitulo - col.yTitulo});
  if (mostraTexto()) textos_.push_back({"texto", 62, col.yTexto, 416, col.fimTexto - col.yTexto});
  // A step is its circle and the label hanging under it.
  if (mostraEtapas())
    for (int n = 1; n <= 3; ++n)
      textos_.push_back({"etapa:" + std::to_string(n), kXEtapa[n - 1] - kWRotulo / 2,
                         col.yEtapas - 14, kWRotulo, col.fimEtapas - col.yEtapas + 14});
  // A bullet row from its icon's disc to the column's end.
  for (size_t i = 0; i < col.linhas.size(); ++i)
    textos_.push_back({"item:" + std::to_string(i), 56, col.linhas[i].y, 430, col.linhas[i].h});
  if (!cena_.nota.empty()) textos_.push_back({"nota", kXColuna, col.yNota, kWColuna, kAltNota});
  const double yTexto = col.yRodape + 11, altura = col.fimCartao - yTexto;
  if (!mostraRodape()) return;
  if (!cena_.rodape.empty()) textos_.push_back({"rodape", kXColuna, yTexto, 312, altura});
  if (!cena_.versao.empty()) textos_.push_back({"versao", 366, yTexto, 120, altura});
}

// The card, the rings and badge on the header band, and the close and help buttons.
void Desenho::montarCabecalho(visual::Cor tinta) {
  const double altCartao = cartao_[3];
  const double fim = fimBanda_;
  fixo([altCartao, fim](visual::Tela& t, const Estado&) { desenharCartao(t, altCartao, fim); });
  // The rings grow to 76 units and are cut at the band's lower edge.
  animado(Regiao{kCxSelo - 80, fim - 80, kCxSelo + 80, fim},
          [fim](visual::Tela& t, const Estado& s) { desenharOndas(t, s.t, fim); });
  fixo([tinta, fim](visual::Tela& t, const Estado&) { desenharFundoSelo(t, tinta, fim); });
  if (cena_.tipo == TipoSucesso) {
    // Confetti falls over the whole band; the disc reaches 24 units below the badge's centre.
    animado(Regiao{kXCartao - 2, kYCartao - 2, kXCartao + kWCartao + 2, fim + 25},
            [fim](visual::Tela& t, const Estado& s) { desenharSucesso(t, s.t, fim); });
  } else {
    const int tipo = cena_.tipo;
    fixo([tipo, fim](visual::Tela& t, const Estado&) { seloIcone(t, tipo, kCxSelo, fim); });
  }

  areas_.push_back({kIdFechar, 466, 42, 32, 32});
  animado(Regiao{466, 42, 498, 74}, [](visual::Tela& t, const Estado& s) {
    t.bola(visual::kBranco, 482, 58, 14, s.apontado == kIdFechar ? 0.3 : 0.16);
    t.linhas(visual::kBranco, {{477.5, 53.5}, {486.5, 62.5}}, 2, 0.95);
    t.linhas(visual::kBranco, {{486.5, 53.5}, {477.5, 62.5}}, 2, 0.95);
  });
  if (cena_.ajuda) {
    areas_.push_back({kIdAjuda, 428, 42, 32, 32});
    animado(Regiao{428, 42, 460, 74}, [](visual::Tela& t, const Estado& s) {
      t.bola(visual::kBranco, 444, 58, 14, s.apontado == kIdAjuda ? 0.3 : 0.16);
      t.texto("?", true, 1, visual::kBranco, 15, 430, 46.5, 28, 1.5);
    });
  }
}

void Desenho::montarTitulo(double yTexto) {
  fixo([titulo = cena_.titulo, texto = mostraTexto() ? cena_.texto : std::string(),
        yTitulo = fimBanda_ + ritmoDe(disp_, cena_).tituloSelo, yTexto, px = corpo(14.5),
        pxTitulo = corpo(22)](visual::Tela& t, const Estado&) {
    escreverTitulo(t, titulo, yTitulo, pxTitulo);
    if (!texto.empty()) escreverTexto(t, texto, yTexto, px);
  });
}

void Desenho::montarEtapas(double ys) {
  const std::vector<std::string> rotulos = rotulosDasEtapas();
  const int etapa = cena_.etapa;
  const double rotulo = corpo(12.5), digito = corpo(13);
  fixo([etapa, ys, rotulos, rotulo, digito](visual::Tela& t, const Estado&) {
    desenharConectores(t, etapa, ys, rotulos, rotulo);
    desenharEtapas(t, etapa, ys, 0, false, digito);
  });
  // The pulsing ring of a step grows to 24 units around its centre.
  if (etapa == 5)
    animado(Regiao{kXEtapa[0] - 26, ys - 26, kXEtapa[2] + 26, ys + 26},
            [ys, digito](visual::Tela& t, const Estado& s) {
              desenharEtapas(t, 5, ys, s.t, true, digito);
            });
  else if (etapa <= 3)
    animado(Regiao{kXEtapa[etapa - 1] - 26, ys - 26, kXEtapa[etapa - 1] + 26, ys + 26},
            [etapa, ys, digito](visual::Tela& t, const Estado& s) {
              desenharEtapas(t, etapa, ys, s.t, true, digito);
            });
}

void Desenho::montarItens(const std::vector<Linha>& linhas, visual::Cor tinta, visual::Cor acento) {
  for (size_t i = 0; i < cena_.itens.size(); ++i) {
    fixo([item = cena_.itens[i], l = linhas[i], tinta, acento, px = corpo(13.5)](visual::Tela& t,
                                                                                 const Estado&) {
      const double cy = l.y + l.h / 2;
      t.bola(tinta, 72, cy, 15.5);
      itemIcone(t, item.icone, item.atencao ? visual::kAmbarClaro : acento, 72, cy, tinta);
      t.texto(item.texto, false, 0, item.atencao ? visual::kAmbarClaro : visual::kCorTexto, px, 98,
              cy - l.ht / 2, 388, 1.42);
    });
    const Item& item = cena_.itens[i];
    const double yLink = linhas[i].y + linhas[i].h / 2 + linhas[i].ht / 2 - kAltLinkItem;
    double x = 98;
    if (item.acao) x += montarLink(*item.acao, x, yLink) + 24;
    if (item.link) montarLink(*item.link, x, yLink);
  }
}

double Desenho::montarLink(const Botao& b, double x, double y, double maximo) {
  visual::Tela medida(nullptr, e_);
  const double w = std::min(maximo, medida.largura(b.rotulo, true, 13.5) + 4);
  areas_.push_back({b.id, x - 4, y, w + 8, kAltLinkItem});
  animado(Regiao{x - 4, y, x + w + 4, y + kAltLinkItem}, [b, x, w, y](visual::Tela& t,
                                                                      const Estado& s) {
    const bool realce = s.apontado == b.id || s.foco == b.id;
    t.texto(b.rotulo, true, 0, realce ? visual::kCorTexto : visual::kCiano, 13.5, x, y + 3, w, 1.3);
    t.ret(realce ? visual::kCorTexto : visual::kCiano, x, y + 20, w - 4, 1.2, 0.6,
          realce ? 0.9 : 0.55);
    if (s.foco == b.id) anelDeFoco(t, x - 2, y + 2, w + 1, kAltLinkItem - 4);
  });
  return w;
}

void Desenho::montarLinks(double y) {
  visual::Tela medida(nullptr, e_);
  const double inicio = kXColuna, fim = kXColuna + kWColuna, maximo = kWColuna / 2 - 8;
  for (size_t i = 0; i < std::min<size_t>(cena_.links.size(), 2); ++i) {
    const Botao& b = cena_.links[i];
    if (b.rotulo.empty()) continue;  // keeps its place: the other one stays on its side
    const double w = std::min(maximo, medida.largura(b.rotulo, true, 13.5) + 4);
    montarLink(b, i == 0 ? inicio : fim - w, y, maximo);
  }
}

// Each row is a dark box (lighter under the mouse or the keyboard's focus) with its mark, its two
// lines and its action; the rows are the scene's own, so nothing in them moves between frames
// except the highlight.
void Desenho::montarLista(double y0, double yNota) {
  const auto [tinta, acento] = cena_.cores();
  visual::Tela medida(nullptr, e_);
  for (size_t i = 0; i < cena_.linhas.size(); ++i) {
    const LinhaLista l = cena_.linhas[i];
    const double y = y0 + static_cast<double>(i) * (kAltLinhaLista + kEspacoLinhaLista);
    const std::string area = areaDaLinha(l.id), acao = areaDaAcao(l.id);
    // The first line: the number at the left, the time at the right; the action, when there is
    // one, at the right end across both lines, the detail left of it.
    const double fimLateral = l.acao.empty() ? 476 : kXAcaoLista - 10;
    const double wLateral = l.lateral.empty() ? 0 : medida.largura(l.lateral, false, 12.5) + 2;
    const double wTitulo = std::max(40.0, fimLateral - wLateral - 10 - 102);
    const double wDetalhe = fimLateral - 102;
    const double yAcao = y + (kAltLinhaLista - kAltAcaoLista) / 2;
    // A row with nothing to say under its number has no empty second line: the first one sits in
    // the middle.
    const double yTitulo = l.detalhe.empty() ? y + (kAltLinhaLista - 18) / 2 : y + 4;
    // The action first: it wins over its row where both contain a point.
    if (!l.acao.empty()) areas_.push_back({acao, kXAcaoLista, yAcao, kWAcaoLista, kAltAcaoLista});
    areas_.push_back({area, kXColuna, y, kWColuna, kAltLinhaLista});
    animado(
        Regiao{kXColuna - 2, y - 2, kXColuna + kWColuna + 2, y + kAltLinhaLista + 2},
        [l, y, yAcao, yTitulo, area, acao, fimLateral, wLateral, wTitulo, wDetalhe, tinta = tinta,
         acento = acento](visual::Tela& t, const Estado& s) {
          const bool foco = s.foco == area;
          const bool sobre = s.apontado == area || s.apontado == acao;
          t.ret(sobre || foco ? visual::kCinzaEscuro : visual::kGrafiteEscuro, kXColuna, y,
                kWColuna, kAltLinhaLista, 10);
          if (foco) t.ret(visual::kCiano, kXColuna, y + 10, 3, kAltLinhaLista - 20, 1.5);
          const double cy = y + kAltLinhaLista / 2;
          t.bola(tinta, 76, cy, 14);
          // A failed alert's mark stands out from the others.
          itemIcone(t, l.icone, l.icone == "aviso" ? visual::kAmbarClaro : acento, 76, cy, tinta);
          t.texto(l.titulo, true, 0, visual::kCorTexto, 14, 102, yTitulo, wTitulo, 1.3);
          if (!l.lateral.empty())
            t.texto(l.lateral, false, 2, visual::kCinzaClaro, 12.5, fimLateral - wLateral,
                    yTitulo + 2, wLateral, 1.3);
          if (!l.detalhe.empty())
            t.texto(l.detalhe, false, 0, visual::kCinzaClaro, 12, 102, y + 22, wDetalhe, 1.15);
          if (l.acao.empty()) return;
          const bool naAcao = s.apontado == acao;
          const double tom = s.pressionado == acao ? -0.1 : naAcao ? 0.1 : 0;
          t.ret(t.degradeMarca(kXAcaoLista, yAcao, kXAcaoLista + kWAcaoLista, yAcao, tom),
                kXAcaoLista, yAcao, kWAcaoLista, kAltAcaoLista, 9);
          t.texto(l.acao, true, 1, visual::kBranco, 13, kXAcaoLista, yAcao + 4.5, kWAcaoLista, 1.3);
        });
  }
  if (cena_.nota.empty()) return;
  // Said for a moment, then gone: it is a confirmation, not something to read again.
  animado(Regiao{kXColuna, yNota, kXColuna + kWColuna, yNota + kAltNota},
          [nota = cena_.nota, yNota](visual::Tela& t, const Estado& s) {
            const double a = visual::clamp((2.2 - s.t) / 0.6, 0, 1);
            if (a <= 0) return;
            // The text has no opacity of its own: its colour goes towards the card's.
            auto mistura = [a](uint8_t de, uint8_t para) {
              return static_cast<uint8_t>(std::lround(de + (para - de) * a));
            };
            const visual::Cor cor{mistura(visual::kGrafite.r, visual::kVerdeClaro.r),
                                  mistura(visual::kGrafite.g, visual::kVerdeClaro.g),
                                  mistura(visual::kGrafite.b, visual::kVerdeClaro.b), 255};
            t.texto(nota, true, 1, cor, 13.5, kXColuna, yNota + 5, kWColuna, 1.3);
          });
}

void Desenho::montarBotoes(visual::Tela& medida, const Colunas& col) {
  const double yb = col.yBotao;
  const FormaBotao forma{ritmoDe(disp_, cena_).altBotao, corpo(17)};
  if (!cena_.botoes.empty()) {
    const Botao b = cena_.botoes[0];
    areas_.push_back({b.id, kXColuna, yb, kWColuna, forma.alt});
    // The glow spreads 18 units around the button; a long label may run to the card's edges.
    animado(Regiao{kXCartao, yb - 10, kXCartao + kWCartao, yb + forma.alt + 20},
            [b, yb, forma, chevrons = comChevrons(cena_.tipo), camada = visual::CamadaCheia()](
                visual::Tela& t, const Estado& s) mutable {
              desenharBotaoPrincipal(t, s, b, yb, chevrons, forma, camada);
              if (s.foco == b.id)
                anelDeFoco(t, kXColuna - 5, yb - 5, kWColuna + 10, forma.alt + 10);
            });
  }
  if (cena_.botoes.size() >= 2) {
    const Botao b = cena_.botoes[1];
    const double y = col.fimBotoes + 2;
    const double px = corpo(14);
    const double h = ritmoDe(disp_, cena_).secundario - 12;  // 36 in the regular layout
    areas_.push_back({b.id, 140, y, 260, h});
    const double alt =
        medida.texto(b.rotulo, true, 1, visual::kCinzaClaro, px, kXColuna, y + 5, kWColuna, 1.6);
    animado(Regiao{kXColuna, y, kXColuna + kWColuna, std::max(y + h, y + 5 + alt)},
            [b, y, px, h](visual::Tela& t, const Estado& s) {
              desenharBotaoSecundario(t, s, b, y, px, h);
            });
  }
}

}  // namespace tocaviso::cenas
