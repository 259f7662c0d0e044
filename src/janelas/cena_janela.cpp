// The scene window's state machine and the pure sums of its window: size, place, fade, frame copy.
#include "janelas/cena_janela.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/utf.hpp"
#include "janelas/bandeja.hpp"

namespace tocaviso {

Retangulo areaUtil(const std::optional<Retangulo>& lida, int larguraTela, int alturaTela) {
  if (lida && lida->topo < lida->base) return *lida;
  return {0, 0, larguraTela, alturaTela};
}

namespace {

// The compact layout at the largest scale where it fits under `limite` pixels with its body text
// at least kCorpoMinimoPx high at 96 DPI (as many more as `escala`, the screen's, asks: on a
// denser screen the same text needs more pixels to be read). Smaller means bigger body text in
// layout units, so a taller card: from the screen's scale down, each try takes the scale that would
// fit the last one's height, until one fits. The height only grows as the scale falls, so this
// ends; a few tries settle it.
visual::Desenho compactoQueCabe(const visual::Cena& cena, double escala, double limite,
                                visual::Disposicao disp) {
  double e = escala;
  for (int tentativa = 0; tentativa < 8; ++tentativa) {
    disp.piso = kCorpoMinimoPx * escala / e;
    visual::Desenho d(cena, e, disp);
    const int h = d.tamanho().second;
    if (!(h > limite) || h <= 0) return d;
    e *= limite / h;
    // A scale below 0.5 is laid out as 1, which is what a scene too tall for any scale gets.
    if (e < 0.5) {
      disp.piso = kCorpoMinimoPx * escala;
      return visual::Desenho(cena, 1, disp);
    }
  }
  // Still a pixel or so over: the last layout at the scale that fits its height, its text a hair
  // under the floor.
  return visual::Desenho(cena, e, disp);
}

}  // namespace

visual::Desenho desenhoQueCabe(const visual::Cena& cena, double escala, int alturaUtil,
                               const std::vector<std::string>& dicasAbertas) {
  visual::Desenho d(cena, escala);
  const double limite = alturaUtil * kFracaoAlturaUtil;
  const int h = d.tamanho().second;
  if (!(h > limite) || h <= 0) return d;
  visual::Disposicao disp;
  disp.compacta = true;
  disp.dicasAbertas = dicasAbertas;
  visual::Desenho compacto = compactoQueCabe(cena, d.escala(), limite, disp);
  // Below this scale the floor would lift every body text past the fields' own text, and the card
  // would lose its order of sizes: the lean layout gives up the text under the title and the steps
  // instead.
  constexpr double kEscalaEnxuta = kCorpoMinimoPx / 15.5;
  if (compacto.escala() >= kEscalaEnxuta * d.escala()) return compacto;
  disp.enxuta = true;
  return compactoQueCabe(cena, d.escala(), limite, disp);
}

double escalaDoMonitor(std::optional<int> dpiDoMonitor, int dpiDoSistema) {
  return escalaDoDpi(dpiDoMonitor && *dpiDoMonitor > 0 ? *dpiDoMonitor : dpiDoSistema);
}

std::pair<int, int> centrar(const Retangulo& area, int w, int h) {
  return {area.esquerda + (area.largura() - w) / 2, area.topo + (area.altura() - h) / 2};
}

std::pair<int, int> lugarRenovado(const Retangulo& janela, int w, int h, const Retangulo& area) {
  // Each side on its own: the far edge may reach as far as the area's or the window's own did.
  // and the near edge never goes past where the area's or the window's own was.
  auto eixo = [](int inicio, int fim, int tamanho, int areaInicio, int areaFim) {
    const int limite = std::max(areaFim, fim);
    const int novo = inicio + tamanho > limite ? limite - tamanho : inicio;
    return std::max(novo, std::min(areaInicio, inicio));
  };
  return {eixo(janela.esquerda, janela.direita, w, area.esquerda, area.direita),
          eixo(janela.topo, janela.base, h, area.topo, area.base)};
}

double escalaDoDpi(int dpi) { return dpi > 0 ? dpi / 96.0 : 1.0; }

uint8_t opacidadeEntrada(double t) {
  constexpr double kEntrada = 0.22;  // about six ticks of the 40 ms timer
  if (!(t < kEntrada)) return 255;
  if (!(t > 0)) return 0;
  return static_cast<uint8_t>(255 * t / kEntrada);
}

std::pair<int, int> coordenadas(intptr_t lParam) {
  const auto baixo = static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF));
  const auto alto = static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFF));
  return {baixo, alto};
}

