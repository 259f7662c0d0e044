// The stream parser: Toptron frames, raw FSK messages, IcBox records, modem caller-ID lines and
// generic digit runs, according to the model. Pure: no I/O, no clock, no log.
//
// The recognisers are written out by hand rather than run through a regular-expression engine: the
// frame search must resume where the previous read stopped, which a search from the start cannot
// do, and every pattern below is deterministic (no quantifier ever has to give back what it took),
// so one forward walk per candidate byte decides it. What each walk accepts is, byte for byte,
// what the pattern quoted above it accepts, with leftmost-first choice; the differential fuzz
// target and test hold it to the regular expressions.

#include "bina/parser.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/cadeias.hpp"
#include "bina/fsk.hpp"

namespace tocaviso {
namespace {

// A call's origin is the model whose format matched, or "fsk" for raw FSK.
const std::string_view kOrigemToptron = nomeDoModelo(Modelo::Toptron);
const std::string_view kOrigemIcBox = nomeDoModelo(Modelo::IcBox);
const std::string_view kOrigemModem = nomeDoModelo(Modelo::Modem);
constexpr std::string_view kOrigemFsk = "fsk";
const std::string_view kOrigemGenerico = nomeDoModelo(Modelo::Generico);

constexpr std::size_t kTamanhoRegistroIcBox = 45;
constexpr std::size_t kMinimoGenerico = 8;
constexpr std::size_t kMaximoGenerico = 14;
constexpr std::size_t kMinimoHexMesg = 12;
constexpr std::size_t kDigitosHoraToptron = 14;
constexpr std::size_t kHexToptronH = 14;
constexpr std::size_t kCorpoMaximoToptronH = 16;

// The white space of the line patterns: tab, line feed, form feed, carriage return and blank. Not
// the vertical tab, which the trimming does take.
bool ehEspacoPadrao(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::size_t pularEspacos(std::string_view t, std::size_t i) {
  while (i < t.size() && ehEspacoPadrao(t[i])) ++i;
  return i;
}

std::size_t pularDigitos(std::string_view t, std::size_t i) {
  while (i < t.size() && ehDigitoAscii(t[i])) ++i;
  return i;
}

// What each byte may start, so that every search skips the other bytes with one look-up.
enum Classe : std::uint8_t {
  PodeQuadro = 1,  // a Toptron frame: A, B, H, I
  PodeMesg = 2,    // the MESG key: M, m
  PodeChave = 4,   // a caller-ID key: N, n, C, c
  PodeClip = 8,    // "+CLIP:"
};

constexpr std::array<std::uint8_t, 256> kClasses = [] {
  std::array<std::uint8_t, 256> t{};
  for (unsigned char c : std::string_view("ABHI")) t[c] |= PodeQuadro;
  for (unsigned char c : std::string_view("Mm")) t[c] |= PodeMesg;
  for (unsigned char c : std::string_view("NnCc")) t[c] |= PodeChave;
  t['+'] |= PodeClip;
  return t;
}();

std::uint8_t classe(char c) { return kClasses[static_cast<unsigned char>(c)]; }

// The value of a hex digit of either case, or kNaoHex: one look-up where a MESG text is walked and
// decoded, instead of three range tests per digit.
constexpr std::uint8_t kNaoHex = 0xFF;
constexpr std::array<std::uint8_t, 256> kValoresHex = [] {
  std::array<std::uint8_t, 256> t{};
  t.fill(kNaoHex);
  for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<std::uint8_t>(i);
  for (int i = 0; i < 6; ++i) {
    t['A' + i] = t['a' + i] = static_cast<std::uint8_t>(10 + i);
  }
  return t;
}();

std::uint8_t valorHex(char c) { return kValoresHex[static_cast<unsigned char>(c)]; }

bool ehFimDeLinha(char c) { return c == '\r' || c == '\n'; }

// The first CR or LF in [de, ate), or `ate`. Eight bytes are tested at once: a byte equal to CR or
// LF becomes zero after the exclusive or, and the lowest flagged byte is exact because a borrow
// only runs towards higher bytes. Lines of twenty bytes made two byte-by-byte searches (one for
// each end) the parser's largest cost.
std::size_t fimDeLinha(std::string_view s, std::size_t de, std::size_t ate) {
  static_assert(std::endian::native == std::endian::little, "the lowest byte comes first");
  constexpr std::uint64_t kUns = 0x0101010101010101u, kAltos = 0x8080808080808080u;
  constexpr std::uint64_t kCr = kUns * '\r', kLf = kUns * '\n';
  const char* d = s.data();
  for (; de + 8 <= ate; de += 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, d + de, 8);
    const std::uint64_t a = x ^ kCr, b = x ^ kLf;
    const std::uint64_t fins = (((a - kUns) & ~a) | ((b - kUns) & ~b)) & kAltos;
    if (fins != 0) return de + static_cast<std::size_t>(std::countr_zero(fins)) / 8;
  }
  while (de < ate && !ehFimDeLinha(d[de])) ++de;
  return de;
}
bool ehModoToptron(char c) { return ehDigitoAscii(c) || (c >= 'A' && c <= 'E'); }
bool ehLinhaToptron(char c) { return c >= '1' && c <= '8'; }
bool ehHexMaiusculo(char c) { return ehDigitoAscii(c) || (c >= 'A' && c <= 'F'); }

struct Quadro {
  // Talvez: the bytes ran out before the frame was decided; more bytes may still complete it.
  enum Desfecho { Nao, Sim, Talvez };
  Desfecho desfecho = Nao;
  std::size_t fim = 0;                    // just after the frame (sim)
  std::size_t numero = 0, fimNumero = 0;  // group 2 of an A frame (sim)
  std::size_t digitos = 0;                // where an unfinished digit run began (talvez)
};

// A run of digits already walked up to the end of the bytes, so that a frame whose number keeps
// growing read after read is not walked again from its start.
struct Digitos {
  std::size_t inicio = 0, fim = 0;
  std::size_t pular(std::string_view t, std::size_t i) const {
    if (i >= inicio && i < fim && fim <= t.size()) i = fim;
    return pularDigitos(t, i);
  }
};

// The first byte at or after `p` that may start a frame. Digits start none: a long number already
// walked is jumped over whole.
std::size_t proximoQuadro(std::string_view s, std::size_t p, const Digitos& vistos) {
  const auto* d = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  for (;;) {
    if (p >= vistos.inicio && p < vistos.fim) p = vistos.fim;
    const std::size_t ate = p < vistos.inicio ? std::min(n, vistos.inicio) : n;
    while (p < ate && !(kClasses[d[p]] & PodeQuadro)) ++p;
    if (p < ate || ate == n) return std::min(p, n);
  }
}

// "(?:C[0-9]{14})?E" from `i`, after the digits of an A or B frame.
Quadro fechoToptron(std::string_view t, std::size_t i) {
  if (i >= t.size()) return {Quadro::Talvez};
  if (t[i] == 'E') return {Quadro::Sim, i + 1};
  if (t[i] != 'C') return {};
  for (std::size_t k = i + 1; k <= i + kDigitosHoraToptron; ++k) {
    if (k >= t.size()) return {Quadro::Talvez};
    if (!ehDigitoAscii(t[k])) return {};
  }
  std::size_t e = i + kDigitosHoraToptron + 1;
  if (e >= t.size()) return {Quadro::Talvez};
  return t[e] == 'E' ? Quadro{Quadro::Sim, e + 1} : Quadro{};
}

// The frame pattern anchored at `p`:
//   A[0-9A-E]([1-8])[0-9]([0-9]*)(?:C[0-9]{14})?E | B[0-9A-E][1-8][0-9]*(?:C[0-9]{14})?E
//   | H[0-9A-F]{14}[^@\r\n]{0,16}@@@ | I[0-9A-E][1-8][0-9*#]
// The digit runs stop at a byte that is not a digit, which the "C" or "E" after them must then be;
// the H body stops at "@", CR, LF or 16 bytes, and "@@@" must follow right there.
Quadro quadroEm(std::string_view t, std::size_t p, const Digitos& vistos) {
  const std::size_t n = t.size();
  auto falta = [&](std::size_t i) { return i >= n; };
  switch (t[p]) {
    case 'A':
    case 'B': {
      const bool a = t[p] == 'A';
      if (falta(p + 1)) return {Quadro::Talvez};
      if (!ehModoToptron(t[p + 1])) return {};
      if (falta(p + 2)) return {Quadro::Talvez};
      if (!ehLinhaToptron(t[p + 2])) return {};
      std::size_t inicio = p + 3;
      if (a) {
        if (falta(p + 3)) return {Quadro::Talvez};
        if (!ehDigitoAscii(t[p + 3])) return {};
        inicio = p + 4;
      }
      std::size_t q = vistos.pular(t, inicio);
      Quadro r = fechoToptron(t, q);
      if (r.desfecho == Quadro::Sim && a) {
        r.numero = inicio;
        r.fimNumero = q;
      }
      if (r.desfecho == Quadro::Talvez && q == n) r.digitos = inicio;
      return r;
    }
    case 'H': {
      for (std::size_t k = p + 1; k <= p + kHexToptronH; ++k) {
        if (falta(k)) return {Quadro::Talvez};
        if (!ehHexMaiusculo(t[k])) return {};
      }
      std::size_t q = p + kHexToptronH + 1;
      const std::size_t limite = q + kCorpoMaximoToptronH;
      while (q < limite) {
        if (falta(q)) return {Quadro::Talvez};
        if (t[q] == '@' || t[q] == '\r' || t[q] == '\n') break;
        ++q;
      }
      for (std::size_t k = q; k < q + 3; ++k) {
        if (falta(k)) return {Quadro::Talvez};
        if (t[k] != '@') return {};
      }
      return {Quadro::Sim, q + 3};
    }
    case 'I': {
      if (falta(p + 1)) return {Quadro::Talvez};
      if (!ehModoToptron(t[p + 1])) return {};
      if (falta(p + 2)) return {Quadro::Talvez};
      if (!ehLinhaToptron(t[p + 2])) return {};
      if (falta(p + 3)) return {Quadro::Talvez};
      char c = t[p + 3];
      return ehDigitoAscii(c) || c == '*' || c == '#' ? Quadro{Quadro::Sim, p + 4} : Quadro{};
    }
    default:
      return {};
  }
}

// "(?<![0-9A-Za-z_])" at `p`.
bool inicioDePalavra(std::string_view t, std::size_t p) {
  return p == 0 || !ehPalavraAscii(t[p - 1]);
}

// "(?i)\bMESG\s*=\s*([0-9A-F]{12,})" anchored at `p`: its hex text, or nothing.
std::string_view hexMesgEm(std::string_view t, std::size_t p) {
  if (!inicioDePalavra(t, p) || !comecaSemCaixa(t.substr(p), "MESG")) return {};
  std::size_t q = pularEspacos(t, p + 4);
  if (q >= t.size() || t[q] != '=') return {};
  q = pularEspacos(t, q + 1);
  std::size_t fim = q;
  while (fim < t.size() && valorHex(t[fim]) != kNaoHex) ++fim;
  return fim - q >= kMinimoHexMesg ? t.substr(q, fim - q) : std::string_view{};
}

// Where the key of "(?i)\b(?:NMBR|CALLER\s*(?:ID|NUMBER)|CLID|CID)" ends when it starts at `p`.
std::size_t fimDaChave(std::string_view t, std::size_t p) {
  std::string_view r = t.substr(p);
  if (comecaSemCaixa(r, "NMBR") || comecaSemCaixa(r, "CLID")) return p + 4;
  if (comecaSemCaixa(r, "CALLER")) {
    std::size_t q = pularEspacos(t, p + 6);
    if (comecaSemCaixa(t.substr(q), "ID")) return q + 2;
    if (comecaSemCaixa(t.substr(q), "NUMBER")) return q + 6;
    return std::string_view::npos;
  }
  if (comecaSemCaixa(r, "CID")) return p + 3;
  return std::string_view::npos;
}

// The key pattern followed by "\s*[:=]\s*([^\n]*)" anchored at `p`: where group 1 starts, or npos.
std::size_t valorDaChaveEm(std::string_view t, std::size_t p) {
  if (!inicioDePalavra(t, p)) return std::string_view::npos;
  std::size_t q = fimDaChave(t, p);
  if (q == std::string_view::npos) return q;
  q = pularEspacos(t, q);
  if (q >= t.size() || (t[q] != ':' && t[q] != '=')) return std::string_view::npos;
  return pularEspacos(t, q + 1);
}

// "(?i)\+CLIP:\s*"?(\+?\d+)" anchored at `p`: group 1, or nothing.
std::string_view numeroClipEm(std::string_view t, std::size_t p) {
  if (!comecaSemCaixa(t.substr(p), "+CLIP:")) return {};
  std::size_t q = pularEspacos(t, p + 6);
  if (q < t.size() && t[q] == '"') ++q;
  std::size_t d = q < t.size() && t[q] == '+' ? q + 1 : q;
  std::size_t fim = pularDigitos(t, d);
  return fim > d ? t.substr(q, fim - q) : std::string_view{};
}

// The leftmost match of each of the three patterns a modem line is searched for, in one walk.
struct Chaves {
  std::string_view mesg;                       // hex text
  std::size_t valor = std::string_view::npos;  // where the key's value starts
  std::string_view clip;                       // number
};

Chaves acharChaves(std::string_view t) {
  Chaves r;
  for (std::size_t p = 0; p < t.size(); ++p) {
    std::uint8_t k = classe(t[p]);
    if (k == 0) continue;
    // MESG outranks the others wherever it stands, so it ends the walk.
    if (k & PodeMesg) {
      r.mesg = hexMesgEm(t, p);
      if (!r.mesg.empty()) return r;
    }
    if ((k & PodeChave) && r.valor == std::string_view::npos) r.valor = valorDaChaveEm(t, p);
    if ((k & PodeClip) && r.clip.empty()) r.clip = numeroClipEm(t, p);
  }
  return r;
}

// "(?i)^\s*(DATE|TIME|NAME|DDN_NMBR)\s*[:=]".
bool linhaIgnorada(std::string_view t) {
  std::size_t q = pularEspacos(t, 0);
  std::string_view r = t.substr(q);
  if (comecaSemCaixa(r, "DATE") || comecaSemCaixa(r, "TIME") || comecaSemCaixa(r, "NAME")) {
    q += 4;
  } else if (comecaSemCaixa(r, "DDN_NMBR")) {
    q += 8;
  } else {
    return false;
  }
  q = pularEspacos(t, q);
  return q < t.size() && (t[q] == ':' || t[q] == '=');
}

// A message's length byte counts at most 255 data bytes after the type and length bytes; its number
// never lies past them, so longer hex text is decoded only that far.
constexpr std::size_t kMensagemMaxima = 2 + 255;

// Hex digits, already known to be hex, to bytes: as many as the message can use.
std::string_view decodificarHex(std::string_view hex, std::array<char, kMensagemMaxima>& bytes) {
  const std::size_t n = std::min(hex.size() / 2, bytes.size());
  for (std::size_t i = 0; i < n; ++i) {
    bytes[i] = static_cast<char>(valorHex(hex[2 * i]) * 16 + valorHex(hex[2 * i + 1]));
  }
  return {bytes.data(), n};
}

// Calls are made in their place in the list: building one aside and moving it in copied each of its
// three short strings twice.
template <class Numero>
void anotar(std::vector<Chamada>& chamadas, Numero&& numero, std::string_view origem,
            std::string_view linha = {}, MotivoSemNumero semNumero = MotivoSemNumero::Nenhum) {
  Chamada& c = chamadas.emplace_back();
  c.numero = std::forward<Numero>(numero);
  if (!linha.empty()) c.linha = linha;
  c.origem = origem;
  c.semNumero = semNumero;
}

// The call of a caller-ID message, when it makes one: a number, or a message that says why it
// has none.
void anotarMensagem(std::vector<Chamada>& chamadas, NumeroFsk&& chamador, std::string_view origem) {
  if (!chamador.ehChamada()) return;
  anotar(chamadas, std::move(chamador.numero), origem, {}, chamador.semNumero);
  chamadas.back().hora = std::move(chamador.dataHora);
}

// A mark into the pending bytes after the first `n` of them are dropped.
std::size_t depoisDe(std::size_t marca, std::size_t n) { return marca > n ? marca - n : 0; }

}  // namespace

Parser::Parser(Modelo modelo)
    : modelo_(modelo),
      toptron_(aceita(Modelo::Toptron)),
      icbox_(aceita(Modelo::IcBox)),
      generico_(aceita(Modelo::Generico)),
      soQuadros_(modelo_ == Modelo::Toptron || modelo_ == Modelo::IcBox),
      soModem_(modelo_ == Modelo::Modem) {}

bool Parser::aceita(Modelo modelo) const { return modelo_ == Modelo::Auto || modelo_ == modelo; }

std::vector<Chamada> Parser::alimentar(std::span<const std::uint8_t> bytes) {
  return alimentar(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<Chamada> Parser::alimentar(std::string_view bytes) {
  pendente_.append(bytes);
  const std::string_view s = pendente_;
  std::vector<Chamada> chamadas;
  // One read of 256 bytes holds a few calls at most (a modem's output gives three in 200 bytes);
  // growing the list, moving every call made so far, cost more than finding them.
  chamadas.reserve(8);
  // Consumed bytes are dropped once at the end, not after every frame or line.
  std::size_t consumidos = 0;

  if (toptron_) {
    // Toptron frames have no line end. The lines that end before a frame are read first, so a call
    // that a line device sent just before a frame-like run is not lost; the rest of the line the
    // frame cuts is taken with it.
    Digitos vistos{digitosInicio_, digitosFim_};
    std::size_t talvez = s.size();
    for (std::size_t p = proximoQuadro(s, vistoToptron_, vistos); p < s.size();
         p = proximoQuadro(s, p + 1, vistos)) {
      Quadro q = quadroEm(s, p, vistos);
      if (q.desfecho == Quadro::Sim) {
        // A Toptron alone takes no call from lines.
        if (p > consumidos && !soQuadros_) lerAntesDoQuadro(s, consumidos, p, chamadas);
        if (q.fimNumero > q.numero) {
          anotar(chamadas, s.substr(q.numero, q.fimNumero - q.numero), kOrigemToptron,
                 s.substr(p + 2, 1));
        }
        consumidos = q.fim;
        talvez = s.size();
        p = q.fim - 1;
      } else if (q.desfecho == Quadro::Talvez) {
        if (q.digitos != 0) {
          // A run that starts inside the known one extends it; any other replaces it.
          bool dentro = q.digitos >= vistos.inicio && q.digitos <= vistos.fim;
          vistos = {dentro ? vistos.inicio : q.digitos, s.size()};
        }
        talvez = std::min(talvez, p);
      }
    }
    vistoToptron_ = talvez;
    digitosInicio_ = vistos.inicio;
    digitosFim_ = vistos.fim;
  }

  // Lines are split only before this limit: the bytes of a raw message still arriving may hold CR
  // or LF bytes, which are not line ends.
  std::size_t limite = s.size();
  if (generico_) {
    std::size_t desde = std::max(vistoFsk_, consumidos);
    for (;;) {
      ResultadoFsk r = acharFSK(s.substr(consumidos), desde - consumidos);
      if (r.desfecho == ResultadoFsk::Completo) {
        // The lines before the message are read before it; the rest of a line it cuts goes with
        // it.
        lerLinhas(s, consumidos, consumidos + r.inicio, chamadas);
        anotarMensagem(chamadas, std::move(r.chamador), kOrigemFsk);
        consumidos += r.fim;
        desde = consumidos;
        continue;
      }
      if (r.desfecho == ResultadoFsk::Incompleto) limite = consumidos + r.inicio;
      vistoFsk_ = consumidos + r.retomar;
      break;
    }
  }

  const std::size_t busca = std::max(vistoLinha_, consumidos);
  consumidos = lerLinhas(s, consumidos, limite, chamadas);
  vistoLinha_ = std::max(busca, limite);

  pendente_.erase(0, consumidos);
  vistoToptron_ = depoisDe(vistoToptron_, consumidos);
  vistoFsk_ = depoisDe(vistoFsk_, consumidos);
  vistoLinha_ = depoisDe(vistoLinha_, consumidos);
  digitosInicio_ = depoisDe(std::max(digitosInicio_, consumidos), consumidos);
  digitosFim_ = depoisDe(digitosFim_, consumidos);
  if (pendente_.size() > kLimitePendente) {
    for (auto& c : ocioso()) chamadas.push_back(std::move(c));
  }
  return chamadas;
}

std::size_t Parser::lerLinhas(std::string_view s, std::size_t de, std::size_t ate,
                              std::vector<Chamada>& chamadas) const {
  // No line end lies before vistoLinha_: the reads before looked there already.
  for (std::size_t p = fimDeLinha(s, std::max(vistoLinha_, de), ate); p < ate;
       p = fimDeLinha(s, de, ate)) {
    if (p > de) linhaEm(s.substr(de, p - de), chamadas);
    de = p + 1;
    // The empty lines that follow (the LF after a CR, a device that sends nothing but line ends)
    // hold no call: they are consumed here, without a search or a look at each.
    while (de < ate && ehFimDeLinha(s[de])) ++de;
  }
  return de;
}

void Parser::lerAntesDoQuadro(std::string_view s, std::size_t de, std::size_t ate,
                              std::vector<Chamada>& chamadas) const {
  std::size_t limite = ate;
  while (generico_) {
    ResultadoFsk r = acharFSK(s.substr(de, ate - de));
    if (r.desfecho == ResultadoFsk::Incompleto) limite = de + r.inicio;
    if (r.desfecho != ResultadoFsk::Completo) break;
    lerLinhas(s, de, de + r.inicio, chamadas);
    anotarMensagem(chamadas, std::move(r.chamador), kOrigemFsk);
    de += r.fim;
  }
  lerLinhas(s, de, limite, chamadas);
}

void Parser::esvaziar() {
  pendente_.clear();
  vistoToptron_ = vistoFsk_ = vistoLinha_ = digitosInicio_ = digitosFim_ = 0;
}

std::vector<Chamada> Parser::ocioso() {
  std::vector<Chamada> chamadas;
  if (pendente_.empty()) return chamadas;
  linhaEm(pendente_, chamadas);
  esvaziar();
  return chamadas;
}

std::vector<Chamada> Parser::linha(std::string_view texto) const {
  std::vector<Chamada> chamadas;
  linhaEm(texto, chamadas);
  return chamadas;
}

void Parser::linhaEm(std::string_view texto, std::vector<Chamada>& chamadas) const {
  if (icbox_ && texto.size() == kTamanhoRegistroIcBox && (texto[22] == 'E' || texto[22] == 'S') &&
      std::string_view("IADP").find(texto[38]) != std::string_view::npos) {
    // A record decides by itself: only an incoming ("E") call being identified ("I") is a call;
    // outgoing calls and the other events carry numbers that are not callers.
    std::string numero = soDigitos(texto.substr(10, 12));
    if (texto[22] != 'E' || texto[38] != 'I') return;
    if (numero.find_first_not_of('0') == std::string::npos) return;
    anotar(chamadas, std::move(numero), kOrigemIcBox);
    return;
  }

  texto = apararVista(texto);
  if (texto.empty()) return;
  // These devices give calls only in their frames and records; their other lines are chatter.
  if (soQuadros_) return;

  const Chaves chaves = acharChaves(texto);
  if (std::string_view hex = chaves.mesg; !hex.empty()) {
    if (hex.size() % 2 != 0) hex.remove_suffix(1);
    std::array<char, kMensagemMaxima> bytes;
    // A modem passes the message on without its checksum, or with one nobody checks.
    anotarMensagem(chamadas, numeroFSK(decodificarHex(hex, bytes), false), kOrigemModem);
    return;
  }
  if (std::size_t v = chaves.valor; v != std::string_view::npos) {
    const std::string_view valor = texto.substr(v, std::min(texto.find('\n', v), texto.size()) - v);
    std::string numero = soDigitos(valor);
    if (!numero.empty()) {
      anotar(chamadas, std::move(numero), kOrigemModem);
    } else if (MotivoSemNumero m = motivoDaMarca(apararVista(valor));
               m != MotivoSemNumero::Nenhum) {
      // "NMBR = P" is a withheld caller, "NMBR = O" one the exchange could not name: the phone
      // rang all the same. Any other value without digits says nothing.
      anotar(chamadas, std::string(), kOrigemModem, {}, m);
    }
    return;
  }
  if (!chaves.clip.empty()) {
    anotar(chamadas, chaves.clip, kOrigemModem);
    return;
  }
  if (linhaIgnorada(texto) || soModem_) return;

  // The longest plausible run wins; among equals the last, which follows any date or code in front.
  std::string_view melhor;
  for (std::size_t i = 0; i < texto.size();) {
    if (!ehDigitoAscii(texto[i])) {
      ++i;
      continue;
    }
    std::size_t fim = pularDigitos(texto, i);
    std::size_t tamanho = fim - i;
    if (tamanho >= kMinimoGenerico && tamanho <= kMaximoGenerico && tamanho >= melhor.size()) {
      melhor = texto.substr(i, tamanho);
    }
    i = fim;
  }
  if (!melhor.empty()) anotar(chamadas, melhor, kOrigemGenerico);
}

}  // namespace tocaviso
