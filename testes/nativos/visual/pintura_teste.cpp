// The canvas pixel for pixel: coverage ramp, source-over into premultiplied storage, clipping,
// cached masks, and sizes that must not crash.
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "visual/pintura.hpp"
#include "visual/quadro_rapido.hpp"

namespace tocaviso::visual {
namespace {

constexpr Cor kVermelhoOpaco{255, 0, 0, 255};
const double kInf = std::numeric_limits<double>::infinity();
const double kNan = std::numeric_limits<double>::quiet_NaN();

struct Pixel {
  int r, g, b, a;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};
Pixel pixel(const Imagem& im, int x, int y) {
  const uint8_t* p = im.em(x, y);
  return {p[0], p[1], p[2], p[3]};
}
void PrintTo(const Pixel& p, std::ostream* os) {
  *os << "(" << p.r << "," << p.g << "," << p.b << "," << p.a << ")";
}

bool vazia(const Imagem& im) {
  for (uint8_t b : im.pix)
    if (b) return false;
  return true;
}

// A half-plane whose edge is the vertical line x = borda (device pixels): inside to the left.
auto semiplano(double borda) {
  return [borda](double x, double) { return x - borda; };
}

TEST(TelaMisturar, CasosDeUmPixel) {
  struct Caso {
    const char* nome;
    Pixel antes;
    Cor cor;
    double cobertura;
    Pixel depois;
  };
  const Caso casos[] = {
      {"alfa zero nao escreve", {10, 20, 30, 40}, {255, 255, 255, 0}, 1, {10, 20, 30, 40}},
      {"cobertura zero nao escreve", {10, 20, 30, 40}, kVermelhoOpaco, 0, {10, 20, 30, 40}},
      {"cobertura negativa nao escreve", {10, 20, 30, 40}, kVermelhoOpaco, -3, {10, 20, 30, 40}},
      {"opaca inteira substitui", {10, 20, 30, 40}, {1, 2, 3, 255}, 1, {1, 2, 3, 255}},
      {"meia sobre transparente fica premultiplicada",
       {0, 0, 0, 0},
       kVermelhoOpaco,
       0.5,
       {128, 0, 0, 128}},
      {"alfa da cor escala a cobertura", {0, 0, 0, 0}, {200, 100, 0, 51}, 1, {40, 20, 0, 51}},
      {"sobre opaco", {0, 0, 255, 255}, kVermelhoOpaco, 0.25, {64, 0, 191, 255}},
      // Coverage above 1 is a caller's slip; it must not wrap the bytes around.
      {"cobertura acima de um satura", {0, 0, 0, 0}, kVermelhoOpaco, 7, {255, 0, 0, 255}},
  };
  for (const Caso& c : casos) {
    Imagem im = novaImagem(1, 1);
    uint8_t* p = im.em(0, 0);
    p[0] = c.antes.r, p[1] = c.antes.g, p[2] = c.antes.b, p[3] = c.antes.a;
    Tela t(&im, 1);
    t.misturar(0, 0, c.cor, c.cobertura);
    EXPECT_EQ(pixel(im, 0, 0), c.depois) << c.nome;
  }
}

TEST(TelaMisturar, IgualAFormulaEmTodaAFaixa) {
  // Source-over into premultiplied storage, written out as plainly as possible; the canvas's own
  // blending (vectorised where it can be) must give the very same bytes.
  auto referencia = [](uint8_t velho, double canal, double k) {
    return static_cast<uint8_t>(std::trunc(velho * (1 - k) + canal * k + 0.5));
  };
  uint32_t semente = 12345;
  auto sorteio = [&semente] {
    semente = semente * 1664525u + 1013904223u;
    return semente >> 8;
  };
  Imagem im = novaImagem(1, 1);
  Tela t(&im, 1);
  for (int n = 0; n < 200000; ++n) {
    uint8_t antes[4];
    for (uint8_t& b : antes) b = static_cast<uint8_t>(sorteio());
    antes[0] = std::min(antes[0], antes[3]), antes[1] = std::min(antes[1], antes[3]);
    antes[2] = std::min(antes[2], antes[3]);
    Cor cor{static_cast<uint8_t>(sorteio()), static_cast<uint8_t>(sorteio()),
            static_cast<uint8_t>(sorteio()), static_cast<uint8_t>(n % 7 == 0 ? 255 : sorteio())};
    double cob = n % 5 == 0 ? (sorteio() % 256) / 255.0 : (sorteio() % 100000) / 99999.0;
    std::memcpy(im.pix.data(), antes, 4);
    t.misturar(0, 0, cor, cob);
    double k = cor.a / 255.0 * cob;
    Pixel esperado{antes[0], antes[1], antes[2], antes[3]};
    if (k > 0)
      esperado = {referencia(antes[0], cor.r, k), referencia(antes[1], cor.g, k),
                  referencia(antes[2], cor.b, k), referencia(antes[3], 255, k)};
    ASSERT_EQ(pixel(im, 0, 0), esperado) << n;
    ASSERT_LE(pixel(im, 0, 0).r, pixel(im, 0, 0).a);  // stays premultiplied
    // The channel-at-a-time blends, which machines without SSE2 run instead of the vector ones.
    if (k > 0 && k < 1) {
      uint8_t escalar[4], rapido[4], rapidoEscalar[4];
      std::memcpy(escalar, antes, 4);
      misturarEscalar(escalar, cor, k);
      ASSERT_EQ((Pixel{escalar[0], escalar[1], escalar[2], escalar[3]}), esperado) << n;
      std::memcpy(rapido, antes, 4);
      std::memcpy(rapidoEscalar, antes, 4);
      misturarRapido(rapido, cor, static_cast<float>(k));
      misturarRapidoEscalar(rapidoEscalar, cor, static_cast<float>(k));
      ASSERT_EQ(std::memcmp(rapido, rapidoEscalar, 4), 0) << n;
    }
  }
}

TEST(TelaMisturar, ForaDaImagemNaoEscreve) {
  Imagem im = novaImagem(2, 2);
  Tela t(&im, 1);
  for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, -1}, {0, 2}, {1 << 30, 1 << 30}})
    t.misturar(x, y, kVermelhoOpaco, 1);
  EXPECT_TRUE(vazia(im));
  Tela semImagem(nullptr, 1);
  semImagem.misturar(0, 0, kVermelhoOpaco, 1);  // a measuring canvas simply ignores it
}

