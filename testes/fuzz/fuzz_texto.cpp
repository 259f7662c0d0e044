// Wrapping and drawing arbitrary bytes as text: malformed UTF-8, control characters and odd sizes
// must never write outside the image, and measuring must agree with drawing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "visual/texto.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho < 4 || tamanho > 2048) return 0;
  using namespace tocaviso::visual;
  // The first bytes choose the scale, size, width and alignment; the rest is the text.
  double e = 0.5 + dados[0] / 64.0, px = dados[1] / 4.0, maximo = dados[2] * 2.0 - 20;
  int alinhamento = dados[3] % 3;
  std::string_view s(reinterpret_cast<const char*>(dados + 4), tamanho - 4);
  Imagem im = novaImagem(64, 48);
  Tela tela(&im, e), medida(nullptr, e);
  double h =
      tela.texto(s, dados[0] & 1, alinhamento, Cor{255, 255, 255, 255}, px, -5, -3, maximo, 1.4);
  if (h !=
      medida.texto(s, dados[0] & 1, alinhamento, Cor{255, 255, 255, 255}, px, -5, -3, maximo, 1.4))
    std::abort();
  for (std::size_t i = 0; i < im.pix.size(); i += 4)
    if (im.pix[i] > im.pix[i + 3]) std::abort();  // premultiplied
  return 0;
}
