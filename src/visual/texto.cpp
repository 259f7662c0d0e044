// Faces of the two embedded fonts, quantised to quarter pixels and kept in a small process-wide
// cache of the sizes drawn lately, and the canvas's text operations. Measuring and drawing share
// one wrapping routine and one face per size, so a block measured at layout time is drawn with
// exactly the same lines. Every bad byte of a text is one U+FFFD (base/utf.hpp), measured and drawn
// as the font's placeholder glyph: a bad text still shows, never cut short at the fault.
#define STB_TRUETYPE_IMPLEMENTATION
#include "visual/texto.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <stb_truetype.h>

#include "base/utf.hpp"
#include "sistema/recursos.hpp"

namespace tocaviso::visual {

namespace {

struct Fontes {
  stbtt_fontinfo info[2]{};
  bool ok[2] = {false, false};
};

Fontes& fontes() {
  static Fontes f;
  return f;
}

// Beyond this a face's glyph bitmaps would be absurd; such a size gets no face instead of a huge
// allocation. Real text stays well under it at any display scale.
constexpr double kMaiorPx = 2048;

// The program draws a handful of sizes per display scale (the scenes' few font sizes at 1, 1.5 and
// 2), so this many faces hold every size in use; a size past them pushes out the one drawn least
// recently. A caller still holding an evicted face keeps it until it lets go.
constexpr size_t kMaximoFaces = 32;

struct CacheFaces {
  struct Guardada {
    std::shared_ptr<Face> face;
    uint64_t uso = 0;
  };
  std::mutex mutex;
  std::map<std::pair<int, long>, Guardada> faces;
  uint64_t relogio = 0;
};

CacheFaces& cacheFaces() {
  static CacheFaces c;
  return c;
}

// White space as Unicode defines it (tabs, no-break and the typographic spaces included).
bool espaco(uint32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

int unidadesPorEm(const stbtt_fontinfo* f) {
  const unsigned char* p = f->data + f->head + 18;
  return (p[0] << 8) | p[1];
}

}  // namespace

void carregarFontes() {
  static std::once_flag uma;
  std::call_once(uma, [] {
    Fontes& f = fontes();
    const Recurso recursos[2] = {Recurso::FonteMedia, Recurso::FonteNegrito};
    for (int i = 0; i < 2; ++i) {
      std::string_view d = dadosRecurso(recursos[i]);
      if (d.size() < 12) continue;
      auto p = reinterpret_cast<const unsigned char*>(d.data());
      int deslocamento = stbtt_GetFontOffsetForIndex(p, 0);
      f.ok[i] = deslocamento >= 0 && stbtt_InitFont(&f.info[i], p, deslocamento) != 0 &&
                unidadesPorEm(&f.info[i]) > 0;
    }
  });
}

std::shared_ptr<Face> face(bool forte, double px) {
  carregarFontes();
  if (!(px > 0) || px > kMaiorPx) return nullptr;
  long k = std::lround(4 * px);
  if (k <= 0) return nullptr;
  int peso = forte ? 1 : 0;
  if (!fontes().ok[peso]) return nullptr;
  CacheFaces& c = cacheFaces();
  std::lock_guard trava(c.mutex);
  const std::pair<int, long> chave{peso, k};
  auto it = c.faces.find(chave);
  if (it == c.faces.end()) {
    if (c.faces.size() >= kMaximoFaces) {
      c.faces.erase(std::min_element(c.faces.begin(), c.faces.end(),
                                     [](auto& a, auto& b) { return a.second.uso < b.second.uso; }));
    }
    it = c.faces
             .emplace(chave, CacheFaces::Guardada{std::make_shared<Face>(
                                 &fontes().info[peso], forte, static_cast<int>(k))})
             .first;
  }
  it->second.uso = ++c.relogio;
  return it->second.face;
}

void liberarCaches() {
  {
    CacheFaces& c = cacheFaces();
    std::lock_guard trava(c.mutex);
    c.faces.clear();
  }
  liberarLogo();
}

size_t facesGuardadas() {
  CacheFaces& c = cacheFaces();
  std::lock_guard trava(c.mutex);
  return c.faces.size();
}

namespace {

int escalarUnidades(const stbtt_fontinfo* f, int quartos, int unidades) {
  // An em of 16 × quartos in 1/64 pixel; halves round away from zero.
  int64_t upem = unidadesPorEm(f);
  int64_t v = static_cast<int64_t>(unidades) * 16 * quartos;
  return static_cast<int>(v >= 0 ? (v + upem / 2) / upem : -((-v + upem / 2) / upem));
}

int ascendenteDe(const stbtt_fontinfo* f, int quartos) {
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(f, &a, &d, &g);
  return escalarUnidades(f, quartos, a);
}

int descendenteDe(const stbtt_fontinfo* f, int quartos) {
  int a = 0, d = 0, g = 0;
  stbtt_GetFontVMetrics(f, &a, &d, &g);
  return escalarUnidades(f, quartos, -d);
}

}  // namespace

Face::Face(const stbtt_fontinfo* fonte, bool forte, int quartos)
    : forte(forte),
      quartos(quartos),
      ascendente(ascendenteDe(fonte, quartos)),
      descendente(descendenteDe(fonte, quartos)),
      fonte_(fonte),
      escala_(stbtt_ScaleForMappingEmToPixels(fonte, static_cast<float>(quartos / 4.0))) {}

int Face::escalar(int unidades) const { return escalarUnidades(fonte_, quartos, unidades); }

Face::Glifo Face::glifo(uint32_t ponto) {
  auto it = glifos_.find(ponto);
  if (it != glifos_.end()) return it->second;
  // Texts use a few hundred code points at most; arbitrary text could name a million.
  if (glifos_.size() >= kMaximoGlifos) glifos_.clear();
  Glifo g;
  g.indice = stbtt_FindGlyphIndex(fonte_, static_cast<int>(ponto));
  int avanco = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(fonte_, g.indice, &avanco, &lsb);
  g.avanco = escalar(avanco);
  glifos_.emplace(ponto, g);
  return g;
}

int Face::kern(int a, int b) {
  uint64_t chave =
      (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
  auto it = kerns_.find(chave);
  if (it != kerns_.end()) return it->second;
  // One entry per pair of neighbouring glyphs met: bounded like the other caches.
  if (kerns_.size() >= kMaximoKerns) kerns_.clear();
  int k = escalar(stbtt_GetGlyphKernAdvance(fonte_, a, b));
  kerns_.emplace(chave, k);
  return k;
}

const Face::Bitmap& Face::bitmap(int indice, int fx, int fy) {
  uint64_t chave = (static_cast<uint64_t>(static_cast<uint32_t>(indice)) << 12) |
                   (static_cast<uint64_t>(fx) << 6) | static_cast<uint64_t>(fy);
  auto it = bitmaps_.find(chave);
  if (it != bitmaps_.end()) return it->second;
  // Animated text sits at the same sub-pixel offsets frame after frame, so a bounded cache is
  // enough to rasterise each glyph once per scene; past the bound it simply starts over. The bytes
  // are bounded too: a glyph of a large face alone takes tens of kilobytes.
  if (bitmaps_.size() >= kMaximoBitmaps || bytesBitmaps_ >= kMaximoBytesBitmaps) {
    bitmaps_.clear();
    bytesBitmaps_ = 0;
  }
  Bitmap b;
  float sx = fx / 64.0f, sy = fy / 64.0f;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(fonte_, indice, escala_, escala_, sx, sy, &x0, &y0, &x1, &y1);
  if (x1 > x0 && y1 > y0) {
    b.x0 = x0;
    b.y0 = y0;
    b.w = x1 - x0;
    b.h = y1 - y0;
    b.cob.assign(static_cast<size_t>(b.w) * b.h, 0);
    stbtt_MakeGlyphBitmapSubpixel(fonte_, b.cob.data(), b.w, b.h, b.w, escala_, escala_, sx, sy,
                                  indice);
    bytesBitmaps_ += b.cob.size();
  }
  return bitmaps_.emplace(chave, std::move(b)).first->second;
}

int64_t Face::avanco(std::string_view s) {
  std::lock_guard trava(mutex_);
  int64_t total = 0;
  int anterior = -1;
  for (size_t i = 0; i < s.size();) {
    Glifo g = glifo(proximoPonto(s, i));
    if (anterior >= 0) total += kern(anterior, g.indice);
    total += g.avanco;
    anterior = g.indice;
  }
  return total;
}

void Face::desenhar(Tela& tela, std::string_view s, int64_t x64, int64_t y64, Cor cor) {
  if (!tela.img || cor.a == 0) return;
  const Imagem& im = *tela.img;
  std::lock_guard trava(mutex_);
  int anterior = -1;
  int64_t py = y64 >> 6;
  int fy = static_cast<int>(y64 & 63);
  if (py > im.y1 + quartos || py < im.y0 - quartos) return;
  for (size_t i = 0; i < s.size();) {
    Glifo g = glifo(proximoPonto(s, i));
    if (anterior >= 0) x64 += kern(anterior, g.indice);
    anterior = g.indice;
    int64_t px = x64 >> 6;
    int fx = static_cast<int>(x64 & 63);
    x64 += g.avanco;
    // A glyph reaches at most a few ems from its origin (quartos pixels is four ems): one wholly
    // off the image is not rasterised at all.
    if (px > im.x1 + quartos || px < im.x0 - quartos) continue;
    const Bitmap& b = bitmap(g.indice, fx, fy);
    int64_t gx = px + b.x0, gy = py + b.y0;
    int j0 = static_cast<int>(std::clamp<int64_t>(im.x0 - gx, 0, b.w));
    int j1 = static_cast<int>(std::clamp<int64_t>(im.x1 - gx, 0, b.w));
    int i0 = static_cast<int>(std::clamp<int64_t>(im.y0 - gy, 0, b.h));
    int i1 = static_cast<int>(std::clamp<int64_t>(im.y1 - gy, 0, b.h));
    for (int r = i0; r < i1; ++r) {
      const uint8_t* linha = b.cob.data() + static_cast<size_t>(r) * b.w;
      for (int c = j0; c < j1; ++c) {
        if (linha[c])
          tela.misturar(static_cast<int>(gx + c), static_cast<int>(gy + r), cor, linha[c] / 255.0);
      }
    }
  }
}

std::shared_ptr<Face> Tela::faceDe(bool forte, double px) const { return face(forte, px * e); }

double Tela::largura(std::string_view s, bool forte, double px) const {
  std::shared_ptr<Face> f = faceDe(forte, px);
  if (!f) return 0;
  return static_cast<double>(f->avanco(s)) / 64 / e;
}

std::vector<std::string> Tela::quebrar(std::string_view s, bool forte, double px,
                                       double maximo) const {
  std::vector<std::string> linhas;
  size_t inicio = 0;
  while (true) {
    size_t fim = s.find('\n', inicio);
    std::string_view paragrafo =
        s.substr(inicio, fim == std::string_view::npos ? s.npos : fim - inicio);
    const size_t primeira = linhas.size();
    std::string linha;
    for (size_t i = 0; i < paragrafo.size();) {
      size_t antes = i;
      if (espaco(proximoPonto(paragrafo, i))) continue;
      size_t comeco = antes;
      size_t depois = i;
      while (i < paragrafo.size()) {
        size_t k = i;
        if (espaco(proximoPonto(paragrafo, k))) break;
        i = depois = k;
      }
      std::string_view palavra = paragrafo.substr(comeco, depois - comeco);
      if (linha.empty()) {
        linha.assign(palavra);
        continue;
      }
      std::string candidata = linha + " ";
      candidata.append(palavra);
      if (largura(candidata, forte, px) > maximo) {
        linhas.push_back(std::move(linha));
        linha.assign(palavra);
      } else {
        linha = std::move(candidata);
      }
    }
    linhas.push_back(std::move(linha));
    // A lone last word ("avisar.") takes the word before it along, where both fit: the same lines,
    // the paragraph's end balanced.
    if (linhas.size() - primeira >= 2) {
      std::string& ultima = linhas.back();
      std::string& penultima = linhas[linhas.size() - 2];
      const size_t corte = penultima.rfind(' ');
      if (ultima.find(' ') == std::string::npos && corte != std::string::npos) {
        std::string nova = penultima.substr(corte + 1) + " " + ultima;
        if (largura(nova, forte, px) <= maximo) {
          ultima = std::move(nova);
          penultima.resize(corte);
        }
      }
    }
    if (fim == std::string_view::npos) break;
    inicio = fim + 1;
  }
  return linhas;
}

double Tela::texto(std::string_view s, bool forte, int alinhamento, Cor cor, double px, double x,
                   double y, double maximo, double entrelinha) {
  std::vector<std::string> linhas = quebrar(s, forte, px, maximo);
  double lh = entrelinha * px;
  if (registro) {
    for (size_t i = 0; i < linhas.size(); ++i) {
      if (linhas[i].empty()) continue;
      const double w = largura(linhas[i], forte, px);
      const double x0 = alinhamento == 1   ? x + (maximo - w) / 2
                        : alinhamento == 2 ? x + maximo - w
                                           : x;
      const double y0 = y + static_cast<double>(i) * lh + (lh - px) / 2;
      registro->push_back({linhas[i], px * e, x0 * e, y0 * e, (x0 + w) * e, (y0 + px) * e});
    }
  }
  std::shared_ptr<Face> f = faceDe(forte, px);
  if (f && img) {
    double a = f->ascendente / 64.0 / e, d = f->descendente / 64.0 / e;
    double g = (lh - (d + a)) / 2;
    for (size_t i = 0; i < linhas.size(); ++i) {
      const std::string& l = linhas[i];
      if (l.empty()) continue;
      double esquerda = x;
      if (alinhamento == 1) esquerda = x + (maximo - largura(l, forte, px)) / 2;
      if (alinhamento == 2) esquerda = x + maximo - largura(l, forte, px);
      double base = y + static_cast<double>(i) * lh + g + a;
      double dx = esquerda * e * 64, dy = base * e * 64;
      // Positions far outside any image cannot show anything and would not fit the fixed point.
      if (!(std::abs(dx) < 1e15) || !(std::abs(dy) < 1e15)) continue;
      f->desenhar(*this, l, static_cast<int64_t>(dx), static_cast<int64_t>(dy), cor);
    }
  }
  return static_cast<double>(linhas.size()) * lh;
}

}  // namespace tocaviso::visual