TEST(TelaCobertura, RampaDeUmPixelNaBorda) {
  Imagem im = novaImagem(20, 1);
  Tela t(&im, 1);
  t.preencher(semiplano(10.5), tintaLisa(kVermelhoOpaco), 0, 0, 20, 1);
  EXPECT_EQ(pixel(im, 9, 0), (Pixel{255, 0, 0, 255}));   // centre 1 px inside
  EXPECT_EQ(pixel(im, 10, 0), (Pixel{128, 0, 0, 128}));  // centre on the edge: 0.5
  EXPECT_EQ(pixel(im, 11, 0).a, 0);                      // centre 1 px outside

  Imagem im2 = novaImagem(20, 1);
  Tela t2(&im2, 1);
  t2.preencher(semiplano(10), tintaLisa(kVermelhoOpaco), 0, 0, 20, 1);
  EXPECT_EQ(pixel(im2, 10, 0).a, 0);   // centre exactly 0.5 px outside: nothing
  EXPECT_EQ(pixel(im2, 9, 0).a, 255);  // 0.5 px inside: full
  t2.preencher(semiplano(10.25), tintaLisa(kVermelhoOpaco), 0, 0, 20, 1, 0);
  EXPECT_EQ(pixel(im2, 10, 0).a, 0);  // opacity 0 writes nothing
}

TEST(TelaCobertura, OpacidadeMultiplicaACobertura) {
  Imagem im = novaImagem(4, 4);
  Tela t(&im, 1);
  t.ret(kVermelhoOpaco, 0, 0, 4, 4, 0, 0.5);
  EXPECT_EQ(pixel(im, 1, 1), (Pixel{128, 0, 0, 128}));
}

