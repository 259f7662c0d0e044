// Draws the maker's wordmark: the rounded "b" badge in the brand gradient beside the name set in
// the program's own bold face. The scenes put it on their dark header band at about 19 pixels high,
// so the lettering is light and the badge is kept simple enough to read at that size.
//
// Uso: gerar_logo <Quicksand_700Bold.ttf> <saida.png>

// The two stb libraries are compiled here, in the tool's one source file.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION

#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "desenho.hpp"

using namespace gerar;

namespace {

constexpr int larguraLogo = 892;
constexpr int alturaLogo = 177;
constexpr const char* nome = "Brevanta";
// Near-white ink: the logo is drawn in its own colours over the scenes' #121212 band.
const Cor tinta = hex(0xF4F2F7);

std::vector<unsigned char> lerTudo(const char* caminho) {
  std::ifstream f(caminho, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The badge: a rounded square in the brand gradient with a geometric lowercase "b" cut in white.
void desenharSelo(Imagem& img, double x0, double y0, double lado) {
  double cx = x0 + lado / 2, cy = y0 + lado / 2;
  auto fundo = [=](double px, double py) {
    return distRetArredondado(px, py, cx, cy, lado / 2, lado / 2, lado * 0.3);
  };
  auto degrade = [=](double px, double py) {
    // Diagonal from the top-left (amber) to the bottom-right (cyan).
    double t = ((px - x0) + (py - y0)) / (2 * lado);
    return corDaMarca(t);
  };
  img.preencher(fundo, degrade);

  double e = lado * 0.125;  // stroke width
  double r = lado * 0.18;   // bowl radius
  double bx = x0 + lado * 0.50, by = y0 + lado * 0.60;
  double hasteX = bx - r;
  auto letra = [=](double px, double py) {
    double haste = distSegmento(px, py, hasteX, y0 + lado * 0.22, hasteX, by) - e / 2;
    double bojo = distAnel(px, py, bx, by, r, e);
    return std::min(haste, bojo);
  };
  img.preencher(letra, [](double, double) { return hex(0xFFFFFF); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: %s <fonte.ttf> <saida.png>\n", argv[0]);
    return 2;
  }
  std::vector<unsigned char> ttf = lerTudo(argv[1]);
  stbtt_fontinfo fonte;
  if (ttf.empty() ||
      !stbtt_InitFont(&fonte, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    std::fprintf(stderr, "fonte ilegível: %s\n", argv[1]);
    return 1;
  }

  Imagem img(larguraLogo, alturaLogo);
  // One pixel of air around the badge keeps its anti-aliased edge inside the image.
  const double lado = alturaLogo - 2;
  desenharSelo(img, 1, 1, lado);

  // Measure the name in font units: ink from the first glyph's left bearing to the last one's right
  // edge, kerning included.
  std::string texto = nome;
  std::vector<int> glifos;
  for (char c : texto) glifos.push_back(stbtt_FindGlyphIndex(&fonte, (unsigned char)c));
  std::vector<double> posicoes;  // pen position of each glyph, font units
  double caneta = 0;
  for (size_t i = 0; i < glifos.size(); ++i) {
    posicoes.push_back(caneta);
    int avanco, lsb;
    stbtt_GetGlyphHMetrics(&fonte, glifos[i], &avanco, &lsb);
    caneta += avanco;
    if (i + 1 < glifos.size())
      caneta += stbtt_GetGlyphKernAdvance(&fonte, glifos[i], glifos[i + 1]);
  }
  int ax0, ay0, ax1, ay1;
  stbtt_GetGlyphBox(&fonte, glifos.front(), &ax0, &ay0, &ax1, &ay1);
  double tintaEsq = posicoes.front() + ax0;
  int capAltura = ay1;  // the "B" gives the cap height
  stbtt_GetGlyphBox(&fonte, glifos.back(), &ax0, &ay0, &ax1, &ay1);
  double tintaDir = posicoes.back() + ax1;

  // The name fills the width beside the badge, unless that would make it taller than the badge
  // allows.
  const double inicioTexto = lado + 2 + alturaLogo * 0.2;
  const double larguraTexto = larguraLogo - 1 - inicioTexto;
  double escala = larguraTexto / (tintaDir - tintaEsq);
  const double capMax = alturaLogo * 0.62;
  if (capAltura * escala > capMax) escala = capMax / capAltura;
  const double capPx = capAltura * escala;
  const double linhaBase = alturaLogo / 2.0 + capPx / 2;  // cap height centred on the badge
  const double origemX = inicioTexto - tintaEsq * escala;
  std::fprintf(stderr, "logo: altura de maiúscula %.1f px, texto %.1f px de largura\n", capPx,
               (tintaDir - tintaEsq) * escala);

  // Rasterise each glyph at its sub-pixel position and merge the coverages as a union.
  std::vector<double> mascara(size_t(larguraLogo) * alturaLogo, 0.0);
  for (size_t i = 0; i < glifos.size(); ++i) {
    double gx = origemX + posicoes[i] * escala;
    int ix = int(std::floor(gx));
    double sx = gx - ix;
    int iy = int(std::floor(linhaBase));
    double sy = linhaBase - iy;
    int bx0, by0, bx1, by1;
    stbtt_GetGlyphBitmapBoxSubpixel(&fonte, glifos[i], escala, escala, sx, sy, &bx0, &by0, &bx1,
                                    &by1);
    int gw = bx1 - bx0, gh = by1 - by0;
    if (gw <= 0 || gh <= 0) continue;
    std::vector<unsigned char> bmp(size_t(gw) * gh);
    stbtt_MakeGlyphBitmapSubpixel(&fonte, bmp.data(), gw, gh, gw, escala, escala, sx, sy,
                                  glifos[i]);
    for (int y = 0; y < gh; ++y) {
      for (int x = 0; x < gw; ++x) {
        int X = ix + bx0 + x, Y = iy + by0 + y;
        if (X < 0 || Y < 0 || X >= larguraLogo || Y >= alturaLogo) continue;
        double c = bmp[size_t(y) * gw + x] / 255.0;
        double& m = mascara[size_t(Y) * larguraLogo + X];
        m = 1 - (1 - m) * (1 - c);
      }
    }
  }
  for (int y = 0; y < alturaLogo; ++y)
    for (int x = 0; x < larguraLogo; ++x)
      if (double c = mascara[size_t(y) * larguraLogo + x]; c > 0) img.misturar(x, y, tinta, c);

  if (!gravarArquivo(argv[2], pngEmMemoria(img.rgba(), larguraLogo, alturaLogo))) {
    std::fprintf(stderr, "não consegui gravar %s\n", argv[2]);
    return 1;
  }
  return 0;
}
