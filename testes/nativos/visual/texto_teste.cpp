// Faces, measuring, wrapping and drawing text with the embedded fonts, and the logo.
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "visual/texto.hpp"

namespace tocaviso::visual {
namespace {

constexpr Cor kBranco{255, 255, 255, 255};

struct ExtensaoDoTexto {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive bounds of non-transparent pixels
  bool vazia() const { return x1 < 0; }
};
ExtensaoDoTexto extensaoDoTexto(const Imagem& im) {
  ExtensaoDoTexto e;
  for (int y = im.y0; y < im.y1; ++y)
    for (int x = im.x0; x < im.x1; ++x)
      if (im.em(x, y)[3]) {
        e.x0 = std::min(e.x0, x), e.y0 = std::min(e.y0, y);
        e.x1 = std::max(e.x1, x), e.y1 = std::max(e.y1, y);
      }
  return e;
}

TEST(TextoFace, TamanhosPartilhamFacePorQuartoDePixel) {
  Tela t(nullptr, 1);
  std::shared_ptr<Face> f = t.faceDe(false, 12.5);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->quartos, 50);
  EXPECT_EQ(t.faceDe(false, 12.375), f);
  EXPECT_EQ(t.faceDe(false, 12.49), f);
  EXPECT_EQ(t.faceDe(false, 12.35)->quartos, 49);
  EXPECT_EQ(t.faceDe(false, 12.125)->quartos, 49);  // halves away from zero
  EXPECT_NE(t.faceDe(true, 12.5), f);               // the weight is part of the key
  EXPECT_TRUE(t.faceDe(true, 12.5)->forte);
}

TEST(TextoFace, MetricasDaFonte) {
  // 1000 units per em, ascender 1000 and descender −250: at 20 px, 20 and 5 px.
  std::shared_ptr<Face> f = face(false, 20);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ascendente, 20 * 64);
  EXPECT_EQ(f->descendente, 5 * 64);
}

TEST(TextoFace, TamanhosSemFace) {
  for (double px : {0.0, -3.0, 0.1, std::numeric_limits<double>::quiet_NaN(),
                    std::numeric_limits<double>::infinity(), 1e9})
    EXPECT_EQ(face(true, px), nullptr) << px;
  Tela t(nullptr, 1);
  EXPECT_EQ(t.largura("abc", false, 0), 0);
  Tela escalaZero(nullptr, 0);
  EXPECT_EQ(escalaZero.largura("abc", false, 14), 0);
}

TEST(TextoFace, PrimeirosUsosConcorrentesDaoAMesmaFace) {
  std::shared_ptr<Face> obtidas[8];
  std::vector<std::thread> fios;
  for (int i = 0; i < 8; ++i) fios.emplace_back([&obtidas, i] { obtidas[i] = face(true, 77.25); });
  for (auto& f : fios) f.join();
  for (const auto& f : obtidas) EXPECT_EQ(f, obtidas[0]);
  EXPECT_NE(obtidas[0], nullptr);
}

// Text at ever new sizes (a fuzzer's, or a scale slider's) must not keep a face per size for the
// rest of the run; the sizes in use stay, and a face held while it is pushed out stays usable.
TEST(TextoFace, CacheDeFacesNaoCresceComTamanhosNovos) {
  std::shared_ptr<Face> antiga = face(false, 10);
  ASSERT_NE(antiga, nullptr);
  const int64_t largura = antiga->avanco("Tocaviso");
  for (int quartos = 41; quartos < 41 + 500; ++quartos) {
    std::shared_ptr<Face> f = face(quartos % 2 == 0, quartos / 4.0);
    ASSERT_NE(f, nullptr);
    (void)f->avanco("ab");
    // The size drawn all along is never the least recently used one.
    ASSERT_EQ(face(false, 14.0).get(), face(false, 14.0).get());
  }
  EXPECT_LE(facesGuardadas(), 32u);
  EXPECT_EQ(antiga->avanco("Tocaviso"), largura);
  EXPECT_NE(face(false, 10).get(), antiga.get());  // pushed out, made again on demand
}

