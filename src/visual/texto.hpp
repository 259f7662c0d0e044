// The two embedded fonts as sized faces in a process-wide cache, and the logo image. The text
// operations themselves (largura, quebrar, texto, logo) are operations of the canvas, in
// pintura.hpp.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "visual/pintura.hpp"

struct stbtt_fontinfo;

namespace tocaviso::visual {

// A font choice as the layout passes it around: size in layout units and weight.
struct Fonte {
  double px = 0;
  bool forte = false;
};

// One font at one size (in quarter pixels), unhinted, placed by advance width and pair kerning.
// Lengths are in 1/64 pixel. A face keeps caches of glyph metrics and rendered glyphs behind its
// own lock, so a stray measurement from another thread cannot corrupt them.
struct Face {
  Face(const stbtt_fontinfo* fonte, bool forte, int quartos);
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;

  const bool forte;
  const int quartos;      // size in quarter pixels: the em is quartos / 4 pixels
  const int ascendente;   // 1/64 pixel above the baseline
  const int descendente;  // 1/64 pixel below the baseline (positive)

  // Sum of advances and kerning of the UTF-8 text, in 1/64 pixel.
  int64_t avanco(std::string_view s);
  // Blends the text in `cor` with its first glyph's origin at (x64, y64), in 1/64 device pixels.
  void desenhar(Tela& tela, std::string_view s, int64_t x64, int64_t y64, Cor cor);

 private:
  struct Glifo {
    int indice = 0;
    int avanco = 0;  // 1/64 pixel
  };
  struct Bitmap {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<uint8_t> cob;
  };
  Glifo glifo(uint32_t ponto);
  int kern(int a, int b);
  const Bitmap& bitmap(int indice, int fx, int fy);
  int escalar(int unidades) const;

  static constexpr size_t kMaximoGlifos = 4096;
  static constexpr size_t kMaximoKerns = 16384;
  static constexpr size_t kMaximoBitmaps = 4096;
  static constexpr size_t kMaximoBytesBitmaps = size_t{4} << 20;

  const stbtt_fontinfo* fonte_;
  float escala_;  // pixels per font unit
  std::mutex mutex_;
  std::unordered_map<uint32_t, Glifo> glifos_;
  std::unordered_map<uint64_t, int> kerns_;
  std::unordered_map<uint64_t, Bitmap> bitmaps_;
  size_t bytesBitmaps_ = 0;
};

// Parses both embedded fonts once per process; later and concurrent calls wait for the first.
void carregarFontes();

// The face of that weight at `px` pixels rounded to a quarter pixel, from the cache of the sizes
// drawn lately; null when the size is not a positive finite size the rasteriser can hold (or the
// font failed to parse).
std::shared_ptr<Face> face(bool forte, double px);
// How many faces the cache holds now (it holds a bounded number).
size_t facesGuardadas();

// The logo decoded into straight RGBA, decoded again after liberarCaches; null when the resource
// does not decode.
struct ImagemLogo {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;  // straight alpha, w × h × 4
};
std::shared_ptr<const ImagemLogo> imagemLogo();
// Drops the decoded logo (part of liberarCaches).
void liberarLogo();

// Lets go of what drawing keeps between frames (the faces with their glyphs, the decoded logo)
// once no scene is shown: a resident program that shows a scene now and then would otherwise
// keep it all for good. Whoever still holds a face or the logo keeps it until it lets go; the
// next drawing makes them again.
void liberarCaches();

}  // namespace tocaviso::visual
