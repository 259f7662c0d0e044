// The card's layout: positions computed once from the scene and its measured texts, and the draw
// operations of the card, badge, steps, bullet rows, buttons and footer. Fields and hint boxes are laid
// out in campos_desenho.cpp; frames are composed in cenas_quadro.cpp.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "visual/desenho.hpp"
#include "visual/icones.hpp"
#include "visual/paleta.hpp"
#include "visual/quadro_rapido.hpp"

namespace tocaviso::visual {

namespace {

// Card geometry in logical units: the window is 540 wide and the card leaves 30 of margin around it,
// room for its shadow.
constexpr double xCartao = 30, yCartao = 30, wCartao = 480, raioCartao = 22;
constexpr double fimBanda = 142;  // lower edge of the header band, where the badge sits
constexpr double cxSelo = 270;
constexpr double xEtapa[3] = {140, 270, 400};
constexpr double xColuna = 54, wColuna = 432;
constexpr double altBotao = 56, raioBotao = 16;

double frac(double v) { return v - std::floor(v); }

bool comChevrons(int tipo) { return tipo == TipoPadrao || tipo == TipoSucesso || tipo == TipoConfigurar; }

// The header band: rounded at the top, square at the bottom, in device pixels.
auto formaBanda(double e) {
  // Shapes are signed distances, negative inside, so std::max of two is their intersection. The
  // rounded rectangle runs from 30 to 186 and is cut at 142, above its lower corners, which begin
  // at 164; hence the square bottom.
  return [r = retArredondado(270 * e, 108 * e, 240 * e, 78 * e, raioCartao * e), fim = fimBanda * e](
             double x, double y) { return std::max(r(x, y), y - fim); };
}

void desenharCartao(Tela& t, double altura) {
  const double e = t.e;
  t.sombra(preto, xCartao, yCartao + 10, wCartao, altura, raioCartao, 26, 0.32);
  t.sombra(preto, xCartao, yCartao + 2, wCartao, altura, raioCartao, 6, 0.16);
  t.ret(grafite, xCartao, yCartao, wCartao, altura, raioCartao);
  // The header is a rounded rectangle from 30 to 142 whose lower corners are then squared by the
  // strip from 120 to 142; the brand line covers the last four units.
  t.ret(grafiteEscuro, xCartao, yCartao, wCartao, 112, raioCartao);
  t.ret(grafiteEscuro, xCartao, 120, wCartao, 22, 0);
  t.ret(t.degradeMarca(xCartao, 138, xCartao + wCartao, 138), xCartao, 138, wCartao, 4, 0);
  // Two faint lights on the band keep the dark header from looking flat.
  const auto banda = formaBanda(e);
  const Circulo luz1 = circulo(480 * e, 20 * e, 120 * e);
  t.preencher([&](double x, double y) { return std::max(banda(x, y), luz1(x, y)); }, tintaLisa(branco),
              360, 30, 510, fimBanda, 0.03);
  const Circulo luz2 = circulo(50 * e, 172 * e, 90 * e);
  t.preencher([&](double x, double y) { return std::max(banda(x, y), luz2(x, y)); }, tintaLisa(branco),
              30, 82, 140, fimBanda, 0.025);
  t.logo(54, 52, 19);
}

// Two rings that rise from behind the badge, half a period apart.
void desenharOndas(Tela& t, double T) {
  const double e = t.e;
  // Each ring grows from radius 42 to 76 in 1 / 0.55, about 1.8 s, while it fades from 0.55 to 0.
  // quadro draws animated operations after the whole static layer, so the rings would land on top
  // of the badge disc; they stay clear of it because 42 exceeds its radius of 36.
  for (int i = 0; i < 2; ++i) {
    const double m = frac(0.55 * T + 0.5 * i);
    const double r = 42 + 34 * m;
    const double cx = cxSelo * e, cy = fimBanda * e, rd = r * e, meia = 1.25 * e;
    // A ring 2.5 units thick, cut at the band's lower edge: dy is positive below that edge, so
    // only the upper half is filled.
    auto metade = [=](double x, double y) {
      const double dx = x - cx, dy = y - cy;
      return std::max(std::abs(std::sqrt(dx * dx + dy * dy) - rd) - meia, dy);
    };
    t.preencher(metade, tintaLisa(branco), cxSelo - r - 4, fimBanda - r - 4, cxSelo + r + 4, fimBanda,
                0.55 * (1 - m));
  }
}

void desenharFundoSelo(Tela& t, Cor tinta) {
  const double e = t.e;
  t.preencher(t.formaSombra(circulo(cxSelo * e, 148 * e, 36 * e), 18), tintaLisa(preto), 214, 86, 326,
              204, 0.16);
  t.bola(grafite, cxSelo, fimBanda, 36);
  t.bola(tinta, cxSelo, fimBanda, 30);
}

// The success badge: a green disc that grows while its check mark draws itself, under confetti.
void desenharSucesso(Tela& t, double T) {
  // Starts at 0.15 s and takes 0.55 s, with a cubic ease-out. At T = 0.425 the linear 0.5 becomes
  // 0.875, so the disc has radius 22.8 of 24 and the check mark seven eighths of its length.
  // Before the start the radius is 14.4 and no mark is drawn.
  double p = clamp((T - 0.15) / 0.55, 0, 1);
  p = 1 - (1 - p) * (1 - p) * (1 - p);
  t.bola(verde, cxSelo, fimBanda, (0.6 + 0.4 * p) * 24);
  linhasParcial(t, branco, {{258, 143}, {267, 152}, {283, 133}}, 5, p);
  confete(t, T, xCartao, yCartao, wCartao, 112);
}

void desenharEtapaAtiva(Tela& t, double x, double y, int n, double fase) {
  const double m = frac(fase);
  t.anel(roxo, x, y, 14 + 9 * m, 2, 0.5 * (1 - m));
  t.bola(roxo, x, y, 14);
  t.texto(std::to_string(n), true, 1, branco, 13, x - 14, y - 10, 28, 1.5);
}

void desenharEtapas(Tela& t, int etapa, double ys, double T) {
  for (int n = 1; n <= 3; ++n) {
    const double x = xEtapa[n - 1];
    // Must be tested first: 5 is also above every n, so the next branch would turn the pulsing
    // steps into finished ones. Each circle runs 0.33 of a period behind the one to its left,
    // which is 0.66 s of 2 s.
    if (etapa == 5) {
      desenharEtapaAtiva(t, x, ys, n, 0.5 * T - 0.33 * (n - 1) + 1);
    } else if (n < etapa) {
      t.bola(verde, x, ys, 14);
      t.linhas(branco, {{x - 5.5, ys}, {x - 1.5, ys + 4}, {x + 5.5, ys - 4}}, 2.6);
    } else if (n == etapa) {
      desenharEtapaAtiva(t, x, ys, n, 0.8 * T);
    } else {
      t.bola(cinzaEscuro, x, ys, 14);
      t.bola(grafite, x, ys, 12);
      t.texto(std::to_string(n), true, 1, cinza, 13, x - 14, ys - 10, 28, 1.5);
    }
  }
}

// rotulos must hold three labels; the fallback in montar ensures it.
void desenharConectores(Tela& t, int etapa, double ys, const std::vector<std::string>& rotulos) {
  for (int i = 1; i <= 2; ++i) {
    // The first connector goes from 156 to 254, which leaves 2 units to the circles of radius 14
    // at 140 and 270. Connector i turns green once step i is done.
    const double x = xEtapa[i - 1] + 16;
    t.ret(cinzaEscuro, x, ys - 2, 98, 4, 2);
    if (etapa == 5)
      t.ret(t.degradeMarca(xEtapa[0], ys, xEtapa[2], ys), x, ys - 2, 98, 4, 2);
    else if (i < etapa)
      t.ret(verde, x, ys - 2, 98, 4, 2);
  }
  for (int n = 1; n <= 3; ++n) {
    bool forte = true;
    Cor cor = ciano;
    if (n == etapa || etapa == 5) {
    } else if (n < etapa) {
      cor = verdeClaro;
    } else {
      cor = cinza;
      forte = false;
    }
    t.texto(rotulos[n - 1], forte, 1, cor, 12.5, xEtapa[n - 1] - 50, ys + 22, 100, 1.3);
  }
}

void desenharBotaoPrincipal(Tela& t, const Estado& s, const Botao& b, double yb, bool chevrons) {
  const double e = t.e;
  // The glow and the body are the costliest shapes of a frame; their coverage is kept per scene.
  const Mascara* brilho = &t.mascaraDe(
      "brilho",
      t.formaSombra(retArredondado(270 * e, (yb + 33) * e, 212 * e, 25 * e, raioBotao * e), 18), 40,
      yb - 10, 500, yb + 76);
  // Without a cache the canvas hands out one scratch mask, which the next call overwrites.
  std::optional<Mascara> copia;
  if (!t.cache) brilho = &copia.emplace(*brilho);

  double tom = 0, dy = 0;
  // Pressed outranks hover: the body gets a tenth darker and drops one unit, while the glow, built
  // from yb, stays in place.
  if (s.Pressionado == b.ID) {
    tom = -0.1;
    dy = 1;
  } else if (s.Hover == b.ID) {
    tom = 0.1;
  }
  const double topo = yb + dy;
  const RetArredondado corpo =
      retArredondado(270 * e, (topo + altBotao / 2) * e, wColuna / 2 * e, altBotao / 2 * e, raioBotao * e);
  // The pressed and resting bodies differ by one unit in y, so each has its own key, and so has
  // the halo cut by it.
  const Mascara& m = t.mascaraDe(dy > 0 ? "botao1" : "botao0", corpo, xColuna, topo, xColuna + wColuna,
                                 topo + altBotao);
  // Most of the glow lies under the opaque body; only what shows around it is blended.
  const Mascara& halo = mascaraVisivel(t, dy > 0 ? "brilho:1" : "brilho:0", *brilho, m);
  aplicarRapido(t, halo, tintaLisa(rosaBotao), 0.28 + 0.22 * (0.5 + 0.5 * std::sin(3.2 * s.T)));
  aplicarRapido(t, m,
                tabelarColunas(t, t.degradeMarca(xColuna, topo, xColuna + wColuna, topo, tom), xColuna,
                               xColuna + wColuna),
                1);

  // A slanted sheen crosses the button for 1.1 s every 2.8 s.
  const double v = std::fmod(s.T, 2.8) / 1.1;
  if (v >= 0 && v < 1) {
    // Runs from -6 to 546, so the sheen begins and ends wholly outside the button's 54 to 486; the
    // intersection with corpo trims it to the rounded corners.
    const double xs = xColuna - 60 + (120 + wColuna) * v;
    const double base = topo + altBotao;
    const Poligono faixa = poligono({{xs * e, topo * e},
                                     {(xs + 34) * e, topo * e},
                                     {(xs + 10) * e, base * e},
                                     {(xs - 24) * e, base * e}});
    t.preencher([&](double x, double y) { return std::max(faixa(x, y), corpo(x, y)); }, tintaLisa(branco),
                std::max(xColuna, xs - 26), topo, std::min(486.0, xs + 36), base, 0.22);
  }

  const double wl = t.largura(b.Rotulo, true, 17);
  double l = xColuna + (wColuna - wl) / 2;
  // The chevrons take 14 + 2 * 7 + 5.5 = 33.5 units after the label, so moving the label left by
  // about half of that keeps the whole group centred.
  if (chevrons) l -= 17;
  t.texto(b.Rotulo, true, 0, branco, 17, l, topo + 15, wl + 4, 1.55);
  if (chevrons) {
    const double ym = topo + 28;
    for (int i = 0; i < 3; ++i) {
      const double j = l + wl + 14 + 7 * i;
      // Each chevron lags the one before it by 0.9 radians, so the light travels to the right; the
      // clamp at 0 holds the opacity at 0.35 for half of each 1.26 s cycle.
      t.linhas(branco, {{j, ym - 5.5}, {j + 5.5, ym}, {j, ym + 5.5}}, 2.6,
               0.35 + 0.65 * std::max(0.0, std::sin(5 * s.T - 0.9 * i)));
    }
  }
}

void desenharBotaoSecundario(Tela& t, const Estado& s, const Botao& b, double y) {
  Cor cor = cinzaClaro;
  if (s.Hover == b.ID) {
    cor = corTexto;
    const double w = t.largura(b.Rotulo, true, 14);
    t.ret(corTexto, 270 - w / 2, y + 27, w, 1.5, 0.75, 0.7);
  }
  t.texto(b.Rotulo, true, 1, cor, 14, xColuna, y + 5, wColuna, 1.6);
}

void desenharRodape(Tela& t, double yr, const std::string& rodape, const std::string& produto,
                    const std::string& versao) {
  t.ret(cinzaEscuro, xColuna, yr, wColuna, 1, 0);
  if (!rodape.empty()) {
    cadeado(t, cinza, 61, yr + 20);
    t.texto(rodape, false, 0, cinza, 12, 72, yr + 11, 354, 1.5);
  }
  if (!versao.empty()) t.texto(produto + " " + versao, false, 2, cinza, 12, 366, yr + 11, 120, 1.5);
}

}  // namespace

void linhasParcial(Tela& tela, Cor cor, const Pontos& pontos, double largura, double fracao) {
  if (!(fracao > 0) || pontos.empty()) return;
  double total = 0;
  for (size_t j = 1; j < pontos.size(); ++j)
    total += std::hypot(pontos[j].X - pontos[j - 1].X, pontos[j].Y - pontos[j - 1].Y);
  double resta = fracao * total;
  Pontos saida{pontos[0]};
  // Spends resta segment by segment. For desenharSucesso's check mark, with segments of 12.7 and
  // 24.8, a fraction of 0.5 gives 18.8: the first is taken whole and the second for 6.1, ending
  // near (270.9, 147.4). The division by s is reached only while resta is below s, so repeated
  // points can't divide by zero.
  for (size_t j = 1; j < pontos.size() && resta > 0; ++j) {
    const Ponto& a = pontos[j - 1];
    const Ponto& b = pontos[j];
    const double s = std::hypot(b.X - a.X, b.Y - a.Y);
    if (resta >= s) {
      saida.push_back(b);
      resta -= s;
    } else {
      const double k = resta / s;
      saida.push_back({a.X + (b.X - a.X) * k, a.Y + (b.Y - a.Y) * k});
      resta = 0;
    }
  }
  // The stroke of a barely started mark is a dot, not nothing.
  if (saida.size() < 2) saida.push_back(saida[0]);
  tela.linhas(cor, saida, largura, 1);
}

Desenho Novo(const Cena& cena, double escala) {
  Desenho d;
  d.cena = cena;
  // A scale below 0.5, or NaN, falls back to 1. cena and e must be set before montar, which
  // measures with them.
  d.e = escala >= 0.5 ? escala : 1;
  d.montar();
  return d;
}

// Works in two passes: the first walks down the card and fixes the positions by measuring the
// texts, the second registers clickable areas and draw operations at those positions. The
// operations capture copies and not `this`, so they stay valid when Novo returns the Desenho by
// value. Registration order decides what covers what only within the static or the animated
// operations, as the static ones all go beneath.
void Desenho::montar() {
  const visual::Cena& c = cena;
  Tela medida(nullptr, e);
  const auto [tinta, acento] = c.cores();

  // Size, width and line spacing must match the drawing call in the title's operation, or the
  // space reserved here no longer fits the drawn text.
  const double altTitulo = medida.texto(c.Titulo, true, 1, corTexto, 22, 62, 194, 416, 1.28);
  const double yt = 194 + altTitulo + 8;
  double a = yt;
  if (!c.Texto.empty()) a = yt + medida.texto(c.Texto, false, 1, cinzaClaro, 14.5, 62, yt, 416, 1.5);

  double d = a;
  const double ys = a + 34;
  if (c.Etapa > 0) d = a + 76;

  std::vector<double> topoCampo;
  for (const Campo& campo : c.Campos) {
    topoCampo.push_back(d + 16);
    d += 16 + alturaCampo(medida, campo);
  }

  std::vector<linha> linhas;
  if (!c.Itens.empty()) {
    d += 14;
    for (const Item& item : c.Itens) {
      const double ht = medida.texto(item.Texto, false, 0, corTexto, 13.5, 0, 0, 388, 1.42);
      // A text 20 high gets the minimum row of 36, one 40 high gets 48. Six units separate the
      // rows, and the gap after the last one is taken back below the loop.
      const double h = std::max(36.0, ht + 8);
      linhas.push_back({d, h, ht});
      d += h + 6;
    }
    d -= 6;
  }

  const double yb = d + 20;
  const double f = c.Botoes.empty() ? yb : yb + altBotao;
  // The second button needs 38 more: its area begins at f + 2 and is 36 high.
  const double yr = c.Botoes.size() >= 2 ? f + 10 + 38 : f + 10;

  // yr + 10 is a height counted from the card's top at 30, so the card ends at yr + 40 and H
  // leaves 30 below it: yr = 500 gives a card from 30 to 540 in a 570-high scene.
  cartao = {xCartao, yCartao, wCartao, yr + 10};
  W = 540;
  H = yr + 10 + 60;
  ops.clear();
  areas.clear();

  const double altCartao = cartao[3];
  fixo([altCartao](Tela& t, const Estado&) { desenharCartao(t, altCartao); });
  animado([](Tela& t, const Estado& s) { desenharOndas(t, s.T); });
  // An init capture, because C++17 does not let a lambda capture a structured binding by its plain
  // name.
  fixo([tinta = tinta](Tela& t, const Estado&) { desenharFundoSelo(t, tinta); });
  if (c.Tipo == TipoSucesso) {
    animado([](Tela& t, const Estado& s) { desenharSucesso(t, s.T); });
  } else {
    const int tipo = c.Tipo;
    fixo([tipo](Tela& t, const Estado&) { seloIcone(t, tipo, cxSelo, fimBanda); });
  }

  areas.push_back({"fechar", 466, 42, 32, 32});
  animado([](Tela& t, const Estado& s) {
    t.bola(branco, 482, 58, 14, s.Hover == "fechar" ? 0.3 : 0.16);
    t.linhas(branco, {{477.5, 53.5}, {486.5, 62.5}}, 2, 0.95);
    t.linhas(branco, {{486.5, 53.5}, {477.5, 62.5}}, 2, 0.95);
  });
  if (c.Ajuda) {
    areas.push_back({"ajuda", 428, 42, 32, 32});
    animado([](Tela& t, const Estado& s) {
      t.bola(branco, 444, 58, 14, s.Hover == "ajuda" ? 0.3 : 0.16);
      t.texto("?", true, 1, branco, 15, 430, 46.5, 28, 1.5);
    });
  }

  fixo([titulo = c.Titulo, texto = c.Texto, yt](Tela& t, const Estado&) {
    t.texto(titulo, true, 1, corTexto, 22, 62, 194, 416, 1.28);
    if (!texto.empty()) t.texto(texto, false, 1, cinzaClaro, 14.5, 62, yt, 416, 1.5);
  });

  if (c.Etapa > 0) {
    const std::vector<std::string> rotulos =
        c.Etapas.size() == 3 ? c.Etapas : std::vector<std::string>{"Instalar", "Conectar", "Pronto!"};
    const int etapa = c.Etapa;
    fixo([etapa, ys, rotulos](Tela& t, const Estado&) { desenharConectores(t, etapa, ys, rotulos); });
    animado([etapa, ys](Tela& t, const Estado& s) { desenharEtapas(t, etapa, ys, s.T); });
  }

  for (size_t i = 0; i < c.Campos.size(); ++i) montarCampo(c.Campos[i], topoCampo[i]);

  for (size_t i = 0; i < c.Itens.size(); ++i) {
    fixo([item = c.Itens[i], l = linhas[i], tinta = tinta, acento = acento](Tela& t, const Estado&) {
      const double cy = l.y + l.h / 2;
      t.bola(tinta, 72, cy, 15.5);
      itemIcone(t, item.Icone, acento, 72, cy, tinta);
      t.texto(item.Texto, false, 0, corTexto, 13.5, 98, cy - l.ht / 2, 388, 1.42);
    });
  }

  if (!c.Botoes.empty()) {
    const Botao b = c.Botoes[0];
    // The area carries the button's ID, which desenharBotaoPrincipal compares with Hover and
    // Pressionado.
    areas.push_back({b.ID, xColuna, yb, wColuna, altBotao});
    animado([b, yb, chevrons = comChevrons(c.Tipo)](Tela& t, const Estado& s) {
      desenharBotaoPrincipal(t, s, b, yb, chevrons);
    });
  }
  if (c.Botoes.size() >= 2) {
    const Botao b = c.Botoes[1];
    const double y = f + 2;
    areas.push_back({b.ID, 140, y, 260, 36});
    animado([b, y](Tela& t, const Estado& s) { desenharBotaoSecundario(t, s, b, y); });
  }

  fixo([yr, rodape = c.Rodape, produto = c.Produto, versao = c.Versao](Tela& t, const Estado&) {
    desenharRodape(t, yr, rodape, produto, versao);
  });
}

}  // namespace tocaviso::visual