// After a scene closes the caches go; whoever holds a face or the logo keeps using it, and the next
// drawing measures and draws exactly as before.
TEST(TextoFace, LiberarCachesDeixaOQueEstaEmUsoEOProximoDesenhoIgual) {
  std::shared_ptr<Face> guardada = face(true, 18);
  std::shared_ptr<const ImagemLogo> logo = imagemLogo();
  ASSERT_NE(guardada, nullptr);
  ASSERT_NE(logo, nullptr);
  const int64_t largura = guardada->avanco("Ligação de 11 3333-0001");
  Imagem antes = novaImagem(300, 60);
  {
    Tela t(&antes, 1);
    t.logo(4, 4, 19);
    t.texto("Olá, Tocaviso", true, 0, kBranco, 18, 10, 30, 280, 1.5);
  }
  liberarCaches();
  EXPECT_EQ(facesGuardadas(), 0u);
  EXPECT_EQ(guardada->avanco("Ligação de 11 3333-0001"), largura);
  EXPECT_EQ(logo->w, 892);
  Imagem depois = novaImagem(300, 60);
  {
    Tela t(&depois, 1);
    t.logo(4, 4, 19);
    t.texto("Olá, Tocaviso", true, 0, kBranco, 18, 10, 30, 280, 1.5);
  }
  EXPECT_TRUE(antes.pix == depois.pix);
  EXPECT_NE(imagemLogo().get(), logo.get());  // decoded again
}

TEST(TextoLargura, KerningDePares) {
  std::shared_ptr<Face> f = face(false, 20);
  ASSERT_NE(f, nullptr);
  // "AV" and "Te" are kerned pairs: tighter than the two letters measured apart.
  EXPECT_LT(f->avanco("AV"), f->avanco("A") + f->avanco("V"));
  EXPECT_LT(f->avanco("Te"), f->avanco("T") + f->avanco("e"));
  EXPECT_EQ(f->avanco(""), 0);
}

TEST(TextoLargura, EscalaUmEMeio) {
  // A 22-unit title at scale 1.5 uses the 33-pixel face; widths come back in layout units.
  Tela t(nullptr, 1.5);
  std::shared_ptr<Face> f = t.faceDe(true, 22);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->quartos, 132);
  const char* titulo = "Conectar a bina ao seu sistema";
  EXPECT_DOUBLE_EQ(t.largura(titulo, true, 22), f->avanco(titulo) / 64.0 / 1.5);
}

TEST(TextoLargura, UTF8MalFormadoMedeComoMarcador) {
  Tela t(nullptr, 1);
  double w = t.largura("a\xC3", false, 14);  // truncated "ã"
  EXPECT_GT(w, t.largura("a", false, 14));
  EXPECT_GT(t.largura("\xFF\xFE\x80", false, 14), 0);
  EXPECT_GT(t.largura("ação", false, 14), t.largura("aao", false, 14));
}

TEST(TextoQuebrar, Paragrafos) {
  Tela t(nullptr, 1);
  using V = std::vector<std::string>;
  struct Caso {
    const char* s;
    V linhas;
  };
  const Caso casos[] = {
      {"", {""}},
      {"um", {"um"}},
      {"um\n\ndois", {"um", "", "dois"}},
      {"fim\n", {"fim", ""}},
      {"  um \t  dois  ", {"um dois"}},
      {"um\xC2\xA0\xE2\x80\x83"
       "dois",
       {"um dois"}},  // no-break and em spaces are white space too
      {"   ", {""}},
  };
  for (const Caso& c : casos) EXPECT_EQ(t.quebrar(c.s, false, 14, 1000), c.linhas) << c.s;
}

TEST(TextoQuebrar, QuebraSoAcimaDoMaximo) {
  for (double e : {1.0, 1.5}) {
    Tela t(nullptr, e);
    double w = t.largura("Quando o telefone", false, 14.5);
    using V = std::vector<std::string>;
    // Exactly as wide as the line: kept; 1/64 device pixel less: broken before the last word,
    // which takes the one before it along rather than stand alone.
    EXPECT_EQ(t.quebrar("Quando o telefone", false, 14.5, w), V{"Quando o telefone"});
    EXPECT_EQ(t.quebrar("Quando o telefone", false, 14.5, w - 1 / 64.0 / e),
              (V{"Quando", "o telefone"}));
  }
}

