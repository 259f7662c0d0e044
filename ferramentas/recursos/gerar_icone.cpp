// Draws the program's icon: a rounded badge in the brand gradient with a white telephone handset
// and its sound waves, the same handset the scenes draw. Every size is drawn from the shapes
// themselves, with strokes kept at least about a pixel and a half wide, so the small tray sizes
// stay crisp instead of being a blurred reduction of the large one.
//
// The attention icon, which the tray shows while something needs the user (no device, a port that
// stays silent, an alert that did not arrive), is the same drawing greyed, with a small amber badge
// holding an exclamation mark in the lower right corner.
//
// Uso: gerar_icone [--atencao] <saida.ico> [pasta para PNGs de conferência]

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "desenho.hpp"

using namespace gerar;

namespace {

// Largest first: the order Windows' own icons use; the loader picks by size, not by position.
constexpr std::array<int, 8> tamanhos{256, 64, 48, 40, 32, 24, 20, 16};

// The brand colour greyed by its luminance and darkened a little, so the white handset keeps its
// contrast.
Cor cinza(Cor c) {
  const double l = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
  const double v = 0.28 + 0.42 * l;
  return {v, v, v, c.a};
}

Imagem desenharIcone(int S, bool atencao) {
  Imagem img(S, S);
  // Large sizes keep a little margin like other desktop icons; the small ones use every pixel.
  const double margem = S >= 48 ? std::round(S * 0.035) : 0.0;
  const double lado = S - 2 * margem;
  const double c0 = S / 2.0;

  if (S >= 48) {
    // A soft shadow under the badge gives it some depth on light and dark desktops.
    double desloc = S * 0.012;
    img.preencher(
        [=](double x, double y) {
          return distRetArredondado(x, y, c0, c0 + desloc, lado / 2 - S * 0.01, lado / 2 - S * 0.01,
                                    lado * 0.23);
        },
        [](double, double) { return hex(0x000000); }, 0.28, S * 0.025);
  }
  img.preencher(
      [=](double x, double y) {
        return distRetArredondado(x, y, c0, c0, lado / 2, lado / 2, std::max(lado * 0.23, 3.0));
      },
      [=](double x, double y) {
        // Diagonal from the top-left (amber) to the bottom-right (cyan).
        const Cor c = corDaMarca(((x - margem) + (y - margem)) / (2 * lado));
        return atencao ? cinza(c) : c;
      });

  // The handset spans about 23.6 units, centred near (0.2, -0.1) of its own coordinates; on the
  // tray sizes it takes a little more of the badge so its strokes get whole pixels.
  const double s = lado * (S >= 32 ? 0.60 : 0.64) / 23.6;
  const double cx = c0 - 0.2 * s, cy = c0 + 0.1 * s;
  auto P = [=](double x, double y) { return Ponto{cx + x * s, cy + y * s}; };
  const double larguraCorpo = std::max(4.6 * s, 1.7);
  const double larguraPontas = std::max(6.6 * s, 2.5);
  const std::vector<Ponto> corpo{P(-8, -7.5), P(-7.6, -1), P(-4.5, 4), P(0.5, 7.4), P(7.5, 8)};
  const std::vector<Ponto> orelha{P(-8.2, -8.6), P(-7.2, -5.2)};
  const std::vector<Ponto> boca{P(5, 8.4), P(8.6, 8.2)};
  auto fone = [=](double x, double y) {
    return std::min({distTraco(x, y, corpo, larguraCorpo), distTraco(x, y, orelha, larguraPontas),
                     distTraco(x, y, boca, larguraPontas)});
  };

  // Waves: two on the large sizes; below 32 pixels one wave, thicker, reads better than two thin
  // ones.
  const double ax = cx + 0.5 * s, ay = cy - 0.5 * s;
  std::vector<double> raios = S >= 32 ? std::vector<double>{5.2, 9.6} : std::vector<double>{7.4};
  const double espessuraOnda = std::max(2.1 * s, S >= 32 ? 1.4 : 1.5);
  auto ondas = [=](double x, double y) {
    double d = 1e18;
    for (double R : raios) {
      double anel = distAnel(x, y, ax, ay, R * s, espessuraOnda);
      // Only the upper-right quarter, with the ends cut square a little inside the axes.
      double corte = std::max(ax + 1.6 * s - x, y - (ay - 1.6 * s));
      d = std::min(d, std::max(anel, corte));
    }
    return d;
  };

  if (S >= 48) {
    double desloc = S * 0.01;
    img.preencher(
        [=](double x, double y) { return std::min(fone(x, y - desloc), ondas(x, y - desloc)); },
        [](double, double) { return hex(0x2A0050); }, 0.22, S * 0.02);
  }
  const auto branco = [](double, double) { return hex(0xFFFFFF); };
  img.preencher(fone, branco);
  img.preencher(ondas, branco);
  if (atencao) {
    // The badge: a dark ring lifts it off the grey, the amber disc holds a white "!".
    const double raio = std::max(S * 0.25, 4.0);
    const double bx = S - margem - raio, by = S - margem - raio;
    img.preencher([=](double x, double y) { return std::hypot(x - bx, y - by) - raio; },
                  [](double, double) { return hex(0x3A2A00); });
    img.preencher(
        [=](double x, double y) {
          return std::hypot(x - bx, y - by) - (raio - std::max(S * 0.03, 1.0));
        },
        [](double, double) { return hex(0xFFB020); });
    const double larg = std::max(raio * 0.32, 1.4);
    const std::vector<Ponto> haste{{bx, by - raio * 0.55}, {bx, by + raio * 0.08}};
    img.preencher([=](double x, double y) { return distTraco(x, y, haste, larg); },
                  [](double, double) { return hex(0xFFFFFF); });
    img.preencher(
        [=](double x, double y) { return std::hypot(x - bx, y - (by + raio * 0.5)) - larg * 0.6; },
        [](double, double) { return hex(0xFFFFFF); });
  }
  return img;
}

void poe16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void poe32(std::vector<uint8_t>& v, uint32_t x) {
  poe16(v, x & 0xFFFF);
  poe16(v, x >> 16);
}

// A 32-bit DIB as icons store it: BITMAPINFOHEADER with doubled height, bottom-up BGRA rows, then
// the 1-bit AND mask (set where fully transparent) that pre-alpha shells still look at.
std::vector<uint8_t> dibDeIcone(const std::vector<uint8_t>& rgba, int S) {
  std::vector<uint8_t> v;
  const uint32_t linhaMascara = ((S + 31) / 32) * 4;
  const uint32_t tamanhoImagem = uint32_t(S) * S * 4 + linhaMascara * S;
  poe32(v, 40);
  poe32(v, S);
  poe32(v, 2 * S);
  poe16(v, 1);   // planes
  poe16(v, 32);  // bits per pixel
  poe32(v, 0);   // BI_RGB
  poe32(v, tamanhoImagem);
  poe32(v, 0);
  poe32(v, 0);
  poe32(v, 0);
  poe32(v, 0);
  for (int y = S - 1; y >= 0; --y) {
    for (int x = 0; x < S; ++x) {
      const uint8_t* p = &rgba[(size_t(y) * S + x) * 4];
      v.insert(v.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  for (int y = S - 1; y >= 0; --y) {
    std::vector<uint8_t> linha(linhaMascara, 0);
    for (int x = 0; x < S; ++x)
      if (rgba[(size_t(y) * S + x) * 4 + 3] == 0) linha[x / 8] |= uint8_t(0x80 >> (x % 8));
    v.insert(v.end(), linha.begin(), linha.end());
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  const bool atencao = argc > 1 && std::string(argv[1]) == "--atencao";
  if (atencao) {
    --argc;
    ++argv;
  }
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "uso: %s [--atencao] <saida.ico> [pasta de conferência]\n", argv[0]);
    return 2;
  }
  const std::string prefixo = atencao ? "/atencao_" : "/icone_";
  std::vector<std::vector<uint8_t>> imagens;
  for (int S : tamanhos) {
    std::vector<uint8_t> rgba = desenharIcone(S, atencao).rgba();
    if (argc == 3 && !gravarArquivo(std::string(argv[2]) + prefixo + std::to_string(S) + ".png",
                                    pngEmMemoria(rgba, S, S))) {
      std::fprintf(stderr, "não consegui gravar a conferência de %d px\n", S);
      return 1;
    }
    // Windows Vista and later read the 256-pixel image as PNG; the small ones stay DIBs, which
    // every loader understands.
    imagens.push_back(S >= 256 ? pngEmMemoria(rgba, S, S) : dibDeIcone(rgba, S));
  }

  std::vector<uint8_t> ico;
  poe16(ico, 0);
  poe16(ico, 1);  // icon
  poe16(ico, uint16_t(tamanhos.size()));
  uint32_t deslocamento = 6 + 16 * uint32_t(tamanhos.size());
  for (size_t i = 0; i < tamanhos.size(); ++i) {
    const int S = tamanhos[i];
    ico.push_back(uint8_t(S >= 256 ? 0 : S));  // 0 means 256
    ico.push_back(uint8_t(S >= 256 ? 0 : S));
    ico.push_back(0);  // no palette
    ico.push_back(0);
    poe16(ico, 1);   // planes
    poe16(ico, 32);  // bits per pixel
    poe32(ico, uint32_t(imagens[i].size()));
    poe32(ico, deslocamento);
    deslocamento += uint32_t(imagens[i].size());
  }
  for (const auto& im : imagens) ico.insert(ico.end(), im.begin(), im.end());

  if (!gravarArquivo(argv[1], ico)) {
    std::fprintf(stderr, "não consegui gravar %s\n", argv[1]);
    return 1;
  }
  return 0;
}
