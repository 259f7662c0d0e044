// Geometry of the laid-out card: the running position through title, steps, fields, items and
// buttons, the areas in registration order, the scale rules and the hit tests.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "cenas/desenho.hpp"
#include "cenas/prontas.hpp"

namespace tocaviso::cenas {
namespace {

// The order of the result matters: it is the order in which areas were registered, and areaEm lets
// the earlier of two overlapping areas answer, so comparing these lists also checks precedence.
std::vector<std::string> ids(const Desenho& d) {
  std::vector<std::string> r;
  for (const Area& a : d.areas()) r.push_back(a.id);
  return r;
}

// The result refers into the drawing's own areas, so pass a named Desenho that outlives it, not a
// temporary.
const Area& area(const Desenho& d, const std::string& id) {
  for (const Area& a : d.areas())
    if (a.id == id) return a;
  // Static, so the reference returned for a missing id stays valid after the call.
  static const Area nenhuma{};
  // ADD_FAILURE marks the test as failed but does not stop it, so the checks after a missing area
  // still run, against an empty Area.
  ADD_FAILURE() << "no area " << id;
  return nenhuma;
}

// The smallest scene the layout tests start from. They add steps, items, buttons or rows to it, so
// a change in height can be put down to what was added.
Cena soTitulo() {
  Cena c;
  c.titulo = "Título";
  return c;
}

// A one-line 22-unit title is 22 × 1.28 high; the lead text would start 8 below it.
constexpr double kYTexto = 194 + 22 * 1.28 + 8;

// With kYTexto = 194 + 28.16 + 8 = 230.16, the drawing is 330.16 units high. The card runs from x
// = 30 to 510, which leaves 30 units on each side of the 540.
TEST(LayoutCartao, SoTituloUsaPosicaoDoTexto) {
  const Desenho d(soTitulo(), 1);
  EXPECT_NEAR(d.altura(), kYTexto + 100, 1e-9);
  EXPECT_EQ(d.largura(), 540);
  EXPECT_NEAR(d.cartao()[3], kYTexto + 40, 1e-9)
      << "footer rule at y_t + 30, card ends 10 below it";
  EXPECT_EQ(d.cartao()[0], 30);
  EXPECT_EQ(d.cartao()[2], 480);
  EXPECT_EQ(ids(d), std::vector<std::string>{"fechar"});
  // Without buttons, the primary and the secondary action both fall back to the close area, so a
  // caller still gets the id of an area that exists.
  EXPECT_EQ(d.principal(), "fechar");
  EXPECT_EQ(d.secundario(), "fechar");
}

TEST(LayoutBotoes, UmDoisETresBotoes) {
  Cena c = soTitulo();
  c.botoes = {{"ok", "Ok"}};
  const Desenho um(c, 1);
  // 250.16: the primary button starts 20 below where the text would.
  const double yb = kYTexto + 20;
  EXPECT_EQ(ids(um), (std::vector<std::string>{"fechar", "ok"}));
  const Area& p = area(um, "ok");
  EXPECT_NEAR(p.y, yb, 1e-9);
  EXPECT_EQ(p.x, 54);
  EXPECT_EQ(p.w, 432);
  EXPECT_EQ(p.h, 56);
  EXPECT_NEAR(um.altura(), yb + 66 + 70, 1e-9) << "rule at y_b + 66";
  EXPECT_EQ(um.principal(), "ok");
  EXPECT_EQ(um.secundario(), "fechar");

  // The second button costs 38 units: a gap of 2 and its own height of 36. It is centred, since
  // 140 + 260 / 2 = 270 is half of the width of 540.
  c.botoes.push_back({"nao", "Não"});
  const Desenho dois(c, 1);
  EXPECT_NEAR(dois.altura(), um.altura() + 38, 1e-9);
  const Area& s = area(dois, "nao");
  EXPECT_NEAR(s.y, yb + 56 + 2, 1e-9);
  EXPECT_EQ(s.x, 140);
  EXPECT_EQ(s.w, 260);
  EXPECT_EQ(s.h, 36);
  EXPECT_EQ(dois.secundario(), "nao");

  c.botoes.push_back({"talvez", "Talvez"});
  const Desenho tres(c, 1);
  // A third button gets neither an area nor any height; the layout takes the first two.
  EXPECT_EQ(ids(tres), (std::vector<std::string>{"fechar", "ok", "nao"}));
  EXPECT_EQ(tres.altura(), dois.altura());
}

TEST(LayoutEtapas, IndicadorOcupaLugarSoComEtapaPositiva) {
  Cena c = soTitulo();
  const double semEtapa = Desenho(c, 1).altura();
  c.etapa = -3;
  EXPECT_EQ(Desenho(c, 1).altura(), semEtapa);
  // 5 and 9 lie beyond the three steps drawn, yet the indicator still takes the same 76 units
  // (330.16 becomes 406.16): the height depends on the step being positive, not on its value.
  for (int etapa : {1, 4, 5, 9}) {
    c.etapa = etapa;
    EXPECT_NEAR(Desenho(c, 1).altura(), semEtapa + 76, 1e-9) << etapa;
  }
}

TEST(LayoutCampos, ConfigurarAreasEmOrdemEDDDAoLado) {
  const Cena c = cenaConfigurar("1.3.0", ".exemplo.com");
  const Desenho d(c, 1);
  EXPECT_EQ(ids(d), (std::vector<std::string>{"fechar", "ajuda", "campo:tenant", "campo:ddd", "sim",
                                              "nao"}));
  const Area& tenant = area(d, "campo:tenant");
  const Area& ddd = area(d, "campo:ddd");
  EXPECT_EQ(tenant.x, 54);
  EXPECT_EQ(tenant.w, 432);
  EXPECT_EQ(tenant.h, 48);
  EXPECT_EQ(ddd.x, 54);
  EXPECT_EQ(ddd.w, 92) << "the DDD box is narrow, its help text beside it";

  // A canvas without an image can still measure text. The hint's height depends on how its text
  // wraps, so it is measured here with the same font code instead of being written as a number.
  visual::Tela medida(nullptr, 1);
  double th = 0;
  // Besides returning the height of the whole hint, alturaDica stores the height of its wrapped
  // text in th, which the sums below reuse.
  const double altDica = alturaDica(medida, *c.campos[0].dica, 432, &th);
  EXPECT_NEAR(altDica, th + 112, 1e-9);
  EXPECT_GT(th, 0);
  EXPECT_NEAR(alturaCampo(medida, c.campos[0]), 93 + 8 + th + 112, 1e-9);
  EXPECT_EQ(alturaCampo(medida, c.campos[1]), 70);
  // Both boxes sit equally far below the top of their own field, so that offset cancels out: the
  // distance is the tenant field's full height plus a gap of 16 between fields.
  EXPECT_NEAR(ddd.y - tenant.y, 16 + 93 + 8 + th + 112, 1e-9);
  // The narrow field is 70 high; the primary button follows it 20 below.
  EXPECT_NEAR(area(d, "sim").y, ddd.y - 22 + 70 + 20, 1e-9);
}

TEST(LayoutItens, AlturaDasLinhas) {
  Cena c = soTitulo();
  // Two unbroken runs of 60 letters leave the space as the natural place to wrap, so the second
  // item takes two lines while the first stays at the minimum row height of 36.
  c.itens = {{"check", "curto"}, {"check", std::string(60, 'x') + " " + std::string(60, 'y')}};
  c.botoes = {{"ok", "Ok"}};
  const Desenho d(c, 1);
  visual::Tela medida(nullptr, 1);
  const double ht2 =
      medida.texto(c.itens[1].texto, false, 0, visual::kCorTexto, 13.5, 0, 0, 388, 1.42);
  EXPECT_NEAR(ht2, 2 * 13.5 * 1.42, 1e-9) << "the long item wraps onto two lines";
  // The text is 38.34 high, so the row is 46.34 rather than the minimum of 36. The button then
  // starts at 230.16 + 14 + 36 + 6 + 46.34 + 20 = 352.5.
  const double h2 = std::max(36.0, ht2 + 8);
  EXPECT_NEAR(area(d, "ok").y, kYTexto + 14 + 36 + 6 + h2 + 20, 1e-9);
}

TEST(LayoutEscala, AbaixoDeMeioViraUm) {
  const Cena c = soTitulo();
  // NaN is in the list because it compares false with everything: a plain "below 0.5" test would
  // let it through and spoil every size computed from the scale.
  for (double e : {0.49, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(Desenho(c, e).escala(), 1) << e;
  // The limit itself is accepted; 0.5 is the smallest scale kept as given.
  EXPECT_EQ(Desenho(c, 0.5).escala(), 0.5);
  EXPECT_EQ(Desenho(c, 1.75).escala(), 1.75);
}

TEST(LayoutEscala, TamanhoArredondaParaCima) {
  const Desenho d(cenaConfigurar("1.3.0", ".exemplo.com"), 1.5);
  const auto [w, h] = d.tamanho();
  // 540 × 1.5 is exactly 810, while the height is usually fractional and rounds up, so that the
  // last partial row of pixels is not lost.
  EXPECT_EQ(w, 810);
  EXPECT_EQ(h, static_cast<int>(std::ceil(1.5 * d.altura())));
  // The layout itself is in logical units and does not depend on the scale beyond text rounding.
  const Desenho um(cenaConfigurar("1.3.0", ".exemplo.com"), 1);
  EXPECT_NEAR(um.altura(), d.altura(), 1e-9);
}

TEST(LayoutAreas, AreaEmMeioAbertoEPrimeiraGanha) {
  Desenho d(cenaInfo("", "Mensagem", "1.3.0"), 2);
  // areaEm takes pixels, so at scale 2 the logical positions are doubled. The close area covers
  // 466 to 498 across and 42 to 74 down, with the far edges left out.
  EXPECT_EQ(d.areaEm(2 * 482, 2 * 58), "fechar");
  EXPECT_EQ(d.areaEm(2 * 466, 2 * 42), "fechar") << "left and top edges are inside";
  EXPECT_EQ(d.areaEm(2 * 498, 2 * 58), "") << "the right edge is outside";
  EXPECT_EQ(d.areaEm(2 * 482, 2 * 74), "") << "the bottom edge is outside";
  EXPECT_EQ(d.areaEm(2 * 444, 2 * 58), "ajuda");
  EXPECT_EQ(d.areaEm(3, 3), "");
  // Overlapping areas: the one registered first answers.
  d.registrarArea(Area{"depois", 490, 50, 20, 10});
  // The new area spans x from 490 to 510 and overlaps the close area up to 498: at 495 both
  // contain the point and the older one answers, at 505 just the new one does.
  EXPECT_EQ(d.areaEm(2 * 495, 2 * 55), "fechar");
  EXPECT_EQ(d.areaEm(2 * 505, 2 * 55), "depois");

  const Desenho um(cenaInfo("", "", "1"), 1);
  EXPECT_TRUE(um.noCartao(30, 30));
  EXPECT_FALSE(um.noCartao(29, 100));
  EXPECT_FALSE(um.noCartao(510, 100));
  // The card's bottom edge may be fractional: one pixel above its truncated value is surely
  // inside, and its value rounded up is surely outside.
  EXPECT_TRUE(um.noCartao(509, static_cast<int>(um.cartao()[1] + um.cartao()[3]) - 1));
  EXPECT_FALSE(um.noCartao(100, static_cast<int>(std::ceil(um.cartao()[1] + um.cartao()[3]))));
}

TEST(LayoutOps, AnimadasEFixasNaOrdem) {
  // Title-only: card, ripples, badge disc, badge icon, close, title, footer.
  const Desenho d(soTitulo(), 1);
  std::vector<bool> animadas;
  for (const auto& o : d.operacoes()) animadas.push_back(o.animada);
  EXPECT_EQ(animadas, (std::vector<bool>{false, true, false, false, true, false, false}));
  // Success: the badge icon becomes an animated operation.
  Cena c = soTitulo();
  c.tipo = TipoSucesso;
  const Desenho s(c, 1);
  // An ASSERT, because the next line indexes the fourth operation and must not run on a shorter
  // list.
  ASSERT_GE(s.operacoes().size(), 4u);
  EXPECT_TRUE(s.operacoes()[3].animada);
}

TEST(LayoutParcial, LinhasParcialCortaNoComprimento) {
  visual::Imagem img = visual::novaImagem(40, 10);
  visual::Tela t(&img, 1);
  // A 30-unit horizontal stroke drawn to a third ends near x = 15.
  linhasParcial(t, visual::kBranco, {{5, 5}, {20, 5}, {35, 5}}, 2, 1.0 / 3);
  // The fraction applies to the whole path, not to each segment: 10 of 30 units reach from 5 to
  // 15. A third of each segment would stop at x = 10 and leave this pixel empty.
  EXPECT_GT(img.em(14, 5)[3], 200);
  EXPECT_EQ(img.em(18, 5)[3], 0);
  visual::Imagem vazio = visual::novaImagem(40, 10);
  visual::Tela t2(&vazio, 1);
  linhasParcial(t2, visual::kBranco, {{5, 5}, {35, 5}}, 2, 0);
  // ASSERT stops at the first painted byte instead of reporting up to 1600 of them. The image has
  // to be blank here also because the single-point check below draws on it.
  for (uint8_t b : vazio.pix) ASSERT_EQ(b, 0) << "fraction 0 draws nothing";
  linhasParcial(t2, visual::kBranco, {{5, 5}}, 2, 1);
  EXPECT_GT(vazio.em(5, 5)[3], 200) << "a single point still leaves a dot";
}

TEST(LayoutCampo, EncaixarTiraPrefixoDepoisOComecoDoValor) {
  visual::Tela t(nullptr, 1);
  // The value is measured with a different flag from the prefix and suffix; these widths must use
  // the same flags and size as encaixar, or the limits below would be off.
  const double wPre = t.largura("https://", false, 15.5);
  const double wSuf = t.largura(".exemplo.com", false, 15.5);
  const double wVal = t.largura("loja", true, 15.5);

  Encaixe cabe = encaixar(t, "https://", "loja", ".exemplo.com", 404);
  EXPECT_TRUE(cabe.comPrefixo);
  EXPECT_EQ(cabe.texto, "loja");

  // Room for value and suffix but not the prefix: only the prefix goes.
  Encaixe semPrefixo = encaixar(t, "https://", "loja", ".exemplo.com", wVal + wSuf + wPre / 2);
  // The width offered was half a prefix short of holding all three parts. A dropped prefix must
  // also report zero width, so that it reserves no room before the value.
  EXPECT_FALSE(semPrefixo.comPrefixo);
  EXPECT_EQ(semPrefixo.wPrefixo, 0);
  EXPECT_EQ(semPrefixo.texto, "loja");

  const std::string longo = "nome-muito-comprido-de-uma-loja-grande";
  Encaixe cortado = encaixar(t, "https://", longo, ".exemplo.com", 404);
  EXPECT_FALSE(cortado.comPrefixo);
  // The ellipsis takes three bytes in UTF-8, hence the 3 in the offsets below. This is an ASSERT
  // because they make sense just when the text really starts with it.
  ASSERT_EQ(cortado.texto.rfind("…", 0), 0u) << cortado.texto;
  EXPECT_TRUE(longo.ends_with(cortado.texto.substr(3))) << "the end of the value stays visible";
  EXPECT_LE(cortado.wTexto + cortado.wSufixo, 404);
  // One more character would not have fitted.
  const std::string maisUm = "…" + longo.substr(longo.size() - (cortado.texto.size() - 3) - 1);
  // Checks that the cut is as small as possible: the kept tail plus one more character of the
  // value is already too wide. One byte is one character here, as the name is plain ASCII.
  EXPECT_GT(t.largura(maisUm, true, 15.5) + wSuf, 404);

  // The suffix alone is wider than 10, so the whole value gives way to the ellipsis; an empty
  // value has nothing to cut and gets no ellipsis, even with no room.
  EXPECT_EQ(encaixar(t, "", "abcdef", ".exemplo.com", 10).texto, "…") << "nothing fits";
  EXPECT_EQ(encaixar(t, "", "", "", 0).texto, "");
}

// Colour of one pixel of a frame at scale 1.
visual::Cor corEm(const visual::Imagem& img, double x, double y) {
  // Coordinates are truncated to the pixel that holds them. The tests compare colours exactly, so
  // a sampled point must lie well inside a shape, away from its blended edges.
  const uint8_t* p = img.em(static_cast<int>(x), static_cast<int>(y));
  return {p[0], p[1], p[2], p[3]};
}

TEST(LayoutEtapas, RotulosPadraoSemTresRotulos) {
  // The lambda's return type is deduced as a value, so the frame is copied out before d is
  // destroyed. Returning a reference would leave it dangling.
  auto quadro = [](std::vector<std::string> etapas) {
    Cena c = soTitulo();
    c.etapa = 2;
    c.etapas = std::move(etapas);
    Desenho d(c, 1);
    return d.quadro(Estado{});
  };
  // Passing the default words as a scene's own labels gives the reference frame; two or four
  // labels must produce the same pixels, which shows they were replaced by these words.
  const visual::Imagem padrao = quadro({"Instalar", "Conectar", "Pronto!"});
  EXPECT_EQ(quadro({"Um", "Dois"}).pix, padrao.pix);
  EXPECT_EQ(quadro({"Um", "Dois", "Três", "Quatro"}).pix, padrao.pix);
  EXPECT_NE(quadro({"Um", "Dois", "Três"}).pix, padrao.pix)
      << "exactly three labels are the scene's own";
}

TEST(LayoutEtapas, FeitasAtualEFuturas) {
  // The centre line of the step circles, whose centres are at x = 140, 270 and 400. The connectors
  // are sampled midway: 205 is between the first two, 335 between the last two.
  const double ys = kYTexto + 34;
  auto quadro = [](int etapa, double t) {
    Cena c = soTitulo();
    c.etapa = etapa;
    Desenho d(c, 1);
    Estado s;
    s.t = t;
    return d.quadro(s);
  };
  // Step 4 is past the last of the three, so all of them count as done. The samples lie about 11.4
  // units from each centre, inside the disc but clear of the mark in its middle.
  const visual::Imagem quatro = quadro(4, 0.3);
  for (double x : {140.0, 270.0, 400.0})
    EXPECT_EQ(corEm(quatro, x + 9, ys - 7), visual::kVerde) << x;
  EXPECT_EQ(corEm(quatro, 205, ys), visual::kVerde) << "done connectors are green";

  const visual::Imagem dois = quadro(2, 0.3);
  EXPECT_EQ(corEm(dois, 140 + 9, ys - 7), visual::kVerde);
  EXPECT_EQ(corEm(dois, 270 + 9, ys - 7), visual::kRoxo) << "the current step is purple";
  EXPECT_EQ(corEm(dois, 400 + 8, ys - 4), visual::kGrafite) << "a future step is a grey ring";
  EXPECT_EQ(corEm(dois, 400 + 13, ys), visual::kCinzaEscuro);
  EXPECT_EQ(corEm(dois, 335, ys), visual::kCinzaEscuro)
      << "the connector to a future step stays grey";

  // Step 5 is drawn differently from 4: the discs turn purple, and two points on different
  // connectors must differ in colour, which a flat fill would fail.
  const visual::Imagem cinco = quadro(5, 0.3);
  for (double x : {140.0, 270.0, 400.0}) EXPECT_EQ(corEm(cinco, x + 9, ys - 7), visual::kRoxo) << x;
  const visual::Cor c1 = corEm(cinco, 170, ys), c2 = corEm(cinco, 370, ys);
  EXPECT_NE(c1, c2) << "connectors carry the brand gradient";
  EXPECT_NE(c1, visual::kVerde);
}

}  // namespace
}  // namespace tocaviso::cenas

namespace tocaviso::cenas {
namespace {

// Row ids count from 1, and the second row alone carries an action, so one list covers rows with
// and without one.
std::vector<LinhaLista> linhasDeTeste(size_t n) {
  std::vector<LinhaLista> r;
  for (size_t i = 0; i < n; ++i)
    r.push_back({std::to_string(i + 1), "check", "51 3333-4444", "hoje às 14:05", "aviso entregue",
                 i == 1 ? "Reenviar" : ""});
  return r;
}

TEST(LayoutLista, LinhasDeAlturaFixaComAAcaoAntesDaLinhaENotaEmbaixo) {
  Cena c = soTitulo();
  c.linhas = linhasDeTeste(3);
  c.botoes = {{"ok", "Fechar"}};
  const Desenho d(c, 1);
  // "acao:2" has to come before "linha:2": the action lies inside its row, and the first area
  // registered wins, so the opposite order would make it unreachable by the pointer.
  EXPECT_EQ(ids(d),
            (std::vector<std::string>{"fechar", "linha:1", "acao:2", "linha:2", "linha:3", "ok"}));
  const double passo = kAltLinhaLista + kEspacoLinhaLista;
  const double y0 = kYTexto + 16;
  for (size_t i = 0; i < 3; ++i) {
    const Area& a = area(d, "linha:" + std::to_string(i + 1));
    EXPECT_NEAR(a.y, y0 + static_cast<double>(i) * passo, 1e-9) << i;
    EXPECT_NEAR(a.h, kAltLinhaLista, 1e-9);
    EXPECT_NEAR(a.x, 54, 1e-9);
    EXPECT_NEAR(a.w, 432, 1e-9);
  }
  // The action lies inside its row, at the right end, and wins there; the rest is the row's.
  const Area& acao = area(d, "acao:2");
  const Area& linha = area(d, "linha:2");
  EXPECT_GE(acao.y, linha.y);
  EXPECT_LE(acao.y + acao.h, linha.y + linha.h);
  EXPECT_NEAR(acao.x + acao.w, 476, 1e-9);
  // Five units inside the corner keep the point within the area even after the casts drop the
  // fraction.
  EXPECT_EQ(d.areaEm(static_cast<int>(acao.x + 5), static_cast<int>(acao.y + 5)), "acao:2");
  EXPECT_EQ(d.areaEm(static_cast<int>(linha.x + 20), static_cast<int>(linha.y + 5)), "linha:2");
  // The confirmation's room is kept under the rows, whether or not there is one now.
  EXPECT_NEAR(area(d, "ok").y, y0 + 3 * passo + kAltNota - kEspacoLinhaLista + 20, 1e-9);
  // Adding a note must not change the height, so the card does not jump when a confirmation
  // appears or goes away.
  Cena comNota = c;
  comNota.nota = "Número copiado";
  EXPECT_NEAR(Desenho(comNota, 1).altura(), d.altura(), 1e-9);
}

TEST(LayoutLista, CadaLinhaAMaisCustaUmPassoEOsLinksFicamNosLados) {
  const double passo = kAltLinhaLista + kEspacoLinhaLista;
  // The first flag asks for the link to older calls and the second for the one to newer calls;
  // with both set, the links share one line at opposite sides.
  const Desenho tres(cenaLigacoes("1", linhasDeTeste(3), true, true), 1);
  const Desenho quatro(cenaLigacoes("1", linhasDeTeste(4), true, true), 1);
  EXPECT_NEAR(quatro.altura() - tres.altura(), passo, 1e-9);
  const Area& recentes = area(tres, kLinkMaisRecentes);
  const Area& antigas = area(tres, kLinkMaisAntigas);
  EXPECT_NEAR(recentes.y, antigas.y, 1e-9);
  // Each link's area reaches 4 units beyond the column, which runs from 54 to 486.
  EXPECT_NEAR(recentes.x, 54 - 4, 1e-9);
  EXPECT_NEAR(antigas.x + antigas.w, 486 + 4, 1e-9);
  EXPECT_GT(recentes.y, area(tres, "linha:3").y + kAltLinhaLista);
  // Only older ones: the link stays at the right, and there is no area for the missing one.
  const Desenho primeira(cenaLigacoes("1", linhasDeTeste(3), true, false), 1);
  EXPECT_NEAR(area(primeira, kLinkMaisAntigas).x + area(primeira, kLinkMaisAntigas).w, 490, 1e-9);
  // Walks the areas itself, because area() would record a failure for the very id that should be
  // absent.
  for (const Area& a : primeira.areas()) EXPECT_NE(a.id, kLinkMaisRecentes);
  // No more pages, no links at all; an empty list says so and lays out no rows.
  const Desenho vazia(cenaLigacoes("1", {}, false, false), 1);
  EXPECT_EQ(ids(vazia), (std::vector<std::string>{"fechar", "ajuda", "ok"}));
  EXPECT_EQ(vazia.cena().texto, "Nenhuma ligação ainda.");
}

TEST(LayoutItens, LinkDebaixoDoTextoDoItemAumentaALinha) {
  const Cena sem = cenaSobre("1", "loja.exemplo", "Bina conectada", "hoje às 10:00", true);
  const Cena com =
      cenaSobre("1", "loja.exemplo", "Bina conectada", "hoje às 10:00", true, "check", true);
  const Desenho a(sem, 1), b(com, 1);
  visual::Tela medida(nullptr, 1);
  // The third item is the one that gets the link. Its text is measured at the column's width: 98 +
  // 388 = 486. A single line is 19.17 high, and with 8 of padding still counts as 36, so part of
  // the link's height can be absorbed by that minimum.
  const double ht =
      medida.texto(com.itens[2].texto, false, 0, visual::kCorTexto, 13.5, 0, 0, 388, 1.42);
  // The row holds the text and the link's line, no less than a row without one.
  EXPECT_NEAR(b.altura() - a.altura(),
              std::max(36.0, ht + kAltLinkItem + 8) - std::max(36.0, ht + 8), 1e-9);
  const Area& link = area(b, kLinkLigacoes);
  EXPECT_NEAR(link.x, 98 - 4, 1e-9);
  EXPECT_NEAR(link.h, kAltLinkItem, 1e-9);
  // Under the last call's line, above the next item's row.
  EXPECT_LT(link.y + link.h, area(b, kBotaoOk).y);
}

}  // namespace
// Tab's focus on a button or a link shows: a cyan frame around it, nowhere else. Before, a scene
// without fields had no focus to show, and Tab on a field's scene never left the fields.
TEST(AnelDeFoco, BotoesELinksMostramOFocoDoTeclado) {
  const Cena c =
      cenaSobre("1", "loja.exemplo", "Bina conectada", "hoje às 10:00", true, "check", true);
  for (const std::string& id :
       {std::string("ok"), std::string("trocar"), std::string(kLinkLigacoes)}) {
    // A fresh drawing for each id, so no focus from the previous round is carried into the
    // comparison.
    Desenho d(c, 1);
    Estado s;
    // Both frames use the same time, so the animations match and the focus is the one thing that
    // can change a pixel.
    s.t = 2;
    const visual::Imagem sem = d.quadro(s);
    // The pixels are kept as a copy, since the next call to quadro redraws the image that the
    // drawing holds.
    const std::vector<uint8_t> antes = sem.pix;
    s.foco = id;
    const visual::Imagem& com = d.quadro(s);
    const Area& a = area(d, id);
    int ciano = 0, diferentes = 0, fora = 0;
    for (int y = com.y0; y < com.y1; ++y)
      for (int x = com.x0; x < com.x1; ++x) {
        const uint8_t* p = com.em(x, y);
        // Byte offset of the same pixel in the saved copy: passo is the length of a row in bytes,
        // with 4 bytes per pixel, counted from the image's own origin.
        const size_t k = static_cast<size_t>(y - com.y0) * com.passo + (x - com.x0) * 4;
        if (std::equal(p, p + 4, antes.begin() + static_cast<std::ptrdiff_t>(k))) continue;
        ++diferentes;
        // At scale 1 pixels and layout units coincide, so the area can be compared directly; the
        // frame may reach 8 units beyond it.
        const bool perto = x >= a.x - 8 && x < a.x + a.w + 8 && y >= a.y - 8 && y < a.y + a.h + 8;
        if (!perto) ++fora;
        if (p[0] < 60 && p[1] > 150 && p[2] > 170) ++ciano;
      }
    // Asks for more cyan than two edges of the frame, counting at most 60 units of width: a button
    // 432 wide needs over 120 such pixels, a narrow link just over twice its width.
    EXPECT_GT(ciano, 2 * static_cast<int>(std::min(a.w, 60.0))) << id;
    EXPECT_EQ(fora, 0) << id << ": " << diferentes;
  }
}

}  // namespace tocaviso::cenas
