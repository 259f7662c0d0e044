// Icons, badges and confetti from canvas primitives, and the brand gradient. Custom shapes (lens,
// power ring, shackle, sound waves) work in device pixels, so every layout length is multiplied by
// `e`.
#include "visual/icones.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "visual/paleta.hpp"

namespace tocaviso::visual {

namespace {

struct Parada {
  double pos;
  Cor cor;
};
// The stops must stay in rising order of pos, as corDaMarca takes the first one not below t.
// Positions up to 0.05 get the first colour unmixed.
constexpr std::array<Parada, 4> kParadasMarca = {{
    {0.05, hex(0xEAA800)},
    {0.30, hex(0xFF1D97)},
    {0.70, hex(0x8D1BFF)},
    {1.00, hex(0x00CCE8)},
}};

// Adding 0.5 makes the truncating conversion round: halfway from 0 to 255 is 127.5 and gives 128.
// Results outside a byte, from t beyond 0 to 1, are clamped first because converting them would be
// undefined; NaN fails the first test and gives 0.
uint8_t canal(double a, double b, double t) {
  double v = a + (b - a) * t + 0.5;
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<uint8_t>(v);  // the conversion truncates, as wanted
}

}  // namespace

Cor mistura(Cor a, Cor b, double t) {
  return {canal(a.r, b.r, t), canal(a.g, b.g, t), canal(a.b, b.b, t), canal(a.a, b.a, t)};
}

Cor corDaMarca(double t) {
  if (!(t > kParadasMarca[0].pos)) return kParadasMarca[0].cor;  // NaN too
  // t = 0.5 lies halfway between the stops at 0.30 and 0.70 and gives (198, 28, 203).
  for (size_t i = 1; i < kParadasMarca.size(); ++i) {
    if (t <= kParadasMarca[i].pos) {
      const Parada& a = kParadasMarca[i - 1];
      const Parada& b = kParadasMarca[i];
      return mistura(a.cor, b.cor, (t - a.pos) / (b.pos - a.pos));
    }
  }
  return kParadasMarca.back().cor;
}

TintaMarca Tela::degradeMarca(double x0, double y0, double x1, double y1, double tom) const {
  // The 1e-9 keeps the squared length above zero when both ends coincide. The memo sits behind a
  // shared pointer, so copies of that pointer lead to the same table.
  double dx = (x1 - x0) * e, dy = (y1 - y0) * e;
  TintaMarca p{
      x0 * e, y0 * e, dx, dy, dx * dx + dy * dy + 1e-9, tom, std::make_shared<TintaMarca::Memo>()};
  std::fill(std::begin(p.memo->t), std::end(p.memo->t), -1.0);  // no position has t = −1
  return p;
}

Cor TintaMarca::cor(double t) const {
  Cor c = corDaMarca(t);
  // The main button passes 0.1 on hover and -0.1 while pressed, a tenth of the way to white or
  // black.
  if (tom > 0) return mistura(c, hex(0xFFFFFF), tom);
  if (tom < 0) return mistura(c, hex(0x000000), -tom);
  return c;
}

// tipo carries the numbers of the Tipo enumeration. montar does not call this for a success scene,
// which has its own badge. Values without a case get the monitor, and only 0 adds the green disc
// with the arrow.
void seloIcone(Tela& t, int tipo, double cx, double cy) {
  switch (tipo) {
    case 2:
      t.poli(kAmbar, {{cx - 15, cy - 14},
                      {cx, cy - 19},
                      {cx + 15, cy - 14},
                      {cx + 15, cy - 1},
                      {cx + 8, cy + 11},
                      {cx, cy + 17},
                      {cx - 8, cy + 11},
                      {cx - 15, cy - 1}});
      t.linhas(kBranco, {{cx, cy - 9}, {cx, cy + 2}}, 3.4);
      t.bola(kBranco, cx, cy + 8.5, 2.1);
      return;
    case 3:
      t.bola(kRoxo, cx, cy, 17);
      t.bola(kBranco, cx, cy - 7, 2.3);
      t.linhas(kBranco, {{cx, cy - 1}, {cx, cy + 8}}, 3.4);
      return;
    case 4:
    case 5:
      telefone(t, kRoxo, kCiano, cx, cy, 1.55);
      return;
    default:
      break;
  }
  t.ret(kRoxo, cx - 17, cy - 15, 34, 23, 4);
  t.ret(kBranco, cx - 14, cy - 12, 28, 17, 2);
  t.ret(kRoxo, cx - 3, cy + 8, 6, 5, 0);
  t.ret(kRoxo, cx - 9, cy + 12, 18, 3.2, 1.6);
  t.linhas(kRoxo, {{cx - 8, cy - 7}, {cx + 4, cy - 7}}, 2.4, 1);
  t.linhas(kRoxo, {{cx - 8, cy - 2}, {cx + 8, cy - 2}}, 2.4, 0.5);
  if (tipo == 0) {
    t.bola(kBranco, cx + 14, cy + 9, 9.5);
    t.bola(kVerde, cx + 14, cy + 9, 8);
    t.linhas(kBranco, {{cx + 14, cy + 4.5}, {cx + 14, cy + 12.5}}, 2.2);
    t.linhas(kBranco, {{cx + 10.5, cy + 9.5}, {cx + 14, cy + 13}, {cx + 17.5, cy + 9.5}}, 2.2);
  }
}

// fundo is the colour behind the icon: shield and printer paint details in it so that they look
// cut out. A name without a branch, "check" included, ends at the check mark.
void itemIcone(Tela& t, std::string_view nome, Cor cor, double cx, double cy, Cor fundo) {
  const double e = t.e;
  if (nome == "mao") {
    t.ret(cor, cx - 10, cy + 2, 20, 7, 2, 0.35);
    t.bola(cor, cx + 5, cy + 5.5, 2.4);
    t.linhas(cor, {{cx + 5, cy - 1}, {cx + 5, cy - 8}}, 1.8);
    t.linhas(cor, {{cx + 1.5, cy - 4.5}, {cx + 5, cy - 1}, {cx + 8.5, cy - 4.5}}, 1.8);
  } else if (nome == "olho") {
    // Two circles of radius 11 with centres 12 apart meet in a lens 10 high and about 18.4 wide;
    // only its outline is filled.
    Circulo a = circulo(cx * e, (cy + 6) * e, 11 * e), b = circulo(cx * e, (cy - 6) * e, 11 * e);
    auto lente = [a, b](double x, double y) { return std::max(a(x, y), b(x, y)); };
    t.preencher(contorno(lente, 1.8 * e), tintaLisa(cor), cx - 10, cy - 6, cx + 10, cy + 6);
    t.bola(cor, cx, cy, 3);
  } else if (nome == "aviso") {
    t.linhas(cor, {{cx, cy - 6}, {cx, cy + 1.5}}, 2.4);
    t.bola(cor, cx, cy + 6, 1.6);
  } else if (nome == "barra") {
    t.ret(kVermelho, cx - 9, cy - 6, 18, 7, 3.5);
    t.bola(kBranco, cx - 5, cy - 2.5, 1.6);
    t.ret(cor, cx - 9, cy + 3.5, 18, 1.8, 0.9, 0.35);
    t.ret(cor, cx - 9, cy + 7, 12, 1.8, 0.9, 0.35);
  } else if (nome == "ligar") {
    auto anel = contorno(circulo(cx * e, (cy + 1) * e, 7 * e), 2 * e);
    double corte = (cy - 1) * e, meio = cx * e, abertura = 4 * e;
    // The gap at the top is a hard cut: the stem passes through it.
    auto forma = [=](double x, double y) {
      double d = anel(x, y);
      // Raising the distance to at least 1 puts these pixels outside the shape, whatever the ring
      // says.
      if (y < corte && std::abs(x - meio) < abertura) d = std::max(d, 1.0);
      return d;
    };
    t.preencher(forma, tintaLisa(cor), cx - 9, cy - 9, cx + 9, cy + 9);
    t.linhas(cor, {{cx, cy - 8}, {cx, cy - 1}}, 2);
  } else if (nome == "escudo") {
    t.poli(cor, {{cx - 8, cy - 7},
                 {cx, cy - 10},
                 {cx + 8, cy - 7},
                 {cx + 8, cy},
                 {cx + 4, cy + 6},
                 {cx, cy + 9},
                 {cx - 4, cy + 6},
                 {cx - 8, cy}});
    t.linhas(fundo, {{cx - 3.5, cy - 0.5}, {cx - 0.5, cy + 2.5}, {cx + 4, cy - 3}}, 1.8);
  } else if (nome == "cadeado") {
    // The padlock's body ends 4.5 below its anchor and the shackle rises more than 7 above it, so
    // lowering the anchor brings the icon nearer the middle.
    cadeado(t, cor, cx, cy + 3);
  } else if (nome == "telefone") {
    telefone(t, cor, cor, cx, cy, 0.62);
  } else if (nome == "impressora") {
    t.ret(cor, cx - 5.5, cy - 9, 11, 6, 1);
    t.ret(fundo, cx - 4, cy - 7.5, 8, 4, 0.5);
    t.ret(cor, cx - 9.5, cy - 4, 19, 9, 2.5);
    t.ret(fundo, cx - 5.5, cy + 2, 11, 7.5, 1);
    t.preencher(contorno(retArredondado(cx * e, (cy + 5.5) * e, 5 * e, 3.6 * e, 0.6 * e), 1.5 * e),
                tintaLisa(cor), cx - 6, cy + 1, cx + 6, cy + 10);
  } else {
    t.linhas(cor, {{cx - 6, cy}, {cx - 1.5, cy + 4.5}, {cx + 6.5, cy - 4.5}}, 2.4);
  }
}

void cadeado(Tela& t, Cor cor, double cx, double cy) {
  const double e = t.e;
  auto banda = contorno(circulo(cx * e, (cy - 4) * e, 3.4 * e), 1.6 * e);
  // The ring is cut at cy - 3 and the body starts at cy - 3.5, so the overlap hides the shackle's
  // cut ends.
  double base = (cy - 3) * e;
  auto alca = [=](double x, double y) { return std::max(banda(x, y), y - base); };
  t.preencher(alca, tintaLisa(cor), cx - 5, cy - 9, cx + 5, cy);
  t.ret(cor, cx - 5, cy - 3.5, 10, 8, 2);
}

// The handset is one bent stroke with a short, thicker stroke at each end. The badge uses it at s
// = 1.55 and the list icon at 0.62. Only the waves are multiplied by e as well, since the canvas
// primitives take logical units.
void telefone(Tela& t, Cor cor, Cor corOndas, double cx, double cy, double s) {
  t.linhas(cor,
           {{cx - 8 * s, cy - 7.5 * s},
            {cx - 7.6 * s, cy - s},
            {cx - 4.5 * s, cy + 4 * s},
            {cx + 0.5 * s, cy + 7.4 * s},
            {cx + 7.5 * s, cy + 8 * s}},
           4.6 * s);
  t.linhas(cor, {{cx - 8.2 * s, cy - 8.6 * s}, {cx - 7.2 * s, cy - 5.2 * s}}, 6.6 * s);
  t.linhas(cor, {{cx + 5 * s, cy + 8.4 * s}, {cx + 8.6 * s, cy + 8.2 * s}}, 6.6 * s);
  const double e = t.e;
  double ax = cx + 0.5 * s, ay = cy - 0.5 * s;
  for (double r : {5.2, 9.6}) {
    auto banda = contorno(circulo(ax * e, ay * e, r * s * e), 2.1 * s * e);
    double xMin = (ax + 1.6 * s) * e, yMax = (ay - 1.6 * s) * e;
    // Only the upper-right quarter: each wave is the band cut by two half-planes, edges
    // anti-aliased.
    auto onda = [=](double x, double y) { return std::max({banda(x, y), xMin - x, y - yMax}); };
    t.preencher(onda, tintaLisa(corOndas), ax, ay - r * s - 2 * s, ax + r * s + 2 * s, ay);
  }
}

// Keeps no state: a piece's place, speed and turn come from its index and tempo, so the same tempo
// gives the same picture. evitar holds corners (x0, y0, x1, y1), not sizes.
void confete(Tela& t, double tempo, double x, double y, double w, double h,
             const std::vector<std::array<double, 4>>& evitar) {
  static constexpr std::array<Cor, 5> kCores = {hex(0xFFFFFF), hex(0xFDE68A), hex(0xBFDBFE),
                                                hex(0xFBCFE8), hex(0xBBF7D0)};
  auto frac = [](double v) { return v - std::floor(v); };
  for (int i = 0; i < 26; ++i) {
    double r1 = frac(std::sin(12.9898 * i) * 43758.5453);
    double r2 = frac(std::sin(78.233 * i) * 12543.1234);
    double r3 = frac(std::sin(39.425 * i) * 9631.77);
    // Pieces fall at 22 to 52 units per second and wrap after h + 20. With h = 112, py goes from y
    // - 10 to y + 122, but the test below shows a piece only from y + 6 to y + 108, so the jump
    // back to the top goes unseen.
    double q = std::fmod((22 + 30 * r2) * tempo + r3 * h * 1.4, h + 20);
    double py = y - 10 + q;
    if (!(py >= y + 6 && py <= y + h - 4)) continue;
    double px = x + 12 + (w - 24) * r1 + 8 * std::sin(2 * tempo + i);
    // A piece reaches 5.5 units from its centre.
    bool encobre = false;
    for (const auto& [x0, y0, x1, y1] : evitar)
      encobre = encobre || (px > x0 - 6 && px < x1 + 6 && py > y0 - 6 && py < y1 + 6);
    if (encobre) continue;
    double a = i + (1.5 + 3 * r3) * tempo;
    double c = std::cos(a), n = std::sin(a);
    double pw = 7 + 3 * r1, ph = 3 + 3 * r2;
    // Turns an offset from the piece's centre by the angle a, which grows by 1.5 to 4.5 radians
    // per second.
    auto canto = [&](double u, double v) { return Ponto{px + u * c + v * -n, py + u * n + v * c}; };
    t.poli(kCores[i % 5],
           {canto(-ph / 2, -pw / 2), canto(ph / 2, -pw / 2), canto(ph / 2, pw / 2),
            canto(-ph / 2, pw / 2)},
           0.9);
  }
}

}  // namespace tocaviso::visual
