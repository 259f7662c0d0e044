// Where a scene window stands and how it presents its frames. Scenes on short screens: every scene
// the program shows, fitted to work areas from a 1024×600 screen up, keeps its body text readable,
// its texts apart and inside the card; the folded hint box opens and folds by mouse and keyboard;
// the monitor's own scale picks the same layout a 96-DPI screen of the same size in inches gets.
// The window's size, place and fade, and the frame's copy into the DIB.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoio/catalogo.hpp"
#include "cenas/desenho.hpp"
#include "cenas/prontas.hpp"
#include "janelas/cena_controle.hpp"
#include "janelas/cena_disposicao.hpp"
#include "janelas/fluxos.hpp"

namespace tocaviso {
namespace {

using cenas::Desenho;

// Every line of text one frame of the laid-out scene draws, in device pixels.
std::vector<visual::LinhaDeTexto> textosDoQuadro(const Desenho& d, const cenas::Estado& estado) {
  const auto [w, h] = d.tamanho();
  visual::Imagem img = visual::novaImagem(w, h);
  visual::CacheMascaras cache;
  std::vector<visual::LinhaDeTexto> linhas;
  visual::Tela tela(&img, d.escala(), &cache);
  tela.registro = &linhas;
  for (const Desenho::Op& o : d.operacoes()) o.f(tela, estado);
  return linhas;
}

// The "?" marks are glyphs on icons, not text to read.
bool ehCorpo(const visual::LinhaDeTexto& l) { return l.texto != "?"; }

std::vector<std::string> camposComDica(const cenas::Cena& c) {
  std::vector<std::string> r;
  for (const cenas::Campo& campo : c.campos)
    if (campo.dica) r.push_back(campo.id);
  return r;
}

struct Caso {
  std::string amostra;
  int alturaUtil;
  bool dicaAberta;
};

void PrintTo(const Caso& c, std::ostream* os) {
  *os << c.amostra << " em " << c.alturaUtil << (c.dicaAberta ? " com a dica aberta" : "");
}

std::vector<Caso> casos() {
  std::vector<Caso> r;
  for (const cenas::Amostra& a : cenas::catalogo())
    for (int altura : {560, 700, 1000}) {
      r.push_back({a.nome, altura, false});
      if (!camposComDica(a.cena).empty()) r.push_back({a.nome, altura, true});
    }
  return r;
}

class TelaPequena : public testing::TestWithParam<Caso> {};

TEST_P(TelaPequena, CabeComCorpoDe11PxSemTextosSobrepostosNemForaDoCartao) {
  const Caso caso = GetParam();
  cenas::Amostra amostra;
  for (cenas::Amostra& a : cenas::catalogo())
    if (a.nome == caso.amostra) amostra = std::move(a);
  // The call list is paged to the rows that fit the work area, as its flow does.
  if (const size_t n = linhasPorPagina(caso.alturaUtil); amostra.cena.linhas.size() > n)
    amostra.cena.linhas.resize(n);
  const std::vector<std::string> abertas =
      caso.dicaAberta ? camposComDica(amostra.cena) : std::vector<std::string>{};
  const Desenho d = desenhoQueCabe(amostra.cena, 1, caso.alturaUtil, abertas);

  EXPECT_LE(d.tamanho().second, std::ceil(caso.alturaUtil * 0.97));
  const double e = d.escala();
  const auto& c = d.cartao();
  const double cx0 = c[0] * e, cy0 = c[1] * e, cx1 = (c[0] + c[2]) * e, cy1 = (c[1] + c[3]) * e;

  const std::vector<visual::LinhaDeTexto> linhas = textosDoQuadro(d, amostra.tipico);
  ASSERT_FALSE(linhas.empty());
  double menor = 1e9;
  for (const visual::LinhaDeTexto& l : linhas) {
    if (ehCorpo(l)) {
      menor = std::min(menor, l.px);
      EXPECT_GE(l.px, kCorpoMinimoPx - 1e-6) << "\"" << l.texto << "\"";
    }
    // Half a pixel of slack for rounding at the card's edge.
    EXPECT_TRUE(l.x0 >= cx0 - 0.5 && l.x1 <= cx1 + 0.5 && l.y0 >= cy0 - 0.5 && l.y1 <= cy1 + 0.5)
        << "\"" << l.texto << "\" outside the card: " << l.x0 << "," << l.y0 << " - " << l.x1 << ","
        << l.y1;
  }
  // Lines of text that touch are fine (a prefix and the value after it); covering each other is
  // not.
  for (size_t i = 0; i < linhas.size(); ++i)
    for (size_t j = i + 1; j < linhas.size(); ++j) {
      const visual::LinhaDeTexto& a = linhas[i];
      const visual::LinhaDeTexto& b = linhas[j];
      const double sx = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
      const double sy = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
      EXPECT_FALSE(sx > 0.5 && sy > -1) << "\"" << a.texto << "\" against \"" << b.texto << "\"";
    }
  // Every clickable area lies on the card.
  for (const cenas::Area& a : d.areas())
    EXPECT_TRUE(a.x >= c[0] && a.y >= c[1] && a.x + a.w <= c[0] + c[2] && a.y + a.h <= c[1] + c[3])
        << a.id;
  RecordProperty("corpo_minimo_px", std::to_string(menor));
}

INSTANTIATE_TEST_SUITE_P(Catalogo, TelaPequena, testing::ValuesIn(casos()),
                         [](const testing::TestParamInfo<Caso>& i) {
                           std::string n = i.param.amostra + "_" +
                                           std::to_string(i.param.alturaUtil) +
                                           (i.param.dicaAberta ? "_aberta" : "");
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

cenas::Cena cenaDeConfiguracao() { return cenas::cenaConfigurar("1.3.0", ".tocaviso.exemplo"); }

// Today's numbers that the compact layout answers: at 1366×768 the card was drawn at ×0.79 with
// its smallest text 9.5 px high, at 1024×600 at ×0.61.
TEST(DisposicaoCompacta, CompactaSoQuandoNaoCabeEComMaisEscalaQueReduzida) {
  const cenas::Cena c = cenaDeConfiguracao();
  EXPECT_FALSE(desenhoQueCabe(c, 1, 1000).disposicao().compacta);
  EXPECT_FALSE(
      desenhoQueCabe(cenas::cenaInfo("", "Uma mensagem.", "1.3.0"), 1, 560).disposicao().compacta);
  for (int altura : {560, 728}) {
    const Desenho d = desenhoQueCabe(c, 1, altura);
    EXPECT_TRUE(d.disposicao().compacta) << altura;
    EXPECT_FALSE(d.disposicao().enxuta) << altura;
    EXPECT_GT(d.escala(), altura * 0.97 / Desenho(c, 1).altura() + 0.1) << altura;
  }
}

// A window that lays its scene out again when the hint box folds or opens, as the Win32 one.
struct JanelaPequena {
  cenas::Cena cena = cenaDeConfiguracao();
  int alturaUtil;
  std::vector<std::string> abertas;
  Desenho d;
  int escolhas = 0;
  ControleCena c;

  explicit JanelaPequena(int altura)
      : alturaUtil(altura),
        d(desenhoQueCabe(cena, 1, altura)),
        c(
            d, {}, [this] { ++escolhas; },
            [this](const std::string& campo) {
              auto it = std::find(abertas.begin(), abertas.end(), campo);
              if (it == abertas.end())
                abertas.push_back(campo);
              else
                abertas.erase(it);
              d = desenhoQueCabe(cena, 1, alturaUtil, abertas);
            }) {}

  const cenas::Area* area(const std::string& id) const {
    for (const cenas::Area& a : d.areas())
      if (a.id == id) return &a;
    return nullptr;
  }
  void clicar(const std::string& id) {
    const cenas::Area* a = area(id);
    ASSERT_NE(a, nullptr) << id;
    const int x = static_cast<int>((a->x + a->w / 2) * d.escala());
    const int y = static_cast<int>((a->y + a->h / 2) * d.escala());
    c.apertar(x, y);
    c.soltar(x, y);
  }
  bool aberta() const { return d.disposicao().dicaAberta("tenant"); }
};

TEST(DisposicaoCompacta, DicaDobradaAbreEFechaComCliqueEnterEEspaco) {
  JanelaPequena j(560);
  ASSERT_TRUE(j.d.disposicao().compacta);
  ASSERT_NE(j.area("dica:tenant"), nullptr);
  EXPECT_FALSE(j.aberta());
  const double fechada = j.d.altura();

  j.clicar("dica:tenant");
  EXPECT_TRUE(j.aberta());
  EXPECT_EQ(j.escolhas, 0) << "opening the hint answers nothing";
  EXPECT_GT(j.d.altura(), fechada - 1e-9);
  EXPECT_LE(j.d.tamanho().second, std::ceil(560 * 0.97));
  j.clicar("dica:tenant");  // its title folds it again
  EXPECT_FALSE(j.aberta());

  // In Tab order after the fields, so that Tab still takes the address to the area code; typing
  // there writes nowhere.
  EXPECT_EQ(j.c.foco(), "tenant");
  EXPECT_EQ(j.d.paradas(),
            (std::vector<std::string>{"tenant", "ddd", "dica:tenant", "sim", "nao"}));
  j.c.tecla(Tecla::Tab);
  EXPECT_EQ(j.c.foco(), "ddd");
  j.c.tecla(Tecla::Tab);
  EXPECT_EQ(j.c.foco(), "dica:tenant");
  j.c.caractere('x', nullptr);
  j.c.caractere(0x08, nullptr);
  j.c.tecla(Tecla::Apagar);
  EXPECT_TRUE(cenas::valorDe(j.c.valores(), "tenant").empty());
  EXPECT_TRUE(cenas::valorDe(j.c.valores(), "dica:tenant").empty());
  j.c.caractere(' ', nullptr);
  EXPECT_TRUE(j.aberta());
  j.c.tecla(Tecla::Enter);
  EXPECT_FALSE(j.aberta());
  EXPECT_EQ(j.escolhas, 0) << "Enter on the hint's title does not press Conectar";
  j.c.tecla(Tecla::Tab);
  EXPECT_EQ(j.c.foco(), "sim");
  j.c.tecla(Tecla::TabAnterior);
  EXPECT_EQ(j.c.foco(), "dica:tenant");
  j.c.tecla(Tecla::TabAnterior);
  EXPECT_EQ(j.c.foco(), "ddd");
  j.c.tecla(Tecla::Escape);
  EXPECT_EQ(j.c.resultado(), cenas::kBotaoAgoraNao);
}

TEST(DisposicaoCompacta, SemDicaDobradaQuandoCabe) {
  JanelaPequena j(1000);
  EXPECT_FALSE(j.d.disposicao().compacta);
  EXPECT_EQ(j.area("dica:tenant"), nullptr);
  EXPECT_EQ(j.d.paradas(), (std::vector<std::string>{"tenant", "ddd", "sim", "nao"}));
  j.c.tecla(Tecla::Tab);
  EXPECT_EQ(j.c.foco(), "ddd");
}

// Each monitor's own DPI sets the scale; on a denser monitor the same work area in inches gets
// the same layout in layout units, only more pixels per unit.
TEST(DisposicaoCompacta, EscalaDoMonitorEDisposicaoDoMesmoTamanhoEmPolegadas) {
  EXPECT_DOUBLE_EQ(escalaDoMonitor(144, 96), 1.5);
  EXPECT_DOUBLE_EQ(escalaDoMonitor(96, 144), 1.0);
  EXPECT_DOUBLE_EQ(escalaDoMonitor(std::nullopt, 120), 1.25);
  EXPECT_DOUBLE_EQ(escalaDoMonitor(0, 144), 1.5);
  EXPECT_DOUBLE_EQ(escalaDoMonitor(std::nullopt, 0), 1.0);

  const cenas::Cena c = cenaDeConfiguracao();
  const Desenho a96 = desenhoQueCabe(c, escalaDoMonitor(96, 144), 560);
  const Desenho a144 = desenhoQueCabe(c, escalaDoMonitor(144, 96), 840);
  EXPECT_TRUE(a144.disposicao().compacta);
  EXPECT_NEAR(a144.escala() / a96.escala(), 1.5, 0.01);
  EXPECT_NEAR(a144.altura(), a96.altura(), 2);
  const std::vector<visual::LinhaDeTexto> textos = textosDoQuadro(a144, {});
  for (const visual::LinhaDeTexto& l : textos)
    if (ehCorpo(l)) {
      EXPECT_GE(l.px, 1.5 * kCorpoMinimoPx - 0.2) << l.texto;
    }
}

TEST(TamanhoDaJanela, AlturaCabeEm97PorCentoDaAreaUtil) {
  const cenas::Cena c = cenas::cenaConfigurar("1.3.0", ".tocaviso.exemplo");
  const int alta = cenas::Desenho(c, 1.5).tamanho().second;
  // A card that does not fit is laid out compactly first, at the screen's scale while that fits.
  struct Caso {
    int areaUtil;
    double escala;  // expected; -1: smaller, fitted
    bool compacta;
  } casos[] = {{2000, 1.5, false},
               {alta * 2, 1.5, false},
               {alta, 1.5, true},
               {alta * 2 / 3, -1, true},
               {alta / 4, 1.0, true}};
  for (const auto& caso : casos) {
    cenas::Desenho d = desenhoQueCabe(c, 1.5, caso.areaUtil);
    EXPECT_EQ(d.disposicao().compacta, caso.compacta) << caso.areaUtil;
    if (caso.escala > 0) {
      EXPECT_DOUBLE_EQ(d.escala(), caso.escala) << caso.areaUtil;
    } else {
      EXPECT_LT(d.escala(), 1.5) << caso.areaUtil;
      EXPECT_LE(d.tamanho().second, std::ceil(caso.areaUtil * 0.97) + 1) << caso.areaUtil;
      EXPECT_GE(d.tamanho().second, caso.areaUtil * 0.97 - 2) << caso.areaUtil;
    }
  }
}

TEST(TamanhoDaJanela, AreaUtilPosicaoEscalaEOpacidade) {
  EXPECT_EQ(areaUtil(std::nullopt, 1200, 760).base, 760);
  EXPECT_EQ(areaUtil(Retangulo{0, 500, 1200, 500}, 1200, 760).altura(), 760);
  EXPECT_EQ(areaUtil(Retangulo{0, 0, 1200, 730}, 1200, 760).altura(), 730);
  EXPECT_EQ(centrar({0, 0, 1200, 730}, 810, 1001), (std::pair<int, int>{195, -135}));
  EXPECT_EQ(centrar({100, 20, 201, 121}, 10, 10), (std::pair<int, int>{145, 65}));
  EXPECT_DOUBLE_EQ(escalaDoDpi(144), 1.5);
  EXPECT_DOUBLE_EQ(escalaDoDpi(0), 1.0);
  EXPECT_EQ(opacidadeEntrada(0), 0);
  EXPECT_EQ(opacidadeEntrada(0.11), 127);
  EXPECT_EQ(opacidadeEntrada(0.2199), 254);
  EXPECT_EQ(opacidadeEntrada(0.22), 255);
  EXPECT_EQ(opacidadeEntrada(30), 255);
}

TEST(TamanhoDaJanela, CenaRedispostaFicaOndeEstaESoSobeOQueOTamanhoNovoPede) {
  const Retangulo area{0, 0, 1200, 730};
  struct Caso {
    Retangulo janela;
    int w, h;
    std::pair<int, int> lugar;
  } casos[] = {
      {{330, 100, 870, 500}, 540, 400, {330, 100}},  // same size: where it is
      {{330, 100, 870, 500}, 540, 300, {330, 100}},  // shorter: the top stays
      {{330, 100, 870, 500}, 540, 600, {330, 100}},  // taller, still inside
      {{330, 300, 870, 700}, 540, 500, {330, 230}},  // taller past the bottom: up as far as needed
      {{330, 300, 870, 700}, 540, 900, {330, 0}},    // taller than the area: its top at the top
      {{330, 500, 870, 900}, 540, 400, {330, 500}},  // dragged half out: left where the user put it
      {{330, 500, 870, 900}, 540, 450, {330, 450}},  // ... and grows no further out
      {{-100, -50, 440, 350}, 540, 400, {-100, -50}}, {{900, 100, 1440, 500}, 600, 400, {840, 100}},
  };
  for (const auto& c : casos)
    EXPECT_EQ(lugarRedisposto(c.janela, c.w, c.h, area), c.lugar)
        << c.janela.esquerda << "," << c.janela.topo << " " << c.w << "x" << c.h;
}

TEST(CopiaDoQuadro, TrocaVermelhoEAzulNosPixelsQueOsDoisTem) {
  visual::Imagem img = visual::novaImagem(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = img.em(x, y);
      p[0] = static_cast<uint8_t>(10 * x + y);  // R
      p[1] = 100;
      p[2] = 200;  // B
      p[3] = 255;
    }
  std::vector<uint8_t> dib(2 * 3 * 4, 7);
  copiarQuadro(img, dib.data(), 2, 3);  // narrower and taller than the frame
  EXPECT_EQ(std::vector<uint8_t>(dib.begin(), dib.begin() + 8),
            (std::vector<uint8_t>{200, 100, 0, 255, 200, 100, 10, 255}));
  EXPECT_EQ(dib[8 + 2], 1);          // second row, first pixel
  EXPECT_EQ(dib[16], 7);             // third row: the frame has none
  copiarQuadro(img, nullptr, 2, 2);  // no DIB: nothing to do
}

// The window copies only what a frame changed into a DIB that holds the frame before: over a run
// of ticks (the caret, the sheen, hover on and off, typing, an error) it must hold exactly what a
// whole copy of each frame gives.
TEST(CopiaDoQuadro, SoOQueMudouIgualAQuadroInteiro) {
  cenas::Desenho d(cenas::cenaConfigurar("1.3.0", ".exemplo.com"), 1.5);
  const auto [w, h] = d.tamanho();
  std::vector<uint8_t> parcial(static_cast<size_t>(w) * h * 4), inteiro(parcial.size());
  cenas::Estado s;
  s.foco = "tenant";
  copiarQuadro(d.quadro(s), parcial.data(), w, h);
  ASSERT_EQ(d.alterados().size(), 1u) << "the first frame changes the whole image";
  for (int i = 1; i < 60; ++i) {
    s.t = 0.11 * i;
    if (i == 10) s.apontado = d.principal();
    if (i == 20) s.apontado = "campo:ddd";
    if (i == 25) s.valores["tenant"] = "loja";
    if (i == 30)  // long enough to wrap: the field's region grows, then shrinks back
      s.erros["tenant"] =
          "Este endereço não parece o do seu sistema: use só o nome que vem antes do domínio, "
          "sem espaços, acentos nem barras.";
    if (i == 40) s.erros.clear();
    if (i == 45) s.apontado.clear();
    const visual::Imagem& q = d.quadro(s);
    copiarQuadro(q, parcial.data(), w, h, d.alterados());
    copiarQuadro(q, inteiro.data(), w, h);
    ASSERT_TRUE(parcial == inteiro) << "t=" << s.t;
  }
  // Rectangles outside the frame or the DIB copy nothing and touch nothing.
  const std::vector<uint8_t> antes = parcial;
  copiarQuadro(d.quadro(s), parcial.data(), w, h, {{-50, -50, -1, -1}, {w, 0, w + 9, h}});
  EXPECT_TRUE(parcial == antes);
}

}  // namespace
}  // namespace tocaviso
