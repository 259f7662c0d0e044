// Cost of one frame of each built-in scene at the common display scales, in the state a user most
// often leaves on screen: focus in the first field, the pointer over the primary button, the clock
// advancing one 40 ms timer tick per frame. The first frame (static layer, masks) is not counted.
// Beside them, the same run clears a buffer of a frame's size: the floor a frame cannot beat.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "apoio/catalogo.hpp"
#include "cenas/desenho.hpp"

namespace {

using namespace tocaviso::cenas;
using namespace tocaviso::visual;

void quadro(benchmark::State& estado, const std::string& nome, double escala) {
  Amostra amostra;
  for (auto& a : catalogo())
    if (a.nome == nome) amostra = a;
  Desenho d(amostra.cena, escala);
  Estado s;
  s.apontado = d.principal();
  if (!amostra.cena.campos.empty()) s.foco = amostra.cena.campos.front().id;
  s.valores = amostra.tipico.valores;
  benchmark::DoNotOptimize(d.quadro(s).pix.data());
  for (auto _ : estado) {
    s.t += 0.04;
    benchmark::DoNotOptimize(d.quadro(s).pix.data());
  }
  const auto [w, h] = d.tamanho();
  estado.counters["pixels"] = static_cast<double>(w) * h;
}

// The floor for a frame: clearing a buffer of the same size.
void referencia(benchmark::State& estado, const std::string& nome, double escala) {
  Amostra amostra;
  for (auto& a : catalogo())
    if (a.nome == nome) amostra = a;
  const auto [w, h] = Desenho(amostra.cena, escala).tamanho();
  std::vector<uint8_t> pix(static_cast<std::size_t>(w) * h * 4);
  for (auto _ : estado) {
    std::memset(pix.data(), 0, pix.size());
    benchmark::DoNotOptimize(pix.data());
  }
}

const bool kRegistrados = [] {
  for (const char* nome : {"configurar", "pronto-bina", "pronto-porta", "pronto-nada",
                           "sobre-ligacao", "ajuda", "info"})
    for (double e : {1.0, 1.5, 2.0})
      benchmark::RegisterBenchmark(
          ("Quadro/" + std::string(nome) + "/" + std::to_string(e).substr(0, 3)).c_str(), quadro,
          std::string(nome), e)
          ->Unit(benchmark::kMillisecond);
  for (double e : {1.5, 2.0})
    benchmark::RegisterBenchmark(
        ("Quadro/referencia_memset/" + std::to_string(e).substr(0, 3)).c_str(), referencia,
        std::string("configurar"), e)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace
