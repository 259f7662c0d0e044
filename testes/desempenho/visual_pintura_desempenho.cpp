// The canvas's per-pixel paths at the sizes of a card at scale 1.5: blending a cached mask (the
// button's glow and body), filling a shape from its distance function, a gradient and text.
#include <benchmark/benchmark.h>

#include "visual/icones.hpp"
#include "visual/texto.hpp"

namespace {

using namespace tocaviso::visual;

constexpr double escala = 1.5;
constexpr Cor rosa{0xFF, 0x1D, 0x97, 255};

void AplicarMascaraLisa(benchmark::State& estado) {
  Imagem im = NovaImagem(810, 400);
  CacheMascaras cache;
  Tela t(&im, escala, &cache);
  auto brilho = t.formaSombra(retArredondado(270 * escala, 150 * escala, 212 * escala, 25 * escala, 16 * escala), 18);
  const Mascara& m = t.mascaraDe("brilho", brilho, 40, 107, 500, 193);
  for (auto _ : estado) {
    t.aplicar(m, tintaLisa(rosa), 0.4);
    benchmark::DoNotOptimize(im.Pix.data());
  }
  estado.counters["celulas"] = static_cast<double>(m.w) * m.h;
}
BENCHMARK(AplicarMascaraLisa)->Unit(benchmark::kMicrosecond);

void AplicarMascaraDegrade(benchmark::State& estado) {
  Imagem im = NovaImagem(810, 400);
  CacheMascaras cache;
  Tela t(&im, escala, &cache);
  const Mascara& m = t.mascaraDe("botao", retArredondado(270 * escala, 150 * escala, 216 * escala, 28 * escala, 16 * escala),
                                 54, 122, 486, 178);
  for (auto _ : estado) {
    t.aplicar(m, t.degradeMarca(54, 122, 486, 122, 0.1));
    benchmark::DoNotOptimize(im.Pix.data());
  }
}
BENCHMARK(AplicarMascaraDegrade)->Unit(benchmark::kMicrosecond);

void PreencherRetangulo(benchmark::State& estado) {
  Imagem im = NovaImagem(810, 400);
  Tela t(&im, escala);
  for (auto _ : estado) {
    t.ret(hex(0x121212), 55.8, 101.8, 428.4, 44.4, 10.2);
    benchmark::DoNotOptimize(im.Pix.data());
  }
}
BENCHMARK(PreencherRetangulo)->Unit(benchmark::kMicrosecond);

void PreencherSombra(benchmark::State& estado) {
  Imagem im = NovaImagem(810, 400);
  Tela t(&im, escala);
  for (auto _ : estado) {
    t.sombra(hex(0x8D1BFF), 54, 100, 432, 48, 12, 10, 0.22);
    benchmark::DoNotOptimize(im.Pix.data());
  }
}
BENCHMARK(PreencherSombra)->Unit(benchmark::kMicrosecond);

void TextoDeUmaLinha(benchmark::State& estado) {
  Imagem im = NovaImagem(810, 400);
  Tela t(&im, escala);
  for (auto _ : estado) {
    t.texto("Conectar", true, 0, hex(0xFFFFFF), 17, 200, 100, 200, 1.55);
    benchmark::DoNotOptimize(im.Pix.data());
  }
}
BENCHMARK(TextoDeUmaLinha)->Unit(benchmark::kMicrosecond);

void QuebrarParagrafo(benchmark::State& estado) {
  Tela t(nullptr, escala);
  for (auto _ : estado)
    benchmark::DoNotOptimize(t.quebrar("Abra o seu sistema no navegador e olhe o endereço, lá em cima. É o nome que vem "
                                       "logo depois de https://",
                                       false, 12.5, 404));
}
BENCHMARK(QuebrarParagrafo)->Unit(benchmark::kMicrosecond);

void Logo(benchmark::State& estado) {
  Imagem im = NovaImagem(810, 400);
  Tela t(&im, escala);
  for (auto _ : estado) benchmark::DoNotOptimize(t.logo(54, 52, 19));
}
BENCHMARK(Logo)->Unit(benchmark::kMicrosecond);

}  // namespace