std::string primeiraLinha(const char16_t* texto, size_t disponiveis) {
  constexpr size_t kMaximo = 512;
  if (!texto) return {};
  size_t n = 0;
  const size_t limite = std::min(disponiveis, kMaximo);
  while (n < limite && texto[n] != 0 && texto[n] != u'\n' && texto[n] != u'\r') ++n;
  return deUtf16(std::u16string_view(texto, n));
}

std::string caractereDe(uint16_t unidade) {
  return deUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(&unidade), 1));
}

namespace {

// GCC vectorises loops only from -O3 on; the swap below is five times faster vectorised (0.2 ms
// instead of 1 ms for a whole ×1.5 configuration scene), within the 40 ms tick's budget that
// matters.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("tree-vectorize")))
#endif
void trocarVermelhoEAzul(const uint8_t* s, uint8_t* d, int n) {
  // A pixel at a time as one 32-bit word (R, G, B, A in memory order), so the loop vectorises.
  for (int x = 0; x < n; ++x) {
    uint32_t v;
    std::memcpy(&v, s + 4 * x, 4);
    v = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    std::memcpy(d + 4 * x, &v, 4);
  }
}

}  // namespace

void copiarQuadro(const visual::Imagem& quadro, uint8_t* dib, int w, int h) {
  copiarQuadro(quadro, dib, w, h,
               {visual::RetanguloDispositivo{quadro.x0, quadro.y0, quadro.x1, quadro.y1}});
}

void copiarQuadro(const visual::Imagem& quadro, uint8_t* dib, int w, int h,
                  const std::vector<visual::RetanguloDispositivo>& partes) {
  if (!dib || w <= 0 || h <= 0) return;
  // Frame pixel (x, y) goes to DIB pixel (x - x0, y - y0); only what both hold is copied.
  const int x1 = std::min(quadro.x1, quadro.x0 + w), y1 = std::min(quadro.y1, quadro.y0 + h);
  for (const visual::RetanguloDispositivo& r : partes) {
    const int a = std::max(r.x0, quadro.x0), b = std::min(r.x1, x1);
    if (a >= b) continue;
    for (int y = std::max(r.y0, quadro.y0); y < std::min(r.y1, y1); ++y)
      trocarVermelhoEAzul(quadro.em(a, y),
                          dib + (static_cast<size_t>(y - quadro.y0) * w + (a - quadro.x0)) * 4,
                          b - a);
  }
}

ControleCena::ControleCena(const visual::Desenho& desenho, visual::MapaTexto valores,
                           std::function<void()> aoEscolher,
                           std::function<void(const std::string&)> aoDobrar)
    : d_(desenho), aoEscolher_(std::move(aoEscolher)), aoDobrar_(std::move(aoDobrar)) {
  estado_.valores = std::move(valores);
  focar(primeiroCampo());
  if (estado_.foco.empty() && !d_.cena().linhas.empty() && !d_.cena().linhaInicial.empty())
    focar(visual::areaDaLinha(d_.cena().linhaInicial));
}

std::string ControleCena::primeiroCampo() const {
  // The first empty field, or the first field when all hold text.
  std::string primeiro;
  for (const visual::Campo& c : d_.cena().campos) {
    if (primeiro.empty() || (!visual::valorDe(estado_.valores, primeiro).empty() &&
                             visual::valorDe(estado_.valores, c.id).empty()))
      primeiro = c.id;
  }
  return primeiro;
}

bool ControleCena::ehArea(const std::string& id) const {
  return std::any_of(d_.areas().begin(), d_.areas().end(),
                     [&id](const visual::Area& a) { return a.id == id; });
}

void ControleCena::renovar() {
  if (!ehArea(estado_.pressionado)) estado_.pressionado.clear();
  estado_.hover = rastreando_ ? d_.areaEm(mouseX_, mouseY_) : std::string();
  const bool campo = std::any_of(d_.cena().campos.begin(), d_.cena().campos.end(),
                                 [this](const visual::Campo& c) { return c.id == estado_.foco; });
  if (!estado_.foco.empty() && !campo && !ehArea(estado_.foco)) {
    focar(primeiroCampo());
  } else if (campo) {
    moverCursor(estado_.cursor);  // the caret stays within the value
  }
}

