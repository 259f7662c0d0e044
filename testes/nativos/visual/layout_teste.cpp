// Geometry of the laid-out card: the running position through title, steps, fields, items and buttons,
// the areas in registration order, the scale rules and the hit tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "visual/desenho.hpp"
#include "visual/textos.hpp"

namespace tocaviso::visual {
namespace {

// Registration order matters beyond this check: AreaEm answers with the first area that contains
// the point.
std::vector<std::string> ids(const Desenho& d) {
  std::vector<std::string> r;
  for (const Area& a : d.areas) r.push_back(a.ID);
  return r;
}

// Returns a reference into d.areas, so the Desenho must be a named object that outlives it and its
// areas must not be changed meanwhile.
const Area& area(const Desenho& d, const std::string& id) {
  for (const Area& a : d.areas)
    if (a.ID == id) return a;
  // ADD_FAILURE does not leave the function, so a missing id still needs something valid to
  // return; being static, this empty area outlives the call.
  static const Area nenhuma{};
  ADD_FAILURE() << "no area " << id;
  return nenhuma;
}

// The smallest scene, with no step, field, item or button. The tests add one thing at a time to it
// and check how far the layout moves.
Cena soTitulo() {
  Cena c;
  c.Titulo = "Título";
  return c;
}

// A one-line 22-unit title is 22 × 1.28 high; the lead text would start 8 below it.
constexpr double yTexto = 194 + 22 * 1.28 + 8;

TEST(LayoutCartao, SoTituloUsaPosicaoDoTexto) {
  const Desenho d = Novo(soTitulo(), 1);
  // With yTexto at 194 + 28.16 + 8 = 230.16, the total height is 330.16. The title is the only
  // text, yet the footer is still placed from where the lead text would have started.
  EXPECT_NEAR(d.H, yTexto + 100, 1e-9);
  EXPECT_EQ(d.W, 540);
  EXPECT_NEAR(d.cartao[3], yTexto + 40, 1e-9) << "footer rule at y_t + 30, card ends 10 below it";
  EXPECT_EQ(d.cartao[0], 30);
  EXPECT_EQ(d.cartao[2], 480);
  EXPECT_EQ(ids(d), std::vector<std::string>{"fechar"});
  // Without buttons both roles fall back to closing, so neither call returns an id that has no
  // area.
  EXPECT_EQ(d.Principal(), "fechar");
  EXPECT_EQ(d.Secundario(), "fechar");
}

TEST(LayoutBotoes, UmDoisETresBotoes) {
  Cena c = soTitulo();
  c.Botoes = {{"ok", "Ok"}};
  const Desenho um = Novo(c, 1);
  // The buttons start 20 below the running position, here at 250.16. The footer rule then falls at
  // 316.16 and the height is 386.16, the same 70 past the rule as in the title-only card.
  const double yb = yTexto + 20;
  EXPECT_EQ(ids(um), (std::vector<std::string>{"fechar", "ok"}));
  const Area& p = area(um, "ok");
  EXPECT_NEAR(p.Y, yb, 1e-9);
  EXPECT_EQ(p.X, 54);
  EXPECT_EQ(p.W, 432);
  EXPECT_EQ(p.H, 56);
  EXPECT_NEAR(um.H, yb + 66 + 70, 1e-9) << "rule at y_b + 66";
  EXPECT_EQ(um.Principal(), "ok");
  EXPECT_EQ(um.Secundario(), "fechar");

  c.Botoes.push_back({"nao", "Não"});
  const Desenho dois = Novo(c, 1);
  // The second button costs its own 36 plus the 2 of space above it.
  EXPECT_NEAR(dois.H, um.H + 38, 1e-9);
  const Area& s = area(dois, "nao");
  EXPECT_NEAR(s.Y, yb + 56 + 2, 1e-9);
  EXPECT_EQ(s.X, 140);
  EXPECT_EQ(s.W, 260);
  EXPECT_EQ(s.H, 36);
  EXPECT_EQ(dois.Secundario(), "nao");

  // A third button is ignored altogether: it gets no area and adds no height, so the card equals
  // the one with two.
  c.Botoes.push_back({"talvez", "Talvez"});
  const Desenho tres = Novo(c, 1);
  EXPECT_EQ(ids(tres), (std::vector<std::string>{"fechar", "ok", "nao"}));
  EXPECT_EQ(tres.H, dois.H);
}

TEST(LayoutEtapas, IndicadorOcupaLugarSoComEtapaPositiva) {
  Cena c = soTitulo();
  const double semEtapa = Novo(c, 1).H;
  c.Etapa = -3;
  EXPECT_EQ(Novo(c, 1).H, semEtapa);
  // The room taken is fixed at 76 and does not grow with the step, even for 9, which is beyond the
  // three circles.
  for (int etapa : {1, 4, 5, 9}) {
    c.Etapa = etapa;
    EXPECT_NEAR(Novo(c, 1).H, semEtapa + 76, 1e-9) << etapa;
  }
}

TEST(LayoutCampos, ConfigurarAreasEmOrdemEDDDAoLado) {
  const Cena c = CenaConfigurar("1.3.0", ".exemplo.com");
  const Desenho d = Novo(c, 1);
  EXPECT_EQ(ids(d),
            (std::vector<std::string>{"fechar", "ajuda", "campo:tenant", "campo:ddd", "sim", "nao"}));
  const Area& tenant = area(d, "campo:tenant");
  const Area& ddd = area(d, "campo:ddd");
  EXPECT_EQ(tenant.X, 54);
  EXPECT_EQ(tenant.W, 432);
  EXPECT_EQ(tenant.H, 48);
  EXPECT_EQ(ddd.X, 54);
  EXPECT_EQ(ddd.W, 92) << "the DDD box is narrow, its help text beside it";

  Tela medida(nullptr, 1);
  // A Tela without an image only measures. It has to use the same scale as the layout for its text
  // heights to be comparable.
  double th = 0;
  // The wrapped text height comes back through the last argument, and the hint adds a constant 112
  // to it. The checks are written in terms of th so that they hold whatever the font measures.
  const double altDica = alturaDica(medida, *c.Campos[0].Dica, 432, &th);
  EXPECT_NEAR(altDica, th + 112, 1e-9);
  EXPECT_GT(th, 0);
  EXPECT_NEAR(alturaCampo(medida, c.Campos[0]), 93 + 8 + th + 112, 1e-9);
  EXPECT_EQ(alturaCampo(medida, c.Campos[1]), 70);
  // Both boxes sit at the same offset inside their fields, so the distance between them is the
  // first field's full height plus the 16 between fields. That offset is 22, which is why ddd.Y -
  // 22 gives the second field's top below.
  EXPECT_NEAR(ddd.Y - tenant.Y, 16 + 93 + 8 + th + 112, 1e-9);
  // The narrow field is 70 high; the primary button follows it 20 below.
  EXPECT_NEAR(area(d, "sim").Y, ddd.Y - 22 + 70 + 20, 1e-9);
}

TEST(LayoutItens, AlturaDasLinhas) {
  Cena c = soTitulo();
  // Two unbroken runs of 60 letters with a single space leave one place to wrap, which makes the
  // line count predictable.
  c.Itens = {{"check", "curto"}, {"check", std::string(60, 'x') + " " + std::string(60, 'y')}};
  c.Botoes = {{"ok", "Ok"}};
  const Desenho d = Novo(c, 1);
  Tela medida(nullptr, 1);
  const double ht2 = medida.texto(c.Itens[1].Texto, false, 0, corTexto, 13.5, 0, 0, 388, 1.42);
  EXPECT_NEAR(ht2, 2 * 13.5 * 1.42, 1e-9) << "the long item wraps onto two lines";
  // A row is its text plus 8, but never under 36. The short item needs 19.17 + 8 and is raised to
  // 36; the long one takes 38.34 + 8 = 46.34. The button therefore lands at 230.16 + 14 + 36 + 6 +
  // 46.34 + 20 = 352.5.
  const double h2 = std::max(36.0, ht2 + 8);
  EXPECT_NEAR(area(d, "ok").Y, yTexto + 14 + 36 + 6 + h2 + 20, 1e-9);
}

TEST(LayoutEscala, AbaixoDeMeioViraUm) {
  const Cena c = soTitulo();
  // NaN is the delicate value: it compares false with everything, so a plain "less than 0.5" test
  // would let it through. The limit itself, 0.5, is accepted as given.
  for (double e : {0.49, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(Novo(c, e).e, 1) << e;
  EXPECT_EQ(Novo(c, 0.5).e, 0.5);
  EXPECT_EQ(Novo(c, 1.75).e, 1.75);
}

TEST(LayoutEscala, TamanhoArredondaParaCima) {
  const Desenho d = Novo(CenaConfigurar("1.3.0", ".exemplo.com"), 1.5);
  const auto [w, h] = d.Tamanho();
  EXPECT_EQ(w, 810);
  // Rounding up keeps the last, partly covered pixel row inside the image.
  EXPECT_EQ(h, static_cast<int>(std::ceil(1.5 * d.H)));
  // The layout itself is in logical units and does not depend on the scale beyond text rounding.
  const Desenho um = Novo(CenaConfigurar("1.3.0", ".exemplo.com"), 1);
  EXPECT_NEAR(um.H, d.H, 1e-9);
}

TEST(LayoutAreas, AreaEmMeioAbertoEPrimeiraGanha) {
  // At scale 2 the hit test receives pixels while the areas stay in layout units, hence the 2 * in
  // each call. The close area spans 466 to 498 across and 42 to 74 down, so 466 is in and 498 is
  // out.
  Desenho d = Novo(CenaInfo("", "Mensagem", "1.3.0"), 2);
  EXPECT_EQ(d.AreaEm(2 * 482, 2 * 58), "fechar");
  EXPECT_EQ(d.AreaEm(2 * 466, 2 * 42), "fechar") << "left and top edges are inside";
  EXPECT_EQ(d.AreaEm(2 * 498, 2 * 58), "") << "the right edge is outside";
  EXPECT_EQ(d.AreaEm(2 * 482, 2 * 74), "") << "the bottom edge is outside";
  EXPECT_EQ(d.AreaEm(2 * 444, 2 * 58), "ajuda");
  EXPECT_EQ(d.AreaEm(3, 3), "");
  // Overlapping areas: the one registered first answers.
  d.areas.insert(d.areas.begin(), Area{"antes", 470, 50, 10, 10});
  EXPECT_EQ(d.AreaEm(2 * 475, 2 * 55), "antes");

  const Desenho um = Novo(CenaInfo("", "", "1"), 1);
  EXPECT_TRUE(um.NoCartao(30, 30));
  EXPECT_FALSE(um.NoCartao(29, 100));
  EXPECT_FALSE(um.NoCartao(510, 100));
  // The card is also half open: it spans 30 to 510, which makes 509 its last column. Its bottom
  // may be fractional, so one row is taken safely above it and the other from its ceiling.
  EXPECT_TRUE(um.NoCartao(509, static_cast<int>(um.cartao[1] + um.cartao[3]) - 1));
  EXPECT_FALSE(um.NoCartao(100, static_cast<int>(std::ceil(um.cartao[1] + um.cartao[3]))));
}

TEST(LayoutOps, AnimadasEFixasNaOrdem) {
  // Title-only: card, ripples, badge disc, badge icon, close, title, footer.
  const Desenho d = Novo(soTitulo(), 1);
  // The operations are compared in the order they were added, so this catches both a wrong flag
  // and a step that moved. Only the ripples and the close button are animated here.
  std::vector<bool> animadas;
  for (const auto& o : d.ops) animadas.push_back(o.animada);
  EXPECT_EQ(animadas, (std::vector<bool>{false, true, false, false, true, false, false}));
  // Success: the badge icon becomes an animated operation.
  Cena c = soTitulo();
  c.Tipo = TipoSucesso;
  const Desenho s = Novo(c, 1);
  ASSERT_GE(s.ops.size(), 4u);
  // Index 3 is the badge icon in the order listed above; the same entry is fixed in the title-only
  // card.
  EXPECT_TRUE(s.ops[3].animada);
}

TEST(LayoutParcial, LinhasParcialCortaNoComprimento) {
  Imagem img = NovaImagem(40, 10);
  Tela t(&img, 1);
  // A 30-unit horizontal stroke drawn to a third ends near x = 15.
  linhasParcial(t, branco, {{5, 5}, {20, 5}, {35, 5}}, 2, 1.0 / 3);
  // A third of the 30 units is 10, so the stroke stops at x = 15, still inside the first of its
  // two segments. Pixel 14 is covered, and 18 is clear even of the stroke's rounded end.
  EXPECT_GT(img.Em(14, 5)[3], 200);
  EXPECT_EQ(img.Em(18, 5)[3], 0);
  Imagem vazio = NovaImagem(40, 10);
  Tela t2(&vazio, 1);
  linhasParcial(t2, branco, {{5, 5}, {35, 5}}, 2, 0);
  for (uint8_t b : vazio.Pix) ASSERT_EQ(b, 0) << "fraction 0 draws nothing";
  // One point has no length to take a fraction of, so this case must not depend on dividing by the
  // total length.
  linhasParcial(t2, branco, {{5, 5}}, 2, 1);
  EXPECT_GT(vazio.Em(5, 5)[3], 200) << "a single point still leaves a dot";
}

TEST(LayoutCampo, EncaixarTiraPrefixoDepoisOComecoDoValor) {
  Tela t(nullptr, 1);
  // The prefix and suffix are measured in regular weight and the value in bold; using the wrong
  // weight here would shift the limits tested below.
  const double wPre = t.largura("https://", false, 15.5);
  const double wSuf = t.largura(".exemplo.com", false, 15.5);
  const double wVal = t.largura("loja", true, 15.5);

  Encaixe cabe = encaixar(t, "https://", "loja", ".exemplo.com", 404);
  EXPECT_TRUE(cabe.comPrefixo);
  EXPECT_EQ(cabe.texto, "loja");

  // Room for value and suffix but not the prefix: only the prefix goes.
  Encaixe semPrefixo = encaixar(t, "https://", "loja", ".exemplo.com", wVal + wSuf + wPre / 2);
  EXPECT_FALSE(semPrefixo.comPrefixo);
  EXPECT_EQ(semPrefixo.wPrefixo, 0);
  EXPECT_EQ(semPrefixo.texto, "loja");

  const std::string longo = "nome-muito-comprido-de-uma-loja-grande";
  Encaixe cortado = encaixar(t, "https://", longo, ".exemplo.com", 404);
  EXPECT_FALSE(cortado.comPrefixo);
  ASSERT_EQ(cortado.texto.rfind("…", 0), 0u) << cortado.texto;
  // The ellipsis takes three bytes in UTF-8, so substr(3) is the part of the value that was kept.
  // The ASSERT above guarantees that those bytes are there.
  EXPECT_TRUE(longo.ends_with(cortado.texto.substr(3))) << "the end of the value stays visible";
  EXPECT_LE(cortado.wTexto + cortado.wSufixo, 404);
  // One more character would not have fitted.
  const std::string maisUm = "…" + longo.substr(longo.size() - (cortado.texto.size() - 3) - 1);
  EXPECT_GT(t.largura(maisUm, true, 15.5) + wSuf, 404);

  EXPECT_EQ(encaixar(t, "", "abcdef", ".exemplo.com", 10).texto, "…") << "nothing fits";
  // An empty value has nothing to cut, so it stays empty even with no room and gets no ellipsis.
  EXPECT_EQ(encaixar(t, "", "", "", 0).texto, "");
}

// Colour of one pixel of a frame at scale 1.
Cor corEm(const Imagem& img, double x, double y) {
  // The cast drops the fraction: a sample at y = 257.16 reads row 257.
  const uint8_t* p = img.Em(static_cast<int>(x), static_cast<int>(y));
  return {p[0], p[1], p[2], p[3]};
}

TEST(LayoutEtapas, RotulosPadraoSemTresRotulos) {
  auto quadro = [](std::vector<std::string> etapas) {
    Cena c = soTitulo();
    c.Etapa = 2;
    c.Etapas = std::move(etapas);
    Desenho d = Novo(c, 1);
    return d.Quadro(Estado{});
  };
  // These are the standard labels, so a scene with two or four labels must give exactly this
  // frame, pixel by pixel.
  const Imagem padrao = quadro({"Instalar", "Conectar", "Pronto!"});
  EXPECT_EQ(quadro({"Um", "Dois"}).Pix, padrao.Pix);
  EXPECT_EQ(quadro({"Um", "Dois", "Três", "Quatro"}).Pix, padrao.Pix);
  EXPECT_NE(quadro({"Um", "Dois", "Três"}).Pix, padrao.Pix) << "exactly three labels are the scene's own";
}

TEST(LayoutEtapas, FeitasAtualEFuturas) {
  // The circles are centred 34 below the running position, at 264.16, with x at 140, 270 and 400.
  // The sample at +9, -7 lies about 11.4 from the centre, inside the disc but away from its
  // middle.
  const double ys = yTexto + 34;
  auto quadro = [](int etapa, double t) {
    Cena c = soTitulo();
    c.Etapa = etapa;
    Desenho d = Novo(c, 1);
    Estado s;
    s.T = t;
    return d.Quadro(s);
  };
  // Step 4 is one past the last circle, so all three count as done. The time is 0.3 in each frame,
  // which keeps the animated parts at the same moment.
  const Imagem quatro = quadro(4, 0.3);
  for (double x : {140.0, 270.0, 400.0}) EXPECT_EQ(corEm(quatro, x + 9, ys - 7), verde) << x;
  EXPECT_EQ(corEm(quatro, 205, ys), verde) << "done connectors are green";

  const Imagem dois = quadro(2, 0.3);
  EXPECT_EQ(corEm(dois, 140 + 9, ys - 7), verde);
  EXPECT_EQ(corEm(dois, 270 + 9, ys - 7), roxo) << "the current step is purple";
  EXPECT_EQ(corEm(dois, 400 + 8, ys - 4), grafite) << "a future step is a grey ring";
  EXPECT_EQ(corEm(dois, 400 + 13, ys), cinzaEscuro);
  EXPECT_EQ(corEm(dois, 335, ys), cinzaEscuro) << "the connector to a future step stays grey";

  const Imagem cinco = quadro(5, 0.3);
  for (double x : {140.0, 270.0, 400.0}) EXPECT_EQ(corEm(cinco, x + 9, ys - 7), roxo) << x;
  // One sample on each connector, the first between 140 and 270 and the second between 270 and
  // 400; a single flat colour would make them equal.
  const Cor c1 = corEm(cinco, 170, ys), c2 = corEm(cinco, 370, ys);
  EXPECT_NE(c1, c2) << "connectors carry the brand gradient";
  EXPECT_NE(c1, verde);
}

}  // namespace
}  // namespace tocaviso::visual
