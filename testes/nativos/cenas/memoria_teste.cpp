// Frames that keep what an earlier frame drew (the static layer copied back only where animated
// operations draw, field boxes and button bodies copied instead of drawn) must be the very frames
// drawing from scratch gives: a scene kept across a run of states against the same scene with its
// static layer copied whole under each state's frame and nothing remembered, byte for byte.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoio/catalogo.hpp"
#include "cenas/desenho.hpp"

namespace tocaviso::cenas {

struct AcessoAoDesenho {
  // Back to the static layer whole, no earlier region remembered, and `ops` as the operations.
  static void esquecerQuadros(Desenho& d, const std::vector<Desenho::Op>& ops) {
    d.ops_ = ops;
    d.saida_ = *d.base_;
    d.anteriores_.clear();
  }
};

namespace {

// What a user does to a scene, one frame per tick: waiting (the caret blinks, the sheen crosses
// the button, the rings grow), moving the pointer over every area in turn, pressing the primary
// button, typing, getting an error long enough to wrap, losing it, moving the focus.
std::vector<Estado> percurso(const Desenho& d, const Amostra& a) {
  std::vector<Estado> r;
  Estado s = a.tipico;
  const std::string campo = a.cena.campos.empty() ? "" : a.cena.campos.front().id;
  const std::string ultimo = a.cena.campos.empty() ? "" : a.cena.campos.back().id;
  if (!campo.empty()) s.foco = campo;
  // Ticks of 0.13 s over 6.5 s: two passes of the sheen, caret on and off every few frames.
  for (int i = 0; i < 50; ++i) {
    s.t = 0.13 * i;
    if (i < static_cast<int>(d.areas().size())) s.apontado = d.areas()[i].id;
    if (i == 12) s.apontado = d.principal();
    if (i == 14) s.pressionado = d.principal();
    if (i == 16) s.pressionado.clear();
    if (!campo.empty()) {
      if (i == 18) s.valores[campo] += "x";
      if (i == 20) s.apontado.clear();
      if (i == 22)
        s.erros[campo] =
            "Este campo precisa de um texto bem mais curto do que este, sem espaços nem acentos, "
            "para caber no endereço.";
      if (i == 26) s.erros[campo].clear();
      if (i == 28) s.erros[ultimo] = "Use só números.";
      if (i == 30) s.foco = ultimo;
      // The keyboard's focus on a folded hint box's title, where the layout has one.
      if (i == 31 && d.paradas().size() > a.cena.campos.size()) s.foco = d.paradas().back();
      if (i == 34) s.foco = ultimo;
      if (i == 33) s.erros.clear();
      if (i == 35) s.valores[campo] = "nome-muito-comprido-de-uma-loja-grande-demais";
    }
    if (i == 40) s.apontado = "fechar";
    if (i == 44) s.apontado = d.secundario();
    r.push_back(s);
  }
  return r;
}

std::vector<Amostra> amostras() {
  std::vector<Amostra> r = catalogo();
  // A success scene: confetti falls over the whole header band.
  Amostra sucesso = r.front();
  sucesso.nome = "sucesso";
  sucesso.cena.tipo = TipoSucesso;
  sucesso.cena.campos.clear();
  sucesso.tipico = {};
  r.push_back(sucesso);
  return r;
}

// The layouts a scene is shown in, at the scales each is drawn at: the regular one on screens of
// every density, the compact ones (hint folded, open, and lean) as a short screen shrinks them.
struct Variante {
  Disposicao disp;
  std::vector<double> escalas;
};
std::vector<Variante> variantes() {
  Disposicao dobrada{true, false, 14, {}};
  Disposicao aberta{true, false, 14, {"tenant"}};
  Disposicao enxuta{true, true, 14.5, {"tenant"}};
  return {{{}, {1.0, 1.5, 2.0}}, {dobrada, {0.78}}, {aberta, {0.7}}, {enxuta, {0.76}}};
}

TEST(QuadroMemoria, IgualAoQuadroDesenhadoDoZero) {
  for (const Amostra& a : amostras()) {
    for (const auto& [disp, escalas] : variantes())
      for (double e : escalas) {
        Desenho guardado(a.cena, e, disp);
        // The reference shares the static layer and the shapes' coverage, which depend on no state,
        // but remembers no earlier frame: before each state its image is the static layer whole and
        // its operations are fresh copies (kept boxes and button bodies start empty in a copy).
        Desenho referencia(a.cena, e, disp);
        referencia.quadro(a.tipico);
        const std::vector<Desenho::Op> ops = referencia.operacoes();
        for (const Estado& s : percurso(guardado, a)) {
          AcessoAoDesenho::esquecerQuadros(referencia, ops);
          const visual::Imagem& esperado = referencia.quadro(s);
          ASSERT_TRUE(guardado.quadro(s).pix == esperado.pix)
              << a.nome << " ×" << e << (disp.compacta ? " compacta" : "") << " em t=" << s.t
              << " hover=" << s.apontado << " foco=" << s.foco;
        }
      }
  }
}

// Every animated operation says where it draws; drawing it alone over a transparent image must
// leave every pixel outside that region untouched, in every state of the run.
TEST(QuadroMemoria, CadaOperacaoFicaNaSuaRegiao) {
  for (const Amostra& a : amostras())
    for (const Variante& v : variantes()) {
      const double e = v.disp.compacta ? v.escalas.front() : 1.5;
      Desenho d(a.cena, e, v.disp);
      const auto [w, h] = d.tamanho();
      const std::vector<uint8_t> vazia(static_cast<std::size_t>(w) * 4, 0);
      visual::CacheMascaras cache;
      visual::Imagem img = visual::novaImagem(w, h);
      for (const Estado& s : percurso(d, a)) {
        int n = 0;
        for (const Desenho::Op& o : d.operacoes()) {
          if (!o.animada) continue;
          ++n;
          std::fill(img.pix.begin(), img.pix.end(), 0);
          visual::Tela t(&img, e, &cache);
          o.f(t, s);
          // The frame copies the region back with three pixels more all round.
          const Regiao r = o.onde(s);
          const int x0 = std::clamp(static_cast<int>(std::floor(r.x0 * e)) - 3, 0, w);
          const int x1 = std::clamp(static_cast<int>(std::ceil(r.x1 * e)) + 3, x0, w);
          const int y0 = static_cast<int>(std::floor(r.y0 * e)) - 3;
          const int y1 = static_cast<int>(std::ceil(r.y1 * e)) + 3;
          for (int y = 0; y < h; ++y) {
            const uint8_t* linha = img.em(0, y);
            const bool fora = y < y0 || y >= y1;
            const bool limpa =
                fora ? std::memcmp(linha, vazia.data(), vazia.size()) == 0
                     : std::memcmp(linha, vazia.data(), static_cast<std::size_t>(x0) * 4) == 0 &&
                           std::memcmp(linha + static_cast<std::size_t>(x1) * 4, vazia.data(),
                                       static_cast<std::size_t>(w - x1) * 4) == 0;
            ASSERT_TRUE(limpa) << a.nome << ": a operação animada " << n << " em t=" << s.t
                               << " pinta a linha " << y << " fora de [" << x0 << ", " << x1
                               << ") × [" << y0 << ", " << y1 << ")";
          }
        }
      }
    }
}

}  // namespace
}  // namespace tocaviso::cenas