void ControleCena::focar(const std::string& campo) {
  estado_.foco = campo;
  estado_.cursor = visual::valorDe(estado_.valores, campo).size();
  estado_.selecao = false;
}

void ControleCena::moverCursor(size_t para) {
  estado_.cursor = std::min(para, visual::valorDe(estado_.valores, estado_.foco).size());
  estado_.selecao = false;
}

void ControleCena::moverMouse(int x, int y) {
  mouseX_ = x;
  mouseY_ = y;
  estado_.hover = d_.areaEm(x, y);
}

void ControleCena::sairMouse() {
  estado_.hover.clear();
  rastreando_ = false;
}

bool ControleCena::pedirRastreio() {
  if (rastreando_) return false;
  rastreando_ = true;
  return true;
}

void ControleCena::apertar(int x, int y) {
  estado_.pressionado = d_.areaEm(x, y);
  // A press in a field puts the caret there, as in any text box.
  if (const std::string campo = visual::campoDe(estado_.pressionado); !campo.empty()) {
    if (campo != estado_.foco) focar(campo);
    moverCursor(d_.cursorEm(campo, visual::valorDe(estado_.valores, campo), x));
  }
}

void ControleCena::soltar(int x, int y) {
  const std::string id = d_.areaEm(x, y);
  const std::string apertado = std::exchange(estado_.pressionado, std::string());
  if (!id.empty() && id == apertado) escolher(id);
}

namespace {

// The stop after (passo 1) or before (passo -1) `atual`, wrapping; the first or the last when
// `atual` is none of them; empty without stops.
std::string vizinha(const std::vector<std::string>& paradas, const std::string& atual, int passo) {
  if (paradas.empty()) return {};
  const auto n = static_cast<std::ptrdiff_t>(paradas.size());
  const auto it = std::find(paradas.begin(), paradas.end(), atual);
  if (it == paradas.end()) return passo > 0 ? paradas.front() : paradas.back();
  return paradas[static_cast<size_t>(((it - paradas.begin()) + passo + n) % n)];
}

}  // namespace

void ControleCena::tecla(Tecla t) {
  if (focoNaDica() && t != Tecla::Tab && t != Tecla::TabAnterior && t != Tecla::Escape &&
      t != Tecla::F1) {
    // On a hint box's title, Enter opens or folds it, as on a focused button; the editing keys
    // have no text to act on.
    if (t == Tecla::Enter) escolher(estado_.foco);
    return;
  }
  switch (t) {
    case Tecla::Tab:
      focar(vizinha(d_.paradas(), estado_.foco, 1));
      break;
    case Tecla::TabAnterior:
      focar(vizinha(d_.paradas(), estado_.foco, -1));
      break;
    case Tecla::Esquerda:
    case Tecla::Direita: {
      const std::string& v = visual::valorDe(estado_.valores, estado_.foco);
      size_t c = std::min(estado_.cursor, v.size());
      if (t == Tecla::Esquerda && c > 0)
        c -= tamanhoUltimo(std::string_view(v).substr(0, c));
      else if (t == Tecla::Direita && c < v.size())
        c += tamanhoPrimeiro(std::string_view(v).substr(c));
      moverCursor(c);
      break;
    }
    case Tecla::Inicio:
      moverCursor(0);
      break;
    case Tecla::Fim:
      moverCursor(visual::valorDe(estado_.valores, estado_.foco).size());
      break;
    case Tecla::Apagar:
      if (estado_.foco.empty()) break;
      if (estado_.selecao) {
        estado_.valores[estado_.foco].clear();
        moverCursor(0);
      } else {
        d_.cena().apagarDepois(estado_.valores, estado_.foco, estado_.cursor);
      }
      estado_.erros.erase(estado_.foco);
      break;
    case Tecla::Enter:
      // A list row with the keyboard's focus is what Enter chooses.
      escolher(visual::linhaDe(estado_.foco).empty() ? d_.principal() : estado_.foco);
      break;
    case Tecla::Cima:
    case Tecla::Baixo:
      if (!d_.cena().linhas.empty())
        estado_.foco = d_.cena().linhaVizinha(estado_.foco, t == Tecla::Cima ? -1 : 1);
      break;
    case Tecla::Escape:
      escolher(d_.cena().respostaDeCancelar());
      break;
    case Tecla::F1:
      if (d_.cena().ajuda) escolher(visual::kIdAjuda);
      break;
    case Tecla::Outra:
      break;
  }
}