// Rows padded past the width and an image rectangle away from (0, 0): the places a wrong index
// writes.
struct ImagemVigiada {
  Imagem im;
  static constexpr uint8_t kGuarda = 0xAB;
  ImagemVigiada(int x0, int y0, int w, int h) {
    im.x0 = x0, im.y0 = y0, im.x1 = x0 + w, im.y1 = y0 + h;
    im.passo = w * 4 + 12;
    im.pix.assign(static_cast<size_t>(im.passo) * h + 64, kGuarda);
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) std::fill_n(im.em(x, y), 4, 0);
  }
  bool guardasIntactas() const {
    for (size_t i = 0; i < im.pix.size(); ++i) {
      size_t linha = i / im.passo, col = i % im.passo;
      bool dentro =
          linha < static_cast<size_t>(im.altura()) && col < static_cast<size_t>(im.largura()) * 4;
      if (!dentro && im.pix[i] != kGuarda) return false;
    }
    return true;
  }
};

TEST(TelaRecorte, FormasQueSaemPorCadaBorda) {
  ImagemVigiada v(5, 7, 30, 20);
  Tela t(&v.im, 1);
  // Discs centred on each edge and corner of the rectangle (5,7)-(35,27), and shapes far beyond it.
  for (double cx : {5.0, 20.0, 35.0})
    for (double cy : {7.0, 17.0, 27.0}) t.bola(kVermelhoOpaco, cx, cy, 6);
  t.ret(kVermelhoOpaco, -100, -100, 300, 300, 4);
  t.linhas(kVermelhoOpaco, {{-50, 0}, {80, 60}}, 5);
  t.sombra(kVermelhoOpaco, 0, 0, 40, 40, 5, 20);
  EXPECT_TRUE(v.guardasIntactas());
  // The pixels right at each border were drawn.
  EXPECT_EQ(pixel(v.im, 5, 7).a, 255);
  EXPECT_EQ(pixel(v.im, 34, 7).a, 255);
  EXPECT_EQ(pixel(v.im, 5, 26).a, 255);
  EXPECT_EQ(pixel(v.im, 34, 26).a, 255);
}

TEST(TelaRecorte, CaixaForaDaImagemNaoDesenhaNemFazMascara) {
  Imagem im = novaImagem(10, 10);
  Tela t(&im, 1);
  t.bola(kVermelhoOpaco, 50, 50, 5);
  t.ret(kVermelhoOpaco, -30, 2, 10, 5, 1);
  EXPECT_TRUE(vazia(im));
  const Mascara& m = t.mascaraDe("fora", circulo(60, 60, 4), 55, 55, 65, 65);
  EXPECT_TRUE(m.w == 0 || m.h == 0);
  EXPECT_GE(m.w, 0);
  EXPECT_GE(m.h, 0);
}

TEST(TelaMascara, MesmaChaveDevolveAPrimeira) {
  Imagem im = novaImagem(40, 40);
  CacheMascaras cache;
  Tela t(&im, 1, &cache);
  const Mascara& a = t.mascaraDe("botao", circulo(10, 10, 5), 5, 5, 15, 15);
  int x0 = a.x0, w = a.w;
  std::vector<float> cob = a.cob;
  const Mascara& b = t.mascaraDe("botao", circulo(30, 30, 8), 20, 20, 40, 40);
  EXPECT_EQ(&a, &b);
  EXPECT_EQ(b.x0, x0);
  EXPECT_EQ(b.w, w);
  EXPECT_EQ(b.cob, cob);
  EXPECT_EQ(cache.size(), 1u);

  // A later canvas over the same cache (the next frame) finds it too.
  Tela proximo(&im, 1, &cache);
  EXPECT_EQ(&proximo.mascaraDe("botao", circulo(0, 0, 1), 0, 0, 1, 1), &a);

  // Without a cache every call computes its own shape.
  Tela semCache(&im, 1);
  const Mascara& c = semCache.mascaraDe("botao", circulo(30, 30, 8), 20, 20, 40, 40);
  EXPECT_EQ(c.x0, 19);
  EXPECT_EQ(c.w, 21);  // columns 19..39, clamped at the image's right edge
}

