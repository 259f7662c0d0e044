// Scenes on short screens: every scene the program shows, fitted to work areas from a 1024×600
// screen up, keeps its body text readable, its texts apart and inside the card; the folded hint
// box opens and folds by mouse and keyboard; the monitor's own scale picks the same layout a
// 96-DPI screen of the same size in inches gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "apoio/catalogo.hpp"
#include "cenas/desenho.hpp"
#include "cenas/prontas.hpp"
#include "janelas/cena_janela.hpp"
#include "janelas/fluxos.hpp"

namespace tocaviso {
namespace {

using visual::Desenho;

// Every line of text one frame of the laid-out scene draws, in device pixels.
std::vector<visual::LinhaDeTexto> textosDoQuadro(const Desenho& d, const visual::Estado& estado) {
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

std::vector<std::string> camposComDica(const visual::Cena& c) {
  std::vector<std::string> r;
  for (const visual::Campo& campo : c.campos)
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
  for (const visual::Amostra& a : visual::catalogo())
    for (int altura : {560, 700, 1000}) {
      r.push_back({a.nome, altura, false});
      if (!camposComDica(a.cena).empty()) r.push_back({a.nome, altura, true});
    }
  return r;
}

class TelaPequena : public testing::TestWithParam<Caso> {};

TEST_P(TelaPequena, CabeComCorpoDe11PxSemTextosSobrepostosNemForaDoCartao) {
  const Caso caso = GetParam();
  visual::Amostra amostra;
  for (visual::Amostra& a : visual::catalogo())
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
  for (const visual::Area& a : d.areas())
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

visual::Cena configuracao() { return visual::cenaConfigurar("1.3.0", ".tocaviso.exemplo"); }

// Today's numbers that the compact layout answers: at 1366×768 the card was drawn at ×0.79 with
// its smallest text 9.5 px high, at 1024×600 at ×0.61.
TEST(DisposicaoCompacta, CompactaSoQuandoNaoCabeEComMaisEscalaQueReduzida) {
  const visual::Cena c = configuracao();
  EXPECT_FALSE(desenhoQueCabe(c, 1, 1000).disposicao().compacta);
  EXPECT_FALSE(
      desenhoQueCabe(visual::cenaInfo("", "Uma mensagem.", "1.3.0"), 1, 560).disposicao().compacta);
  for (int altura : {560, 728}) {
    const Desenho d = desenhoQueCabe(c, 1, altura);
    EXPECT_TRUE(d.disposicao().compacta) << altura;
    EXPECT_FALSE(d.disposicao().enxuta) << altura;
    EXPECT_GT(d.escala(), altura * 0.97 / Desenho(c, 1).altura() + 0.1) << altura;
  }
}

// A window that lays its scene out again when the hint box folds or opens, as the Win32 one.
struct JanelaPequena {
  visual::Cena cena = configuracao();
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

  const visual::Area* area(const std::string& id) const {
    for (const visual::Area& a : d.areas())
      if (a.id == id) return &a;
    return nullptr;
  }
  void clicar(const std::string& id) {
    const visual::Area* a = area(id);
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
  EXPECT_EQ(j.d.paradas(), (std::vector<std::string>{"tenant", "ddd", "dica:tenant"}));
  j.c.tecla(Tecla::Tab);
  EXPECT_EQ(j.c.foco(), "ddd");
  j.c.tecla(Tecla::Tab);
  EXPECT_EQ(j.c.foco(), "dica:tenant");
  j.c.caractere('x', nullptr);
  j.c.caractere(0x08, nullptr);
  j.c.tecla(Tecla::Apagar);
  EXPECT_TRUE(visual::valorDe(j.c.valores(), "tenant").empty());
  EXPECT_TRUE(visual::valorDe(j.c.valores(), "dica:tenant").empty());
  j.c.caractere(' ', nullptr);
  EXPECT_TRUE(j.aberta());
  j.c.tecla(Tecla::Enter);
  EXPECT_FALSE(j.aberta());
  EXPECT_EQ(j.escolhas, 0) << "Enter on the hint's title does not press Conectar";
  j.c.tecla(Tecla::Tab);
  EXPECT_EQ(j.c.foco(), "tenant");
  j.c.tecla(Tecla::TabAnterior);
  EXPECT_EQ(j.c.foco(), "dica:tenant");
  j.c.tecla(Tecla::TabAnterior);
  EXPECT_EQ(j.c.foco(), "ddd");
  j.c.tecla(Tecla::Escape);
  EXPECT_EQ(j.c.resultado(), visual::kBotaoAgoraNao);
}

TEST(DisposicaoCompacta, SemDicaDobradaQuandoCabe) {
  JanelaPequena j(1000);
  EXPECT_FALSE(j.d.disposicao().compacta);
  EXPECT_EQ(j.area("dica:tenant"), nullptr);
  EXPECT_EQ(j.d.paradas(), (std::vector<std::string>{"tenant", "ddd"}));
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

  const visual::Cena c = configuracao();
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

}  // namespace
}  // namespace tocaviso