// A paragraph's last line of one word ("avisar.") was left on its own; the word before it goes
// down too where both fit, and the lines stay as many.
TEST(TextoQuebrar, UltimaPalavraNaoFicaSozinha) {
  Tela t(nullptr, 1);
  using V = std::vector<std::string>;
  const double w = t.largura("Quando o telefone", false, 14.5);
  EXPECT_EQ(t.quebrar("Quando o telefone tocar", false, 14.5, w),
            (V{"Quando o", "telefone tocar"}));
  EXPECT_EQ(t.quebrar("Quando o telefone tocar\nagora sim", false, 14.5, w),
            (V{"Quando o", "telefone tocar", "agora sim"}))
      << "each paragraph on its own";
  // Where the two would not fit together, the word stays alone.
  const double estreito = t.largura("supercalifragilistico", false, 14.5);
  EXPECT_EQ(t.quebrar("a supercalifragilistico b", false, 14.5, estreito),
            (V{"a", "supercalifragilistico", "b"}));
}

TEST(TextoQuebrar, PalavraLongaTransbordaSozinha) {
  Tela t(nullptr, 1);
  using V = std::vector<std::string>;
  EXPECT_EQ(t.quebrar("a supercalifragilistico b", false, 14, 30),
            (V{"a", "supercalifragilistico", "b"}));
}

TEST(TextoBloco, AlturaEMedidaIguaisAoDesenho) {
  const char* s = "Quando o telefone tocar, quem está ligando aparece na tela do seu sistema.";
  Tela medida(nullptr, 1.5);
  Imagem im = novaImagem(700, 300);
  Tela tela(&im, 1.5);
  double hm = medida.texto(s, false, 1, kBranco, 14.5, 62, 10, 200, 1.5);
  double hd = tela.texto(s, false, 1, kBranco, 14.5, 62, 10, 200, 1.5);
  size_t linhas = medida.quebrar(s, false, 14.5, 200).size();
  EXPECT_GT(linhas, 2u);
  EXPECT_DOUBLE_EQ(hm, hd);
  EXPECT_DOUBLE_EQ(hd, linhas * 1.5 * 14.5);
  ExtensaoDoTexto x = extensaoDoTexto(im);
  ASSERT_FALSE(x.vazia());
  // Glyphs stay inside the block's box (a little slack for anti-aliasing of side bearings).
  EXPECT_GE(x.x0, std::floor(62 * 1.5) - 1);
  EXPECT_LE(x.x1, std::ceil(262 * 1.5) + 1);
  EXPECT_GE(x.y0, std::floor(10 * 1.5));
  EXPECT_LE(x.y1, std::ceil((10 + hd) * 1.5));
}

TEST(TextoBloco, TextoVazioEAlturaDeLinhas) {
  Imagem im = novaImagem(100, 100);
  Tela t(&im, 1);
  EXPECT_DOUBLE_EQ(t.texto("", true, 0, kBranco, 14, 0, 0, 100, 1.5), 21);
  EXPECT_TRUE(extensaoDoTexto(im).vazia());
  EXPECT_DOUBLE_EQ(t.texto("a\n\nb", false, 0, kBranco, 10, 0, 0, 100, 1.2), 36);
  EXPECT_DOUBLE_EQ(t.texto("nada", false, 0, kBranco, 10, 0, 0, 100, 0), 0);
}

TEST(TextoBloco, MedidaNaoDeixaRastro) {
  Tela medida(nullptr, 2);
  EXPECT_DOUBLE_EQ(medida.texto("Olá", true, 0, kBranco, 20, 0, 0, 100, 1.5), 30);
  EXPECT_GT(medida.logo(0, 0, 19), 0);
}

