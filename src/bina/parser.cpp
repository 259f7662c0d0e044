// The stream parser: Toptron frames, raw FSK messages, IcBox records, modem caller-ID lines and
// generic digit runs, according to the model. Pure: no I/O, no clock, no log.

#include "bina/parser.hpp"

#include <boost/regex.hpp>

#include <utility>

#include "bina/fsk.hpp"

namespace tocaviso {
namespace {

// The patterns spell out ASCII classes instead of \d, \s, \b and ".": Boost classifies those
// through the locale (on Windows the user's code page, where "²" is a digit), lets "." take a line
// feed and
// "\s" a vertical tab. Devices speak ASCII, so the classes below are what the recognisers mean.
#define TV_ESPACO "[\\t\\n\\f\\r ]"
#define TV_INICIO_PALAVRA "(?<![0-9A-Za-z_])"

struct Padroes {
  boost::regex toptron{
      "A[0-9A-E]([1-8])[0-9]([0-9]*)(?:C[0-9]{14})?E"
      "|B[0-9A-E][1-8][0-9]*(?:C[0-9]{14})?E"
      "|H[0-9A-F]{14}[^@\\r\\n]{0,16}@@@"
      "|I[0-9A-E][1-8][0-9*#]",
      boost::regex::perl};
  boost::regex mesg{TV_INICIO_PALAVRA "MESG" TV_ESPACO "*=" TV_ESPACO "*([0-9A-Fa-f]{12,})",
                    boost::regex::perl | boost::regex::icase};
  boost::regex chave{TV_INICIO_PALAVRA "(?:NMBR|CALLER" TV_ESPACO
                                       "*(?:ID|NUMBER)|CLID|CID)" TV_ESPACO "*[:=]" TV_ESPACO
                                       "*([^\\n]*)",
                     boost::regex::perl | boost::regex::icase};
  boost::regex clip{"\\+CLIP:" TV_ESPACO "*\"?(\\+?[0-9]+)",
                    boost::regex::perl | boost::regex::icase};
  boost::regex ignorada{"\\A" TV_ESPACO "*(DATE|TIME|NAME|DDN_NMBR)" TV_ESPACO "*[:=]",
                        boost::regex::perl | boost::regex::icase};
  boost::regex sequenciaDigitos{"[0-9]+", boost::regex::perl};
  boost::regex naoDigito{"[^0-9]", boost::regex::perl};
};

#undef TV_ESPACO
#undef TV_INICIO_PALAVRA

const Padroes& compilados() {
  static const Padroes p;
  return p;
}
// Compiled while the program starts, never per line; every thread then only reads them.
[[maybe_unused]] const Padroes& compiladosNoInicio = compilados();

constexpr std::string_view kOrigemToptron = "toptron";
constexpr std::string_view kOrigemIcBox = "icbox";
constexpr std::string_view kOrigemModem = "modem";
constexpr std::string_view kOrigemFsk = "fsk";
constexpr std::string_view kOrigemGenerico = "generico";

constexpr std::size_t kTamanhoRegistroIcBox = 45;
constexpr std::size_t kMinimoGenerico = 8;
constexpr std::size_t kMaximoGenerico = 14;

// Boost signals a search it gives up on (memory, complexity) with an exception; device input must
// never end the session, so such a search counts as no match.
bool buscar(const char* inicio, const char* fim, boost::cmatch& m, const boost::regex& re) {
  try {
    return boost::regex_search(inicio, fim, m, re);
  } catch (const std::exception&) {
    return false;
  }
}

bool buscar(std::string_view texto, boost::cmatch& m, const boost::regex& re) {
  return buscar(texto.data(), texto.data() + texto.size(), m, re);
}

std::string_view aparado(std::string_view s) {
  constexpr std::string_view kBrancos = " \t\n\v\f\r";
  std::size_t i = s.find_first_not_of(kBrancos);
  if (i == std::string_view::npos) return {};
  return s.substr(i, s.find_last_not_of(kBrancos) - i + 1);
}

int valorHex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Hex text (even length) to bytes; false on any non-hex character.
bool decodificarHex(std::string_view hex, std::string& bytes) {
  bytes.clear();
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    int alto = valorHex(hex[i]), baixo = valorHex(hex[i + 1]);
    if (alto < 0 || baixo < 0) return false;
    bytes.push_back(static_cast<char>(alto * 16 + baixo));
  }
  return true;
}

Chamada chamada(std::string numero, std::string_view origem, std::string linha = {}) {
  return Chamada{std::move(numero), std::move(linha), std::string(origem)};
}

void juntar(std::vector<Chamada>& destino, std::vector<Chamada>&& origem) {
  for (auto& c : origem) destino.push_back(std::move(c));
}

}  // namespace

std::string soDigitos(std::string_view texto) {
  try {
    std::string saida;
    boost::regex_replace(std::back_inserter(saida), texto.begin(), texto.end(),
                         compilados().naoDigito, "");
    return saida;
  } catch (const std::exception&) {
    std::string saida;
    for (char c : texto) {
      if (c >= '0' && c <= '9') saida.push_back(c);
    }
    return saida;
  }
}

Parser::Parser(Modelo modelo) : modelo_(std::move(modelo)) {}

