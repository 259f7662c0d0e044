// The canvas's per-pixel paths at the sizes of a card at scale 1.5: blending a cached mask (the
// button's glow and body), filling a shape from its distance function, a gradient and text.
#include <benchmark/benchmark.h>

#include "visual/icones.hpp"
#include "visual/texto.hpp"

namespace {

using namespace tocaviso::visual;

// The canvas is 810 pixels wide, 540 units at this scale. Shapes built with retArredondado are
// multiplied by it by hand, while the mask boxes beside them stay in unscaled units.
constexpr double kEscala = 1.5;
constexpr Cor kRosa{0xFF, 0x1D, 0x97, 255};

// Building the shape and its mask before the loop keeps that cost out of the timing, which covers
// only the blending.
void aplicarMascaraLisa(benchmark::State& estado) {
  Imagem im = novaImagem(810, 400);
  CacheMascaras cache;
  Tela t(&im, kEscala, &cache);
  auto brilho = t.formaSombra(
      retArredondado(270 * kEscala, 150 * kEscala, 212 * kEscala, 25 * kEscala, 16 * kEscala), 18);
  // The box is the shape's extent grown by the shadow's 18 on each side: 270 ± (212 + 18) gives 40
  // to 500, and 150 ± (25 + 18) gives 107 to 193.
  const Mascara& m = t.mascaraDe("brilho", brilho, 40, 107, 500, 193);
  // The image is not cleared between iterations, so each pass blends over the result of the one
  // before.
  for (auto _ : estado) {
    t.aplicar(m, tintaLisa(kRosa), 0.4);
    benchmark::DoNotOptimize(im.pix.data());
  }
  estado.counters["celulas"] = static_cast<double>(m.w) * m.h;
}
BENCHMARK(aplicarMascaraLisa)->Unit(benchmark::kMicrosecond);

void aplicarMascaraDegrade(benchmark::State& estado) {
  Imagem im = novaImagem(810, 400);
  CacheMascaras cache;
  Tela t(&im, kEscala, &cache);
  // With no shadow the box fits the shape exactly: 270 ± 216 gives 54 to 486, and 150 ± 28 gives
  // 122 to 178.
  const Mascara& m = t.mascaraDe(
      "botao",
      retArredondado(270 * kEscala, 150 * kEscala, 216 * kEscala, 28 * kEscala, 16 * kEscala), 54,
      122, 486, 178);
  for (auto _ : estado) {
    // The gradient is made anew in each iteration, so its construction is part of the figure.
    t.aplicar(m, t.degradeMarca(54, 122, 486, 122, 0.1));
    benchmark::DoNotOptimize(im.pix.data());
  }
}
BENCHMARK(aplicarMascaraDegrade)->Unit(benchmark::kMicrosecond);

void preencherRetangulo(benchmark::State& estado) {
  Imagem im = novaImagem(810, 400);
  Tela t(&im, kEscala);
  for (auto _ : estado) {
    // This is the rectangle of preencherSombra inset by 1.8 on each side: 432 - 3.6 = 428.4 wide,
    // with the radius down from 12 to 10.2.
    t.ret(hex(0x121212), 55.8, 101.8, 428.4, 44.4, 10.2);
    benchmark::DoNotOptimize(im.pix.data());
  }
}
BENCHMARK(preencherRetangulo)->Unit(benchmark::kMicrosecond);

void preencherSombra(benchmark::State& estado) {
  Imagem im = novaImagem(810, 400);
  Tela t(&im, kEscala);
  for (auto _ : estado) {
    t.sombra(hex(0x8D1BFF), 54, 100, 432, 48, 12, 10, 0.22);
    benchmark::DoNotOptimize(im.pix.data());
  }
}
BENCHMARK(preencherSombra)->Unit(benchmark::kMicrosecond);

void textoDeUmaLinha(benchmark::State& estado) {
  Imagem im = novaImagem(810, 400);
  Tela t(&im, kEscala);
  for (auto _ : estado) {
    t.texto("Conectar", true, 0, hex(0xFFFFFF), 17, 200, 100, 200, 1.55);
    benchmark::DoNotOptimize(im.pix.data());
  }
}
BENCHMARK(textoDeUmaLinha)->Unit(benchmark::kMicrosecond);

void quebrarParagrafo(benchmark::State& estado) {
  // Breaking lines draws nothing, so the canvas gets no image; a drawing call added here would
  // need one.
  Tela t(nullptr, kEscala);
  for (auto _ : estado)
    benchmark::DoNotOptimize(
        t.quebrar("Abra o seu sistema no navegador e olhe o endereço, lá em cima. É o nome que vem "
                  "logo depois de https://",
                  false, 12.5, 404));
}
BENCHMARK(quebrarParagrafo)->Unit(benchmark::kMicrosecond);

void logo(benchmark::State& estado) {
  Imagem im = novaImagem(810, 400);
  Tela t(&im, kEscala);
  for (auto _ : estado) benchmark::DoNotOptimize(t.logo(54, 52, 19));
}
BENCHMARK(logo)->Unit(benchmark::kMicrosecond);

}  // namespace
