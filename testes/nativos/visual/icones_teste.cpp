// Brand colours, badges, item icons and confetti: the gradient's stops, and every drawing staying
// in its box.
#include <cmath>

#include <gtest/gtest.h>

#include "visual/icones.hpp"

namespace tocaviso::visual {
namespace {

struct Extensao {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9,
         y1 = -1e9;  // pixel edges of what was drawn, in layout units
  int pixels = 0;
};
Extensao extensao(const Imagem& im, double e) {
  Extensao x;
  for (int y = im.y0; y < im.y1; ++y)
    for (int c = im.x0; c < im.x1; ++c)
      if (im.em(c, y)[3]) {
        ++x.pixels;
        x.x0 = std::min(x.x0, c / e), x.y0 = std::min(x.y0, y / e);
        x.x1 = std::max(x.x1, (c + 1) / e), x.y1 = std::max(x.y1, (y + 1) / e);
      }
  return x;
}

constexpr Cor kAcento = hex(0x00CCE8);
constexpr Cor kFundo = hex(0x2A1745);

TEST(IconeCores, HexEMistura) {
  EXPECT_EQ(hex(0x8D1BFF), (Cor{0x8D, 0x1B, 0xFF, 255}));
  EXPECT_EQ(mistura(Cor{0, 100, 200, 0}, Cor{255, 0, 100, 255}, 0.5), (Cor{128, 50, 150, 128}));
  EXPECT_EQ(mistura(Cor{10, 10, 10, 10}, Cor{20, 20, 20, 20}, 0), (Cor{10, 10, 10, 10}));
  // t outside 0..1 is the caller's; the channels still stay bytes.
  EXPECT_EQ(mistura(Cor{0, 0, 0, 0}, Cor{200, 200, 200, 200}, 3), (Cor{255, 255, 255, 255}));
  EXPECT_EQ(mistura(Cor{100, 0, 0, 0}, Cor{200, 0, 0, 0}, -2), (Cor{0, 0, 0, 0}));
}

TEST(IconeCores, ParadasDoDegrade) {
  EXPECT_EQ(corDaMarca(0), hex(0xEAA800));
  EXPECT_EQ(corDaMarca(0.05), hex(0xEAA800));
  EXPECT_EQ(corDaMarca(0.30), hex(0xFF1D97));
  EXPECT_EQ(corDaMarca(0.5), (Cor{198, 28, 203, 255}));
  EXPECT_EQ(corDaMarca(0.70), hex(0x8D1BFF));
  EXPECT_EQ(corDaMarca(1), hex(0x00CCE8));
  EXPECT_EQ(corDaMarca(7), hex(0x00CCE8));
  EXPECT_EQ(corDaMarca(std::nan("")), hex(0xEAA800));
}

TEST(IconeCores, DegradeMarcaAoLongoDoSegmentoComTom) {
  for (double e : {1.0, 1.5}) {
    Tela t(nullptr, e);
    Tinta base = t.degradeMarca(30, 0, 510, 0);
    EXPECT_EQ(base(0, 50), hex(0xEAA800));  // before the segment: clamped to its start
    EXPECT_EQ(base(270 * e, 999), corDaMarca(0.5));
    EXPECT_EQ(base(600 * e, 0), hex(0x00CCE8));
    Tinta claro = t.degradeMarca(30, 0, 510, 0, 0.1);
    Tinta escuro = t.degradeMarca(30, 0, 510, 0, -0.1);
    for (double x : {30.0, 150.0, 270.0, 400.0, 510.0}) {
      Cor c = base(x * e, 0);
      EXPECT_EQ(claro(x * e, 0), mistura(c, hex(0xFFFFFF), 0.1));
      EXPECT_EQ(claro(x * e, 0).a, 255);
      EXPECT_EQ(escuro(x * e, 0), mistura(c, hex(0x000000), 0.1));
    }
  }
}

Imagem desenhar(double e, const std::function<void(Tela&)>& f) {
  Imagem im = novaImagem(static_cast<int>(100 * e), static_cast<int>(100 * e));
  Tela t(&im, e);
  f(t);
  return im;
}

TEST(IconeSelo, CadaTipoDentroDoDisco) {
  // The badge sits on a disc of radius 30 (inner) around its centre.
  for (double e : {1.0, 1.5})
    for (int tipo : {0, 1, 2, 3, 4, 5, 6, -1, 99}) {
      Imagem im = desenhar(e, [&](Tela& t) { seloIcone(t, tipo, 50, 50); });
      Extensao x = extensao(im, e);
      EXPECT_GT(x.pixels, 200) << tipo;
      EXPECT_GE(x.x0, 50 - 30) << tipo;
      EXPECT_LE(x.x1, 50 + 30) << tipo;
      EXPECT_GE(x.y0, 50 - 30) << tipo;
      EXPECT_LE(x.y1, 50 + 30) << tipo;
    }
}

TEST(IconeSelo, TiposDesconhecidosSaoOMonitorSemSeta) {
  Imagem monitor = desenhar(1, [](Tela& t) { seloIcone(t, 1, 50, 50); });
  for (int tipo : {6, -1, 1000})
    EXPECT_EQ(desenhar(1, [&](Tela& t) { seloIcone(t, tipo, 50, 50); }).pix, monitor.pix);
  EXPECT_NE(desenhar(1, [](Tela& t) { seloIcone(t, 0, 50, 50); }).pix, monitor.pix);
  EXPECT_EQ(desenhar(1, [](Tela& t) { seloIcone(t, 4, 50, 50); }).pix,
            desenhar(1, [](Tela& t) { seloIcone(t, 5, 50, 50); }).pix);
}

TEST(IconeItem, CadaNomeDentroDoDisco) {
  // Item icons sit on a disc of radius 15.5.
  for (double e : {1.0, 1.5, 2.0})
    for (const char* nome : {"mao", "olho", "aviso", "barra", "ligar", "escudo", "cadeado",
                             "telefone", "impressora", "check"}) {
      Imagem im = desenhar(e, [&](Tela& t) { itemIcone(t, nome, kAcento, 50, 50, kFundo); });
      Extensao x = extensao(im, e);
      EXPECT_GT(x.pixels, 20 * e * e) << nome;
      EXPECT_GE(x.x0, 50 - 15.5) << nome;
      EXPECT_LE(x.x1, 50 + 15.5) << nome;
      EXPECT_GE(x.y0, 50 - 15.5) << nome;
      EXPECT_LE(x.y1, 50 + 15.5) << nome;
    }
}

TEST(IconeItem, NomesDesconhecidosDesenhamOCheck) {
  std::vector<uint8_t> check =
      desenhar(1.5, [](Tela& t) { itemIcone(t, "check", kAcento, 50, 50, kFundo); }).pix;
  for (const char* nome : {"", "Check", "olho ", "MAO", "impressóra", "xyz"})
    EXPECT_EQ(desenhar(1.5, [&](Tela& t) { itemIcone(t, nome, kAcento, 50, 50, kFundo); }).pix,
              check)
        << nome;
  EXPECT_NE(desenhar(1.5, [](Tela& t) { itemIcone(t, "aviso", kAcento, 50, 50, kFundo); }).pix,
            check);
}

TEST(IconeItem, RecortesNaCorDeFundo) {
  // The shield's check mark is drawn in the background colour over the shield.
  Imagem im = desenhar(2, [](Tela& t) { itemIcone(t, "escudo", kAcento, 50, 50, kFundo); });
  const uint8_t* p = im.em(static_cast<int>(49.5 * 2), static_cast<int>(52.5 * 2));
  EXPECT_EQ((Cor{p[0], p[1], p[2], p[3]}), kFundo);
  const uint8_t* q = im.em(static_cast<int>(44 * 2), static_cast<int>(45 * 2));
  EXPECT_EQ((Cor{q[0], q[1], q[2], q[3]}), kAcento);
}

TEST(IconeDesenhos, CadeadoETelefoneNoLugar) {
  Imagem im = desenhar(1, [](Tela& t) { cadeado(t, kAcento, 50, 50); });
  Extensao x = extensao(im, 1);
  EXPECT_GE(x.x0, 44);
  EXPECT_LE(x.x1, 56);
  EXPECT_GE(x.y0, 41);  // shackle top: cy − 4 − 3.4 − 0.8
  EXPECT_LE(x.y1, 56);

  // The phone scales with s around its centre.
  for (double s : {0.62, 1.55, 3.0}) {
    Imagem f = desenhar(1, [&](Tela& t) { telefone(t, kAcento, hex(0xFF0000), 50, 50, s); });
    Extensao y = extensao(f, 1);
    EXPECT_GE(y.x0, 50 - 11.6 * s - 1) << s;
    EXPECT_LE(y.x1, 50 + 12.1 * s + 1) << s;
    EXPECT_GE(y.y0, 50 - 12.2 * s - 1) << s;
    EXPECT_LE(y.y1, 50 + 11.7 * s + 1) << s;
  }
}

TEST(IconeConfete, DeterministicoEDentroDaFaixa) {
  auto quadro = [](double t) {
    Imagem im = novaImagem(540, 172);
    Tela tela(&im, 1);
    confete(tela, t, 30, 30, 480, 112);
    return im;
  };
  for (double t : {0.0, 0.7, 3.3, 40.0}) {
    Imagem a = quadro(t);
    EXPECT_EQ(a.pix, quadro(t).pix) << t;
    Extensao x = extensao(a, 1);
    EXPECT_GT(x.pixels, 0) << t;
    // Centres stay in the band; a piece reaches at most its half-diagonal (< 6) beyond.
    EXPECT_GE(x.x0, 30 + 4 - 6) << t;
    EXPECT_LE(x.x1, 510 - 4 + 6) << t;
    EXPECT_GE(x.y0, 30 + 6 - 6) << t;
    EXPECT_LE(x.y1, 30 + 112 - 4 + 6) << t;
  }
  EXPECT_NE(quadro(0.7).pix, quadro(0.74).pix);  // it moves
  // With a box to avoid, no pixel of any piece lands in it at any time.
  for (int i = 0; i < 60; ++i) {
    Imagem im = novaImagem(540, 172);
    Tela tela(&im, 1);
    confete(tela, 0.1 * i, 30, 30, 480, 112, {{54, 40, 156, 70}});
    for (int y = 40; y < 70; ++y)
      for (int x = 54; x < 156; ++x) ASSERT_EQ(im.em(x, y)[3], 0) << i << " " << x << "," << y;
  }
  Imagem vazio = novaImagem(10, 10);
  Tela t(&vazio, 1);
  confete(t, 1, 0, 0, 0, 0);  // a zero-size band shows nothing and must not fail
  confete(t, std::nan(""), 0, 0, 10, 10);
}

}  // namespace
}  // namespace tocaviso::visual