TEST(TextoBloco, Alinhamentos) {
  auto desenhar = [](int alinhamento) {
    Imagem im = novaImagem(300, 40);
    Tela t(&im, 1);
    t.texto("Olá", true, alinhamento, kBranco, 20, 0, 0, 300, 1.5);
    return extensaoDoTexto(im);
  };
  Tela medida(nullptr, 1);
  double w = medida.largura("Olá", true, 20);
  ExtensaoDoTexto esq = desenhar(0), meio = desenhar(1), dir = desenhar(2), outro = desenhar(7);
  EXPECT_LE(esq.x0, 3);
  EXPECT_EQ(outro.x0, esq.x0);
  EXPECT_NEAR(meio.x0 - esq.x0, (300 - w) / 2, 1);
  EXPECT_NEAR(dir.x0 - esq.x0, 300 - w, 1);
  EXPECT_GE(dir.x1, 295);
}

TEST(TextoBloco, ForaDaImagemRecortado) {
  Imagem im = novaImagem(30, 10);
  Tela t(&im, 1);
  t.texto("Olá mundo", true, 0, kBranco, 20, -10, -8, 300, 1.5);
  t.texto("Olá mundo", true, 0, kBranco, 20, 20, 5, 300, 1.5);
  t.texto("Olá", true, 0, kBranco, 20, 1e300, -1e300, 300, 1.5);
  t.texto("Olá", true, 0, kBranco, 20, std::nan(""), 0, 300, 1.5);
  EXPECT_FALSE(extensaoDoTexto(im).vazia());
}

TEST(TextoLogo, MedeEDesenha) {
  ASSERT_NE(imagemLogo(), nullptr);
  EXPECT_EQ(imagemLogo()->w, 892);
  EXPECT_EQ(imagemLogo()->h, 177);
  Tela medida(nullptr, 1);
  EXPECT_DOUBLE_EQ(medida.logo(54, 52, 19), 95);
  EXPECT_DOUBLE_EQ(medida.logo(54, 52, 0), 0);
  Tela medida15(nullptr, 1.5);
  EXPECT_DOUBLE_EQ(medida15.logo(0, 0, 19), 146 / 1.5);  // 28.5 rounds up to 29 rows

  Imagem im = novaImagem(200, 60);
  Tela t(&im, 1);
  EXPECT_DOUBLE_EQ(t.logo(10, 20, 19), 95);
  ExtensaoDoTexto x = extensaoDoTexto(im);
  ASSERT_FALSE(x.vazia());
  EXPECT_GE(x.x0, 10);
  EXPECT_LE(x.x1, 104);
  EXPECT_GE(x.y0, 20);
  EXPECT_LE(x.y1, 38);
  // Drawn in its own colours: some pixel is not grey.
  bool colorido = false;
  for (size_t i = 0; i < im.pix.size(); i += 4)
    colorido |=
        im.pix[i + 3] == 255 && (im.pix[i] != im.pix[i + 1] || im.pix[i + 1] != im.pix[i + 2]);
  EXPECT_TRUE(colorido);
  for (size_t i = 0; i < im.pix.size(); i += 4)
    ASSERT_LE(im.pix[i], im.pix[i + 3]);  // stays premultiplied

  Imagem zero = novaImagem(50, 50);
  Tela tz(&zero, 1);
  EXPECT_EQ(tz.logo(0, 0, 0), 0);
  EXPECT_EQ(tz.logo(0, 0, -4), 0);
  EXPECT_TRUE(extensaoDoTexto(zero).vazia());
}

TEST(TextoLogo, RecortadoPixelAPixel) {
  // The same logo drawn 40 px to the left: what remains are the same pixels, shifted.
  Imagem inteiro = novaImagem(120, 30), cortado = novaImagem(120, 30);
  Tela a(&inteiro, 1), b(&cortado, 1);
  a.logo(0, 0, 19);
  b.logo(-40, -5, 19);
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 55; ++x)
      ASSERT_EQ(std::memcmp(inteiro.em(x + 40, y + 5), cortado.em(x, y), 4), 0) << x << "," << y;
  Tela c(&cortado, 1);
  c.logo(1e300, 5, 19);
  c.logo(5, 5, 1e300);
  c.logo(5, 5, std::nan(""));
}

}  // namespace
}  // namespace tocaviso::visual
