// One tick of an open scene window at ×1.5, as the 40 ms timer runs it: the frame for the current
// state through the window's own state machine, then the red/blue swap of what it changed into the
// DIB's memory (the buffer made once per window, as CreateDIBSection's is). UpdateLayeredWindow is
// the system's. Beside it, the swap of a whole frame.
#include <vector>

#include <benchmark/benchmark.h>

#include "apoio/catalogo.hpp"
#include "cenas/desenho.hpp"
#include "janelas/cena_controle.hpp"
#include "janelas/cena_disposicao.hpp"

namespace {

using namespace tocaviso;

void tique(benchmark::State& estado, const std::string& nome) {
  cenas::Amostra amostra;
  for (auto& a : cenas::catalogo())
    if (a.nome == nome) amostra = a;
  cenas::Desenho d(amostra.cena, 1.5);
  ControleCena controle(d, amostra.tipico.valores, nullptr);
  for (const cenas::Area& a : d.areas())
    if (a.id == d.principal())
      controle.moverMouse(static_cast<int>((a.x + 4) * d.escala()),
                          static_cast<int>((a.y + 4) * d.escala()));
  const auto [w, h] = d.tamanho();
  std::vector<uint8_t> dib(static_cast<size_t>(w) * h * 4);
  double t = 0.3;
  copiarQuadro(d.quadro(controle.estado(t)), dib.data(), w, h);  // the first frame makes the layers
  for (auto _ : estado) {
    t += 0.04;
    // As the window does: the DIB holds the frame before, only what changed is copied.
    copiarQuadro(d.quadro(controle.estado(t)), dib.data(), w, h, d.alterados());
    benchmark::DoNotOptimize(dib.data());
  }
  estado.counters["pixels"] = static_cast<double>(w) * h;
}

void copia(benchmark::State& estado) {
  cenas::Desenho d(cenas::catalogo().front().cena, 1.5);
  const visual::Imagem& q = d.quadro({});
  const auto [w, h] = d.tamanho();
  std::vector<uint8_t> dib(static_cast<size_t>(w) * h * 4);
  for (auto _ : estado) {
    copiarQuadro(q, dib.data(), w, h);
    benchmark::DoNotOptimize(dib.data());
  }
}

const bool kRegistrados = [] {
  for (const char* nome : {"configurar", "sobre-ligacao", "pronto-bina", "ajuda", "info"})
    benchmark::RegisterBenchmark(("TiqueJanela/" + std::string(nome) + "/1.5").c_str(), tique,
                                 std::string(nome))
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("CopiaParaODib/configurar/1.5", copia)
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
