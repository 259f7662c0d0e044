// Frames of laid-out scenes: the reused output image, what the interaction state changes (and what
// it must leave alone), the success animation, and golden frames of built-in scenes.
//
// Golden frames live in testes/nativos/dourados/ as the raw premultiplied RGBA the scene window
// gets. After a deliberate change of the art, regenerate them with
//   TOCAVISO_REGERAR_DOURADOS=1 build/nativo/testes_nativos --gtest_filter='*QuadroDourado*'
// and look at the new PNGs before committing them.
#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <stb_image.h>
#include <stb_image_write.h>

#include "apoio/apoio.hpp"
#include "apoio/catalogo.hpp"
#include "cenas/desenho.hpp"
#include "cenas/prontas.hpp"

namespace tocaviso::cenas {
namespace {

const uint8_t* px(const visual::Imagem& img, double x, double y, double e) {
  return img.em(static_cast<int>(x * e), static_cast<int>(y * e));
}

TEST(QuadroImagem, MesmaImagemReusadaACadaQuadro) {
  Desenho d(cenaConfigurar("1.3.0", ".exemplo.com"), 1.5);
  Estado s;
  s.foco = "tenant";
  const visual::Imagem& a = d.quadro(s);
  const uint8_t* dados = a.pix.data();
  const auto [w, h] = d.tamanho();
  EXPECT_EQ(a.largura(), w);
  EXPECT_EQ(a.altura(), h);
  const uint8_t* dadosBase = d.camadaFixa()->pix.data();
  for (int i = 1; i < 30; ++i) {
    s.t = 0.04 * i;
    s.apontado = i % 2 ? "sim" : "";
    const visual::Imagem& b = d.quadro(s);
    EXPECT_EQ(&b, &a);
    EXPECT_EQ(b.pix.data(), dados) << "no image is allocated per frame";
  }
  EXPECT_EQ(d.camadaFixa()->pix.data(), dadosBase) << "the static layer is made once";
  ASSERT_NE(d.mascaras(), nullptr);
  EXPECT_EQ(d.mascaras()->count("brilho"), 1u);
  EXPECT_EQ(d.mascaras()->count("botao0"), 1u);
}

TEST(QuadroEstado, HoverNoBotaoMudaSoOBotao) {
  Desenho d(cenaPronto("1.3.0", "", "COM3"), 1);
  Estado s;
  s.t = 2.0;  // no sheen at this time
  const visual::Imagem antes = d.quadro(s);
  const std::vector<uint8_t> base = d.camadaFixa()->pix;
  s.apontado = "ok";
  const visual::Imagem& depois = d.quadro(s);
  EXPECT_EQ(d.camadaFixa()->pix, base) << "hover must not redraw the static layer";
  Area botao;
  for (const Area& a : d.areas())
    if (a.id == "ok") botao = a;
  int mudados = 0;
  for (int y = 0; y < antes.altura(); ++y)
    for (int x = 0; x < antes.largura(); ++x)
      if (std::memcmp(antes.em(x, y), depois.em(x, y), 4) != 0) {
        ++mudados;
        ASSERT_TRUE(x >= botao.x - 1 && x <= botao.x + botao.w + 1 && y >= botao.y - 1 &&
                    y <= botao.y + botao.h + 1)
            << "pixel (" << x << "," << y << ") changed outside the button";
      }
  EXPECT_GT(mudados, 1000) << "the lighter gradient shows across the button";
}

TEST(QuadroEstado, HoverNoFecharClareiaODisco) {
  Desenho d(cenaInfo("", "m", "1"), 2);
  Estado s;
  const int normal = px(d.quadro(s), 482, 68, 2)[0];  // inside the disc, below the cross
  s.apontado = "fechar";
  const int claro = px(d.quadro(s), 482, 68, 2)[0];
  // Over the band (#121212 under its 3 % corner light, 25): 25 + (255 − 25) × 0.16 ≈ 62, × 0.3
  // ≈ 94.
  EXPECT_NEAR(normal, 62, 2);
  EXPECT_NEAR(claro, 94, 2);
}

TEST(QuadroEstado, CampoFocadoSemExemploComCursor) {
  const Cena c = cenaConfigurar("1.3.0", ".exemplo.com");
  Desenho d(c, 1);
  Area caixa;
  for (const Area& a : d.areas())
    if (a.id == "campo:ddd") caixa = a;
  // The narrow field centres its text: with focus and no value the box is empty but for the caret.
  Estado s;
  s.t = 0.1;
  s.foco = "ddd";
  const visual::Imagem com = d.quadro(s);
  s.t = 0.8;  // caret off
  const visual::Imagem& sem = d.quadro(s);
  int diferentes = 0;
  for (int y = static_cast<int>(caixa.y) + 4; y < caixa.y + caixa.h - 4; ++y)
    for (int x = static_cast<int>(caixa.x) + 4; x < caixa.x + caixa.w - 4; ++x)
      if (std::memcmp(com.em(x, y), sem.em(x, y), 4) != 0) {
        ++diferentes;
        EXPECT_NEAR(x, caixa.x + caixa.w / 2, 2) << "only the centred caret blinks";
      }
  EXPECT_GT(diferentes, 10);
}

TEST(QuadroSucesso, CheckDesenhaEntreQuinzeESetentaCentesimos) {
  Desenho d(cenaPronto("1.3.0", "Toptron", ""), 1);
  Estado s;
  // A point on the last leg of the check mark, inside the disc at any size.
  s.t = 0.15;
  const uint8_t* antes = px(d.quadro(s), 278, 138, 1);
  EXPECT_EQ(antes[0], visual::kVerde.r);
  EXPECT_EQ(antes[1], visual::kVerde.g);
  s.t = 0.7;
  const uint8_t* depois = px(d.quadro(s), 278, 138, 1);
  EXPECT_GT(depois[0], 240);
  EXPECT_GT(depois[2], 240);
}

TEST(QuadroBotao, ChevronsSoNosTiposQueOsTem) {
  for (int tipo : {0, 1, 2, 3, 4, 5, 7}) {
    Cena c;
    c.tipo = static_cast<Tipo>(tipo);
    c.titulo = "T";
    c.botoes = {{"ok", "Entendi"}};
    Desenho d(c, 1);
    Area b = d.areas().back();
    visual::Tela medida(nullptr, 1);
    const double wl = medida.largura("Entendi", true, 17);
    // The tip of the third chevron, where the chevron layout puts it.
    const double l = 54 + (432 - wl) / 2 - 17;
    const double j = l + wl + 14 + 14;
    Estado s;
    s.t = (M_PI / 2 + 1.8) / 5;  // the third chevron at full brightness
    const uint8_t* p = px(d.quadro(s), j + 5.5, b.y + 28, 1);
    const bool branco = p[0] > 240 && p[1] > 240 && p[2] > 240;
    EXPECT_EQ(branco, tipo == 0 || tipo == 1 || tipo == 5) << "tipo " << tipo;
  }
}

// ---- Golden frames

struct Dourado {
  std::string amostra;
  double escala;
};
void PrintTo(const Dourado& g, std::ostream* os) { *os << g.amostra << "@" << g.escala << "x"; }

// Per channel, values may differ by this much (rounding of floating-point sums across compilers)...
constexpr int kTolerancia = 2;
// ...and at most this many pixels may differ by more.
constexpr int kMaxDiferentes = 40;

std::string nomeDourado(const Dourado& g) {
  char e[16];
  std::snprintf(e, sizeof e, "%g", g.escala);
  return std::string(TOCAVISO_DIR_TESTES) + "/dourados/" + g.amostra + "@" + e + "x.png";
}

class QuadroDourado : public testing::TestWithParam<Dourado> {};

TEST_P(QuadroDourado, IgualAoGuardado) {
  const Dourado g = GetParam();
  const Amostra* amostra = nullptr;
  const auto amostras = catalogo();
  for (const auto& a : amostras)
    if (a.nome == g.amostra) amostra = &a;
  ASSERT_NE(amostra, nullptr);
  Desenho d(amostra->cena, g.escala);
  const visual::Imagem& img = d.quadro(amostra->tipico);
  const std::string arquivo = nomeDourado(g);

  if (const char* r = std::getenv("TOCAVISO_REGERAR_DOURADOS"); r && std::string(r) == "1") {
    ASSERT_TRUE(
        stbi_write_png(arquivo.c_str(), img.largura(), img.altura(), 4, img.pix.data(), img.passo));
    GTEST_SKIP() << "regenerated " << arquivo;
  }

  int w = 0, h = 0, n = 0;
  // The library is built without stdio (only the embedded logo is decoded at run time).
  const std::string bytes = teste::ler(arquivo);
  stbi_uc* ref = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                       static_cast<int>(bytes.size()), &w, &h, &n, 4);
  ASSERT_NE(ref, nullptr) << "missing " << arquivo << " (see TOCAVISO_REGERAR_DOURADOS)";
  ASSERT_EQ(w, img.largura());
  ASSERT_EQ(h, img.altura());
  int diferentes = 0, pior = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* a = img.em(x, y);
      const uint8_t* b = ref + (static_cast<size_t>(y) * w + x) * 4;
      int m = 0;
      for (int c = 0; c < 4; ++c) m = std::max(m, std::abs(a[c] - b[c]));
      pior = std::max(pior, m);
      if (m > kTolerancia) ++diferentes;
    }
  stbi_image_free(ref);
  EXPECT_LE(diferentes, kMaxDiferentes) << arquivo << ": worst channel difference " << pior;
}

INSTANTIATE_TEST_SUITE_P(QuadroCenas, QuadroDourado,
                         testing::Values(Dourado{"configurar", 1}, Dourado{"configurar-erros", 1.5},
                                         Dourado{"configurar-longo", 1}, Dourado{"pronto-bina", 1},
                                         Dourado{"pronto-nada", 1.5}, Dourado{"sobre-ligacao", 1},
                                         Dourado{"ajuda", 2}),
                         [](const testing::TestParamInfo<Dourado>& i) {
                           std::string s = i.param.amostra + "_" +
                                           std::to_string(static_cast<int>(i.param.escala * 10));
                           for (char& c : s)
                             if (c == '-') c = '_';
                           return s;
                         });

}  // namespace
}  // namespace tocaviso::cenas
