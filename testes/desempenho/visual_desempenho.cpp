// Cost of one frame of each built-in scene at the common display scales, in the state a user most
// often leaves on screen: focus in the first field, the pointer over the primary button, the clock
// advancing one 40 ms timer tick per frame. The first frame (static layer, masks) is not counted.
#include <benchmark/benchmark.h>

#include "visual/catalogo.hpp"
#include "visual/desenho.hpp"

namespace {

using namespace tocaviso::visual;

void quadro(benchmark::State& estado, const std::string& nome, double escala) {
  Amostra amostra;
  for (auto& a : Catalogo())
    if (a.Nome == nome) amostra = a;
  Desenho d = Novo(amostra.Cena, escala);
  Estado s;
  s.Hover = d.Principal();
  if (!amostra.Cena.Campos.empty()) s.Foco = amostra.Cena.Campos.front().ID;
  s.Valores = amostra.Tipico.Valores;
  benchmark::DoNotOptimize(d.Quadro(s).Pix.data());
  for (auto _ : estado) {
    s.T += 0.04;
    benchmark::DoNotOptimize(d.Quadro(s).Pix.data());
  }
  const auto [w, h] = d.Tamanho();
  estado.counters["pixels"] = static_cast<double>(w) * h;
}

const bool registrados = [] {
  for (const char* nome : {"configurar", "pronto-bina", "pronto-porta", "pronto-nada", "sobre-ligacao",
                           "ajuda", "info"})
    for (double e : {1.0, 1.5, 2.0})
      benchmark::RegisterBenchmark(("Quadro/" + std::string(nome) + "/" + std::to_string(e).substr(0, 3)).c_str(),
                                   quadro, std::string(nome), e)
          ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
