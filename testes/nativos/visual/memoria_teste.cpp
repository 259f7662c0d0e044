// Frames that copy what an earlier frame drew must be the very frames drawing gives: a scene kept
// across a run of states against a scene laid out afresh for each state, byte for byte.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "visual/catalogo.hpp"
#include "visual/desenho.hpp"

namespace tocaviso::visual {
namespace {

// What a user does to a scene, one frame per 40 ms tick: waiting (the caret blinks), moving the
// pointer on and off the button and a field, typing, getting an error, moving the focus.
std::vector<Estado> percurso(const Desenho& d, const Amostra& a) {
  std::vector<Estado> r;
  Estado s = a.tipico;
  const std::string campo = a.cena.campos.front().id;
  const std::string ultimo = a.cena.campos.back().id;
  s.foco = campo;
  // Ticks of 0.12 s: the caret turns on and off every few frames.
  for (int i = 0; i < 24; ++i) {
    s.t = 0.12 * i;
    if (i == 4) s.hover = d.principal();
    if (i == 8) s.hover = "campo:" + campo;
    if (i == 10) s.valores[campo] += "x";
    if (i == 12) s.hover.clear();
    if (i == 14) s.erros[campo] = "Use só letras e números.";
    if (i == 17) s.erros[campo].clear();
    if (i == 19) s.foco = ultimo;
    if (i == 21) s.hover = d.principal();
    r.push_back(s);
  }
  return r;
}

TEST(QuadroMemoria, IgualAoQuadroDesenhadoDoZero) {
  // The scenes with fields: their boxes are what frames copy.
  for (const Amostra& a : catalogo()) {
    if (a.cena.campos.empty()) continue;
    for (double e : {1.0, 1.5}) {
      Desenho guardado = novo(a.cena, e);
      for (const Estado& s : percurso(guardado, a)) {
        Desenho fresco = novo(a.cena, e);
        const std::vector<uint8_t> esperado = fresco.quadro(s).pix;
        ASSERT_TRUE(guardado.quadro(s).pix == esperado) << a.nome << " ×" << e << " em t=" << s.t;
      }
    }
  }
}

}  // namespace
}  // namespace tocaviso::visual