TEST(TelaMascara, AplicarDesenhaOMesmoQuePreencher) {
  auto forma = retArredondado(20, 12, 14.3, 7.1, 5);
  auto tinta = [](double x, double y) {
    return Cor{static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 8), 90, 200};
  };
  Imagem a = novaImagem(40, 24), b = novaImagem(40, 24);
  Tela ta(&a, 2), tb(&b, 2);
  ta.preencher(forma, tinta, 2, 2, 18, 10, 0.7);
  tb.aplicar(tb.mascaraDe("k", forma, 2, 2, 18, 10), tinta, 0.7);
  EXPECT_EQ(a.pix, b.pix);
  EXPECT_FALSE(vazia(a));
}

// A ring filled over its band's columns only must give the pixels the whole box gives: centres
// on and off the pixel grid, thin and thick, rings larger than the image, a cut ring.
TEST(TelaAnel, ColunasDaFaixaIguaisACaixaInteira) {
  struct Caso {
    double cx, cy, r, espessura, e;
  };
  for (const Caso& c :
       {Caso{20, 20, 14, 2, 1}, Caso{20.3, 19.7, 9.5, 1.2, 1.5}, Caso{25, 22, 3, 6, 2},
        Caso{10, 10, 30, 2.5, 1}, Caso{0.5, 39.5, 18, 2, 1}, Caso{20, 20, 0.4, 1, 1.5}}) {
    Imagem a = novaImagem(60, 60), b = novaImagem(60, 60);
    Tela ta(&a, c.e), tb(&b, c.e);
    const double m = c.r + c.espessura;
    ta.preencher(contorno(circulo(c.cx * c.e, c.cy * c.e, c.r * c.e), c.espessura * c.e),
                 tintaLisa(kVermelhoOpaco), c.cx - m, c.cy - m, c.cx + m, c.cy + m, 0.8);
    tb.anel(kVermelhoOpaco, c.cx, c.cy, c.r, c.espessura, 0.8);
    EXPECT_EQ(a.pix, b.pix) << "anel em (" << c.cx << ", " << c.cy << ") r=" << c.r;
    EXPECT_FALSE(vazia(b));
  }
}

// The fast fill over an indexed mask against the canvas's own blend, over a background that is
// not empty: full runs, partial cells, translucent and opaque paints, full and partial opacity.
TEST(TelaMascara, AplicarRapidoComoAplicar) {
  auto fundo = [](Imagem& im) {
    for (std::size_t i = 0; i < im.pix.size(); i += 4) {
      const uint8_t alfa = static_cast<uint8_t>(128 + i % 128);
      im.pix[i] = static_cast<uint8_t>(i * 7 % (alfa + 1));
      im.pix[i + 1] = static_cast<uint8_t>(i * 13 % (alfa + 1));
      im.pix[i + 2] = static_cast<uint8_t>(i * 3 % (alfa + 1));
      im.pix[i + 3] = alfa;
    }
  };
  const Cor degrade[] = {{200, 40, 90, 255}, {10, 250, 30, 255}, {90, 90, 240, 255}};
  for (double opacidade : {1.0, 0.37}) {
    for (const Cor cor : {kVermelhoOpaco, Cor{30, 200, 120, 140}}) {
      CacheMascaras cache;
      Imagem a = novaImagem(48, 32), b = novaImagem(48, 32);
      fundo(a);
      fundo(b);
      Tela ta(&a, 1.5), tb(&b, 1.5, &cache);
      const auto forma = retArredondado(30, 24, 20.5, 12.2, 7);
      const Mascara& m = tb.mascaraDe("m", forma, 2, 2, 40, 30);
      ASSERT_TRUE(m.indexada);
      ta.aplicar(m, tintaLisa(cor), opacidade);
      aplicarRapido(tb, m, tintaLisa(cor), opacidade);
      for (std::size_t i = 0; i < a.pix.size(); ++i)
        ASSERT_LE(std::abs(a.pix[i] - b.pix[i]), 1) << "byte " << i << " opacidade " << opacidade;

      TintaColunas colunas;
      colunas.x0 = 0;
      for (int x = 0; x < 48; ++x) colunas.cores.push_back(degrade[x % 3]);
      ta.aplicar(m, colunas, opacidade);
      aplicarRapido(tb, m, colunas, opacidade);
      for (std::size_t i = 0; i < a.pix.size(); ++i)
        ASSERT_LE(std::abs(a.pix[i] - b.pix[i]), 1) << "byte " << i << " opacidade " << opacidade;
    }
  }
}

