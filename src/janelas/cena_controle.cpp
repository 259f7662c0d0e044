// The scene window's state machine, and the readings of its messages.
#include "janelas/cena_controle.hpp"

#include <algorithm>

#include "base/utf.hpp"

namespace tocaviso {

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

ControleCena::ControleCena(const cenas::Desenho& desenho, cenas::MapaTexto valores,
                           std::function<void()> aoEscolher,
                           std::function<void(const std::string&)> aoDobrar)
    : d_(desenho), aoEscolher_(std::move(aoEscolher)), aoDobrar_(std::move(aoDobrar)) {
  estado_.valores = std::move(valores);
  focar(primeiroCampo());
  if (estado_.foco.empty() && !d_.cena().linhas.empty() && !d_.cena().linhaInicial.empty())
    focar(cenas::areaDaLinha(d_.cena().linhaInicial));
}

std::string ControleCena::primeiroCampo() const {
  // The first empty field, or the first field when all hold text.
  std::string primeiro;
  for (const cenas::Campo& c : d_.cena().campos) {
    if (primeiro.empty() || (!cenas::valorDe(estado_.valores, primeiro).empty() &&
                             cenas::valorDe(estado_.valores, c.id).empty()))
      primeiro = c.id;
  }
  return primeiro;
}

bool ControleCena::ehArea(const std::string& id) const {
  return std::any_of(d_.areas().begin(), d_.areas().end(),
                     [&id](const cenas::Area& a) { return a.id == id; });
}

void ControleCena::aposRedispor() {
  if (!ehArea(estado_.pressionado)) estado_.pressionado.clear();
  estado_.apontado = rastreando_ ? d_.areaEm(mouseX_, mouseY_) : std::string();
  const bool campo = std::any_of(d_.cena().campos.begin(), d_.cena().campos.end(),
                                 [this](const cenas::Campo& c) { return c.id == estado_.foco; });
  if (!estado_.foco.empty() && !campo && !ehArea(estado_.foco)) {
    focar(primeiroCampo());
  } else if (campo) {
    moverCursor(estado_.cursor);  // the caret stays within the value
  }
}

void ControleCena::focar(const std::string& campo) {
  estado_.foco = campo;
  estado_.cursor = cenas::valorDe(estado_.valores, campo).size();
  estado_.selecao = false;
}

void ControleCena::moverCursor(size_t para) {
  estado_.cursor = std::min(para, cenas::valorDe(estado_.valores, estado_.foco).size());
  estado_.selecao = false;
}

void ControleCena::moverMouse(int x, int y) {
  mouseX_ = x;
  mouseY_ = y;
  estado_.apontado = d_.areaEm(x, y);
}

void ControleCena::sairMouse() {
  estado_.apontado.clear();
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
  if (const std::string campo = cenas::campoDe(estado_.pressionado); !campo.empty()) {
    if (campo != estado_.foco) focar(campo);
    moverCursor(d_.cursorEm(campo, cenas::valorDe(estado_.valores, campo), x));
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
      const std::string& v = cenas::valorDe(estado_.valores, estado_.foco);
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
      moverCursor(cenas::valorDe(estado_.valores, estado_.foco).size());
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
      // A list row, a button or a link with the keyboard's focus is what Enter chooses.
      escolher(!cenas::linhaDe(estado_.foco).empty() || focoNumaResposta() ? estado_.foco
                                                                           : d_.principal());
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
      if (d_.cena().ajuda) escolher(cenas::kIdAjuda);
      break;
    case Tecla::Outra:
      break;
  }
}

void ControleCena::caractere(uint16_t unidade, const std::function<std::string()>& colar) {
  if (focoNaDica() || focoNumaResposta()) {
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
  bool excedeu = false;
  const bool mudou =
      d_.cena().inserir(estado_.valores, estado_.foco, limpo, estado_.cursor, &excedeu);
  estado_.erros.erase(estado_.foco);
  // A typed character the field does not take says why, instead of vanishing; so does text that
  // does not fit a field that refuses it whole. Otherwise a full field and a paste say nothing.
  const cenas::Campo* campo = nullptr;
  for (const cenas::Campo& c : d_.cena().campos)
    if (c.id == estado_.foco) campo = &c;
  if (excedeu && campo) {
    estado_.avisos[estado_.foco] = campo->excesso;
    avisoDesde_ = agora_;
  } else if (!mudou && !colado && !cheio && !limpo.empty() && campo && !campo->recusa.empty()) {
    estado_.avisos[estado_.foco] = campo->recusa;
    avisoDesde_ = agora_;
  } else if (mudou) {
    estado_.avisos.erase(estado_.foco);
  }
}

void ControleCena::fechar() { escolher(d_.cena().respostaDeCancelar()); }

void ControleCena::escolher(const std::string& id) {
  if (!resultado_.empty()) return;
  if (const std::string campo = cenas::campoDe(id); !campo.empty()) {
    if (campo != estado_.foco) focar(campo);
    return;
  }
  if (const std::string campo = cenas::dicaDe(id); !campo.empty()) {
    if (aoDobrar_) aoDobrar_(campo);
    return;
  }
  if (id == d_.principal() && d_.cena().validar) {
    cenas::MapaTexto erros = d_.cena().validar(estado_.valores);
    if (!erros.empty()) {
      estado_.erros = std::move(erros);
      for (const cenas::Campo& c : d_.cena().campos) {
        if (!cenas::valorDe(estado_.erros, c.id).empty()) {
          focar(c.id);
          break;
        }
      }
      return;
    }
  }
  resultado_ = id.empty() ? cenas::kIdFechar : id;
  if (aoEscolher_) aoEscolher_();
}

Acerto ControleCena::acerto(int x, int y) const {
  if (!d_.areaEm(x, y).empty()) return Acerto::Cliente;
  if (d_.noCartao(x, y)) return Acerto::Legenda;
  return Acerto::Nada;
}

std::optional<Cursor> ControleCena::cursor() const {
  if (estado_.apontado.empty()) return std::nullopt;
  return cenas::campoDe(estado_.apontado).empty() ? Cursor::Mao : Cursor::Texto;
}

const cenas::Estado& ControleCena::estado(double t) {
  constexpr double kAviso = 2.5;  // seconds a refused character's hint stays
  estado_.t = agora_ = t;
  if (!estado_.avisos.empty() && t - avisoDesde_ > kAviso) estado_.avisos.clear();
  return estado_;
}

bool ControleCena::focoNumaResposta() const {
  if (estado_.foco.empty() || focoNaDica()) return false;
  for (const cenas::Campo& c : d_.cena().campos)
    if (c.id == estado_.foco) return false;
  const std::vector<std::string> paradas = d_.paradas();
  return std::find(paradas.begin(), paradas.end(), estado_.foco) != paradas.end();
}

bool ControleCena::aoDestruir() { return std::exchange(emLaco_, false); }

}  // namespace tocaviso