Parser novoParser(Modelo modelo) { return Parser(std::move(modelo)); }

bool Parser::aceita(std::string_view nome) const { return modelo_ == "auto" || modelo_ == nome; }

std::vector<Chamada> Parser::alimentar(std::span<const std::uint8_t> bytes) {
  return alimentar(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<Chamada> Parser::alimentar(std::string_view bytes) {
  pendente_.append(bytes);
  std::vector<Chamada> chamadas;
  // Consumed bytes are dropped once at the end, not after every frame or line.
  std::size_t consumidos = 0;
  auto resto = [&] { return std::string_view(pendente_).substr(consumidos); };

  if (aceita("toptron")) {
    boost::cmatch m;
    // Toptron frames have no line end; bytes before a frame are taken with it, even a text line.
    while (buscar(resto(), m, compilados().toptron)) {
      if (*m[0].first == 'A' && m[2].length() > 0) {
        chamadas.push_back(chamada(m[2].str(), kOrigemToptron, m[1].str()));
      }
      consumidos = static_cast<std::size_t>(m[0].second - pendente_.data());
    }
  }

  // Lines are split only before this limit: the bytes of a raw message still arriving may hold CR
  // or LF bytes, which are not line ends.
  std::size_t limite = resto().size();
  if (aceita("generico")) {
    for (;;) {
      ResultadoFsk r = acharFSK(resto());
      if (r.desfecho == ResultadoFsk::Completo) {
        if (!r.numero.empty()) chamadas.push_back(chamada(std::move(r.numero), kOrigemFsk));
        consumidos += r.fim;
        limite = resto().size();
        continue;
      }
      if (r.desfecho == ResultadoFsk::Incompleto) limite = r.inicio;
      break;
    }
  }

  for (;;) {
    std::string_view janela = resto().substr(0, limite);
    std::size_t p = janela.find_first_of("\r\n");
    if (p == std::string_view::npos) {
      pendente_.erase(0, consumidos);
      if (pendente_.size() > kLimitePendente) juntar(chamadas, ocioso());
      return chamadas;
    }
    std::string_view texto = janela.substr(0, p);
    consumidos += p + 1;
    limite -= p + 1;
    juntar(chamadas, linha(texto));
  }
}

std::vector<Chamada> Parser::ocioso() {
  if (pendente_.empty()) return {};
  std::string texto = std::move(pendente_);
  pendente_.clear();
  return linha(texto);
}

std::vector<Chamada> Parser::linha(std::string_view texto) const {
  const Padroes& re = compilados();

  if (aceita("icbox") && texto.size() == kTamanhoRegistroIcBox &&
      (texto[22] == 'E' || texto[22] == 'S') &&
      std::string_view("IADP").find(texto[38]) != std::string_view::npos) {
    // A record decides by itself: only an incoming ("E") call being identified ("I") is a call;
    // outgoing calls and the other events carry numbers that are not callers.
    std::string numero = soDigitos(texto.substr(10, 12));
    if (texto[22] != 'E' || texto[38] != 'I') return {};
    if (numero.find_first_not_of('0') == std::string::npos) return {};
    return {chamada(std::move(numero), kOrigemIcBox)};
  }

  texto = aparado(texto);
  if (texto.empty()) return {};
  // These devices give calls only in their frames and records; their other lines are chatter.
  if (modelo_ == "toptron" || modelo_ == "icbox") return {};

  boost::cmatch m;
  if (buscar(texto, m, re.mesg)) {
    std::string_view hex(m[1].first, static_cast<std::size_t>(m[1].length()));
    if (hex.size() % 2 != 0) hex.remove_suffix(1);
    std::string bytes;
    if (!decodificarHex(hex, bytes)) return {};
    // A modem passes the message on without its checksum, or with one nobody checks.
    std::string numero = numeroFSK(bytes, false);
    if (numero.empty()) return {};
    return {chamada(std::move(numero), kOrigemModem)};
  }
  if (buscar(texto, m, re.chave)) {
    // "NMBR = P" or "O" is a private or unavailable caller: no digits, no call.
    std::string numero =
        soDigitos(std::string_view(m[1].first, static_cast<std::size_t>(m[1].length())));
    if (numero.empty()) return {};
    return {chamada(std::move(numero), kOrigemModem)};
  }
  if (buscar(texto, m, re.clip)) return {chamada(m[1].str(), kOrigemModem)};
  if (buscar(texto, m, re.ignorada)) return {};
  if (modelo_ == "modem") return {};

  // The longest plausible run wins; among equals the last, which follows any date or code in front.
  std::string_view melhor;
  try {
    for (boost::cregex_iterator it(texto.data(), texto.data() + texto.size(), re.sequenciaDigitos),
         fim;
         it != fim; ++it) {
      auto tamanho = static_cast<std::size_t>((*it)[0].length());
      if (tamanho >= kMinimoGenerico && tamanho <= kMaximoGenerico && tamanho >= melhor.size()) {
        melhor = std::string_view((*it)[0].first, tamanho);
      }
    }
  } catch (const std::exception&) {
    return {};
  }
  if (melhor.empty()) return {};
  return {chamada(std::string(melhor), kOrigemGenerico)};
}

}  // namespace tocaviso