TEST(TelaMascara, AplicarSobreImagemMenorRecorta) {
  CacheMascaras cache;
  Imagem grande = novaImagem(50, 50);
  Tela tg(&grande, 1, &cache);
  tg.mascaraDe("m", circulo(40, 40, 9), 30, 30, 50, 50);
  ImagemVigiada pequena(0, 0, 20, 20);
  Tela tp(&pequena.im, 1, &cache);
  tp.aplicar(tp.mascaraDe("m", circulo(0, 0, 0), 0, 0, 0, 0), tintaLisa(kVermelhoOpaco));
  EXPECT_TRUE(pequena.guardasIntactas());
}

TEST(TelaFormas, TracoTemLarguraExataEPontasRedondas) {
  // Width 4 at scale 2: 8 device pixels across, caps of radius 4 beyond each end.
  Imagem im = novaImagem(80, 40);
  Tela t(&im, 2);
  t.linhas(kVermelhoOpaco, {{10, 10}, {30, 10}}, 4);
  int cheias = 0;
  for (int y = 0; y < 40; ++y) {
    int a = pixel(im, 40, y).a;
    EXPECT_TRUE(a == 0 || a == 255) << y;  // the edges fall exactly half-way between centres
    cheias += a == 255;
  }
  EXPECT_EQ(cheias, 8);
  // The cap is a half-disc of radius 4 around the end (60, 20): distance 3.54 gives 0.96 coverage.
  EXPECT_EQ(pixel(im, 62, 20).a, 255);
  EXPECT_EQ(pixel(im, 63, 20).a, 246);
  EXPECT_EQ(pixel(im, 64, 20).a, 0);
  EXPECT_EQ(pixel(im, 16, 19).a, 246);  // the same at the start (20, 20)
  EXPECT_EQ(pixel(im, 15, 19).a, 0);
}

TEST(TelaFormas, MenosDeDoisPontosNaoDesenham) {
  Imagem im = novaImagem(20, 20);
  Tela t(&im, 1);
  t.linhas(kVermelhoOpaco, {}, 4);
  t.linhas(kVermelhoOpaco, {{10, 10}}, 4);
  t.poli(kVermelhoOpaco, {});
  EXPECT_TRUE(vazia(im));
  EXPECT_TRUE(std::isinf(uniao({})(3, 4)));
}

TEST(TelaFormas, PoligonoConcavo) {
  // An L: the notch at the upper right is outside.
  auto l = poligono({{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}});
  EXPECT_LT(l(2, 2), 0);
  EXPECT_LT(l(2, 8), 0);
  EXPECT_LT(l(8, 2), 0);
  EXPECT_GT(l(8, 8), 0);
  EXPECT_NEAR(l(8, 8), 4, 1e-9);  // nearest is the notch's lower edge, y = 4
  EXPECT_NEAR(l(2, 2), -2, 1e-9);
  EXPECT_NEAR(l(-3, 5), 3, 1e-9);
}

TEST(TelaFormas, DistanciasDosConstrutores) {
  auto r = retArredondado(10, 10, 5, 3, 0);
  EXPECT_NEAR(r(10, 10), -3, 1e-12);
  EXPECT_NEAR(r(18, 10), 3, 1e-12);
  EXPECT_NEAR(r(18, 17), 5, 1e-12);  // from the corner (15, 13)
  auto ra = retArredondado(0, 0, 5, 5, 2);
  EXPECT_NEAR(ra(5, 5), std::hypot(2, 2) - 2, 1e-12);
  EXPECT_NEAR(circulo(1, 1, 2)(4, 5), 3, 1e-12);
  EXPECT_NEAR(contorno(circulo(0, 0, 10), 2)(0, 10), -1, 1e-12);
  EXPECT_NEAR(contorno(circulo(0, 0, 10), 2)(0, 0), 9, 1e-12);
}