void ControleCena::caractere(uint16_t unidade, const std::function<std::string()>& colar) {
  if (focoNaDica()) {
    if (unidade == 0x20) escolher(estado_.foco);  // Space presses it, as a focused button
    return;
  }
  if (unidade == 0x08) {
    if (estado_.foco.empty()) return;
    if (estado_.selecao) {
      estado_.valores[estado_.foco].clear();
      moverCursor(0);
    } else {
      d_.cena().apagarAntes(estado_.valores, estado_.foco, estado_.cursor);
    }
    estado_.erros.erase(estado_.foco);
  } else if (unidade == 0x01) {
    if (!estado_.foco.empty()) estado_.selecao = true;
  } else if (unidade == 0x16) {
    digitar(colar ? colar() : std::string(), true);
  } else if (unidade >= 0x20 && unidade != 0x7F) {
    digitar(caractereDe(unidade), false);
  }
}

void ControleCena::digitar(std::string_view texto, bool colado) {
  if (estado_.foco.empty()) return;
  // Pasted text may carry tabs and other control characters; no field wants them.
  std::string limpo;
  limpo.reserve(texto.size());
  for (char c : texto) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u != 0x7F) limpo += c;
  }
  if (estado_.selecao) {
    estado_.valores[estado_.foco].clear();
    moverCursor(0);
  }
  const bool cheio = d_.cena().cheio(estado_.valores, estado_.foco);
  const bool mudou = d_.cena().inserir(estado_.valores, estado_.foco, limpo, estado_.cursor);
  estado_.erros.erase(estado_.foco);
  // A typed character the field does not take says why, instead of vanishing; a full field and
  // a paste say nothing.
  const visual::Campo* campo = nullptr;
  for (const visual::Campo& c : d_.cena().campos)
    if (c.id == estado_.foco) campo = &c;
  if (!mudou && !colado && !cheio && !limpo.empty() && campo && !campo->recusa.empty()) {
    estado_.avisos[estado_.foco] = campo->recusa;
    avisoDesde_ = agora_;
  } else if (mudou) {
    estado_.avisos.erase(estado_.foco);
  }
}

void ControleCena::fechar() { escolher(d_.cena().respostaDeCancelar()); }

void ControleCena::escolher(const std::string& id) {
  if (!resultado_.empty()) return;
  if (const std::string campo = visual::campoDe(id); !campo.empty()) {
    if (campo != estado_.foco) focar(campo);
    return;
  }
  if (const std::string campo = visual::dicaDe(id); !campo.empty()) {
    if (aoDobrar_) aoDobrar_(campo);
    return;
  }
  if (id == d_.principal() && d_.cena().validar) {
    visual::MapaTexto erros = d_.cena().validar(estado_.valores);
    if (!erros.empty()) {
      estado_.erros = std::move(erros);
      for (const visual::Campo& c : d_.cena().campos) {
        if (!visual::valorDe(estado_.erros, c.id).empty()) {
          focar(c.id);
          break;
        }
      }
      return;
    }
  }
  resultado_ = id.empty() ? visual::kIdFechar : id;
  if (aoEscolher_) aoEscolher_();
}

Acerto ControleCena::acerto(int x, int y) const {
  if (!d_.areaEm(x, y).empty()) return Acerto::Cliente;
  if (d_.noCartao(x, y)) return Acerto::Legenda;
  return Acerto::Nada;
}

std::optional<Cursor> ControleCena::cursor() const {
  if (estado_.hover.empty()) return std::nullopt;
  return visual::campoDe(estado_.hover).empty() ? Cursor::Mao : Cursor::Texto;
}

const visual::Estado& ControleCena::estado(double t) {
  constexpr double kAviso = 2.5;  // seconds a refused character's hint stays
  estado_.t = agora_ = t;
  if (!estado_.avisos.empty() && t - avisoDesde_ > kAviso) estado_.avisos.clear();
  return estado_;
}

bool ControleCena::aoDestruir() { return std::exchange(emLaco_, false); }

}  // namespace tocaviso