TEST(TelaFormas, SombraCaiComOQuadrado) {
  Tela t(nullptr, 2);
  auto s = t.formaSombra(semiplano(0), 5);  // blur 5 units = 10 device pixels
  auto cob = [&](double x) { return clamp(0.5 - s(x, 0), 0, 1); };
  EXPECT_DOUBLE_EQ(cob(-3), 1);
  EXPECT_DOUBLE_EQ(cob(0), 1);
  EXPECT_DOUBLE_EQ(cob(5), 0.25);
  EXPECT_DOUBLE_EQ(cob(10), 0);
  EXPECT_DOUBLE_EQ(cob(30), 0);
}

TEST(TelaFormas, OperacoesConvertemUnidadesPelaEscala) {
  // A 10 × 4 unit rectangle at scale 1.5 covers exactly 15 × 6 pixels from (3, 3).
  Imagem im = novaImagem(30, 20);
  Tela t(&im, 1.5);
  t.ret(kVermelhoOpaco, 2, 2, 10, 4, 0);
  int cheios = 0, outros = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      int a = pixel(im, x, y).a;
      bool dentro = x >= 3 && x < 18 && y >= 3 && y < 9;
      (a == 255 && dentro) ? ++cheios : outros += a != 0;
    }
  EXPECT_EQ(cheios, 15 * 6);
  EXPECT_EQ(outros, 0);
}

TEST(TelaTransbordo, TamanhosAbsurdosNaoQuebram) {
  const double valores[] = {kNan, kInf, -kInf, 1e300, -1e300, 0, -5, 3e9};
  ImagemVigiada v(0, 0, 16, 16);
  CacheMascaras cache;
  Tela t(&v.im, 1, &cache);
  Tela semImagem(nullptr, 1);
  int chave = 0;
  for (double a : valores)
    for (double b : {4.0, a}) {
      for (Tela* tela : {&t, &semImagem}) {
        tela->ret(kVermelhoOpaco, a, 2, b, 5, a);
        tela->ret(kVermelhoOpaco, 2, 2, a, a, 1);
        tela->bola(kVermelhoOpaco, a, 8, b);
        tela->bola(kVermelhoOpaco, 8, 8, a, a);
        tela->anel(kVermelhoOpaco, 8, 8, a, b);
        tela->linhas(kVermelhoOpaco, {{a, 1}, {5, b}, {a, a}}, b);
        tela->poli(kVermelhoOpaco, {{a, 1}, {5, b}, {1, a}});
        tela->sombra(kVermelhoOpaco, a, 1, b, a, 2, b);
        tela->mascaraDe(std::to_string(chave++), circulo(a, a, b), a, 0, b, a);
        tela->preencher(circulo(8, 8, 4), tintaLisa(kVermelhoOpaco), 0, 0, 16, 16, a);
      }
    }
  EXPECT_TRUE(v.guardasIntactas());
  for (auto& [k, m] : cache) {
    EXPECT_GE(m.w, 0) << k;
    EXPECT_GE(m.h, 0) << k;
    EXPECT_EQ(m.cob.size(), static_cast<size_t>(m.w) * m.h) << k;
  }
  Tela escalaAbsurda(&v.im, kNan);
  escalaAbsurda.bola(kVermelhoOpaco, 4, 4, 3);
  Tela escalaEnorme(&v.im, 1e300);
  escalaEnorme.bola(kVermelhoOpaco, 4, 4, 3);
  EXPECT_TRUE(v.guardasIntactas());
}

TEST(TelaImagem, NovaImagemTransparenteENegativaVazia) {
  Imagem im = novaImagem(3, 2);
  EXPECT_EQ(im.passo, 12);
  EXPECT_EQ(im.pix.size(), 24u);
  EXPECT_TRUE(vazia(im));
  Imagem nada = novaImagem(-4, 5);
  EXPECT_EQ(nada.largura(), 0);
  EXPECT_TRUE(nada.pix.empty());
  Tela t(&nada, 1);
  t.bola(kVermelhoOpaco, 0, 0, 10);
}

}  // namespace
}  // namespace tocaviso::visual
