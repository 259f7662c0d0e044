// The stream parser as it was before it learnt to resume where it stopped: every read re-runs the
// regular expressions and the message search over everything pending. It keeps up with the rules
// the parser has taken on since (the lines before a frame are read, a call may come without its
// number), as the reference that the differential fuzz target, the benchmarks and the slow
// differential test hold the parser to; nothing in src/ uses it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/regex.hpp>

#include "bina/fsk.hpp"
#include "bina/parser.hpp"

namespace tocaviso::antigo {

// The message search as it was: from the first byte, every time.
inline ResultadoFsk acharFSK(std::string_view b) {
  // Bytes are widened through uint8_t because char may be signed: 0x80 would otherwise compare as
  // -128 and never match the type byte, and the sum would go wrong.
  auto byteEm = [&](std::size_t i) { return static_cast<std::uint8_t>(b[i]); };
  auto textoPuro = [](std::string_view v) {
    return std::all_of(v.begin(), v.end(), [](char c) {
      auto u = static_cast<std::uint8_t>(c);
      return u >= 0x20 && u <= 0x7E;
    });
  };
  // A message is a type byte, a length n, n bytes of content and one check byte, n + 3 in all. A
  // candidate that fails a test moves the search on by one byte, not past its claimed length, so a
  // real message starting inside a false one is still found.
  for (std::size_t i = 0; i < b.size(); ++i) {
    std::uint8_t tipo = byteEm(i);
    if (tipo != 0x80 && tipo != 0x04) continue;
    // The type byte is the last one received, so the length is unknown; the caller keeps
    // everything from i on for the next read.
    if (i + 1 == b.size()) return {i, 0, {}, ResultadoFsk::Incompleto};
    std::size_t n = byteEm(i + 1);
    if (n < 3 || n > 96) continue;
    if (i + n + 3 > b.size()) {
      // 0x80 alone is enough to wait for the rest. 0x04 also needs everything after the length to
      // be printable so far, or a stray 0x04 would hold back the lines behind it. With nothing
      // after the length yet, the test passes and the search waits.
      if (tipo == 0x80 || textoPuro(b.substr(i + 2))) return {i, 0, {}, ResultadoFsk::Incompleto};
      continue;
    }
    unsigned soma = 0;
    for (std::size_t j = i; j < i + n + 3; ++j) soma += byteEm(j);
    // The whole message, check byte included, must sum to a multiple of 256: 04 03 31 32 33 adds
    // up to 0x9D, so the check byte 63 brings it to 0x100.
    if (soma % 256 != 0) continue;
    return {i, i + n + 3, numeroFSK(b.substr(i, n + 3), true), ResultadoFsk::Completo};
  }
  return {};
}

#define TV_ESPACO "[\\t\\n\\f\\r ]"
// Refuses a key that follows a letter, digit or underscore, so the NMBR inside DDN_NMBR is not
// read as the caller's number.
#define TV_INICIO_PALAVRA "(?<![0-9A-Za-z_])"

struct Padroes {
  // Only the first alternative captures: A0125133330000E gives "1" as group 1 and "5133330000" as
  // group 2. The others match so that their frames are consumed instead of being read as text.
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

inline const Padroes& padroes() {
  static const Padroes p;
  return p;
}

// The matches in m point into the memory of texto, so they hold only while that buffer is left
// unchanged. Boost throws when a match grows too complex; that counts as no match.
inline bool buscar(std::string_view texto, boost::cmatch& m, const boost::regex& re) {
  try {
    return boost::regex_search(texto.data(), texto.data() + texto.size(), m, re);
  } catch (const std::exception&) {
    return false;
  }
}

inline std::string soDigitos(std::string_view texto) {
  std::string saida;
  boost::regex_replace(std::back_inserter(saida), texto.begin(), texto.end(), padroes().naoDigito,
                       "");
  return saida;
}

class ParserAntigo {
 public:
  explicit ParserAntigo(Modelo modelo) : modelo_(modelo) {}

  bool aceita(Modelo m) const { return modelo_ == Modelo::Auto || modelo_ == m; }
  std::size_t pendentes() const { return pendente_.size(); }

  // Frames are taken out first, then messages, then lines, each stage starting where the previous
  // one stopped. pendente_ is not modified until the final erase, which keeps the views and match
  // pointers valid throughout.
  std::vector<Chamada> alimentar(std::string_view bytes) {
    pendente_.append(bytes);
    std::vector<Chamada> chamadas;
    std::size_t consumidos = 0;
    auto resto = [&] { return std::string_view(pendente_).substr(consumidos); };
    if (aceita(Modelo::Toptron)) {
      boost::cmatch m;
      while (buscar(resto(), m, padroes().toptron)) {
        // What came before the frame is read before the frame's own call is added, so calls come
        // out in the order they arrived.
        antesDoQuadro(resto().substr(0, static_cast<std::size_t>(m[0].first - resto().data())),
                      chamadas);
        if (*m[0].first == 'A' && m[2].length() > 0)
          chamadas.push_back({m[2].str(), m[1].str(), "toptron"});
        // This offset counts from the start of pendente_, so it replaces consumidos; r.fim below
        // counts from resto() and is added instead.
        consumidos = static_cast<std::size_t>(m[0].second - pendente_.data());
      }
    }
    std::size_t limite = resto().size();
    if (aceita(Modelo::Generico)) {
      for (;;) {
        ResultadoFsk r = acharFSK(resto());
        if (r.desfecho == ResultadoFsk::Completo) {
          linhasDe(resto().substr(0, r.inicio), chamadas);
          mensagem(std::move(r.chamador), "fsk", chamadas);
          consumidos += r.fim;
          limite = resto().size();
          continue;
        }
        // Lines may be read only up to the open message. Its bytes can include CR or LF values,
        // and cutting there would destroy it before the rest arrives.
        if (r.desfecho == ResultadoFsk::Incompleto) limite = r.inicio;
        break;
      }
    }
    for (;;) {
      std::string_view janela = resto().substr(0, limite);
      std::size_t p = janela.find_first_of("\r\n");
      if (p == std::string_view::npos) {
        pendente_.erase(0, consumidos);
        // Too much text without a line end is read as if the line had ended, which keeps the
        // buffer from growing without bound.
        if (pendente_.size() > kLimitePendente) {
          for (auto& c : ocioso()) chamadas.push_back(std::move(c));
        }
        return chamadas;
      }
      std::string_view texto = janela.substr(0, p);
      consumidos += p + 1;
      // limite is measured from resto(), which has just moved forward by the same amount. A CRLF
      // pair leaves an empty line between its two bytes, which linha discards.
      limite -= p + 1;
      for (auto& c : linha(texto)) chamadas.push_back(std::move(c));
    }
  }

  // The calls of the lines that end in `texto`; what follows the last line end is left.
  void linhasDe(std::string_view texto, std::vector<Chamada>& chamadas) const {
    for (std::size_t p = texto.find_first_of("\r\n"); p != std::string_view::npos;
         p = texto.find_first_of("\r\n")) {
      for (auto& c : linha(texto.substr(0, p))) chamadas.push_back(std::move(c));
      texto.remove_prefix(p + 1);
    }
  }

  // The messages and lines of the bytes before a Toptron frame, in order; a message or line still
  // open where the frame starts is dropped.
  void antesDoQuadro(std::string_view texto, std::vector<Chamada>& chamadas) const {
    while (aceita(Modelo::Generico)) {
      ResultadoFsk r = acharFSK(texto);
      // Cutting the text at the open message leaves the complete lines before it for the linhasDe
      // call after the loop.
      if (r.desfecho == ResultadoFsk::Incompleto) texto = texto.substr(0, r.inicio);
      if (r.desfecho != ResultadoFsk::Completo) break;
      linhasDe(texto.substr(0, r.inicio), chamadas);
      mensagem(std::move(r.chamador), "fsk", chamadas);
      texto.remove_prefix(r.fim);
    }
    linhasDe(texto, chamadas);
  }

  static void mensagem(NumeroFsk n, const char* origem, std::vector<Chamada>& chamadas) {
    // A message with neither a number nor a reason for its absence yields no call.
    if (!n.numero.empty() || n.semNumero != MotivoSemNumero::Nenhum)
      chamadas.push_back({std::move(n.numero), "", origem, n.semNumero, std::move(n.dataHora)});
  }

  std::vector<Chamada> ocioso() {
    if (pendente_.empty()) return {};
    std::string texto = std::move(pendente_);
    // A moved-from string has an unspecified value, so it is cleared explicitly before the next
    // read appends to it.
    pendente_.clear();
    return linha(texto);
  }

  std::vector<Chamada> linha(std::string_view texto) const {
    const Padroes& re = padroes();
    // The positions are fixed offsets in a 45-byte line, so this test must come before the
    // trimming below, which would shift them.
    if (aceita(Modelo::IcBox) && texto.size() == 45 && (texto[22] == 'E' || texto[22] == 'S') &&
        std::string_view("IADP").find(texto[38]) != std::string_view::npos) {
      std::string numero = soDigitos(texto.substr(10, 12));
      // A line of this layout ends here even when it gives no call; otherwise its digits could
      // reach the generic search at the end.
      if (texto[22] != 'E' || texto[38] != 'I') return {};
      if (numero.find_first_not_of('0') == std::string::npos) return {};
      return {{std::move(numero), "", "icbox"}};
    }
    constexpr std::string_view kBrancos = " \t\n\v\f\r";
    std::size_t i = texto.find_first_not_of(kBrancos);
    if (i == std::string_view::npos) return {};
    texto = texto.substr(i, texto.find_last_not_of(kBrancos) - i + 1);
    if (modelo_ == Modelo::Toptron || modelo_ == Modelo::IcBox) return {};

    boost::cmatch m;
    if (buscar(texto, m, re.mesg)) {
      std::string_view hex(m[1].first, static_cast<std::size_t>(m[1].length()));
      // Bytes need two digits each, so an odd last one is dropped: 13 digits give 6 bytes.
      if (hex.size() % 2 != 0) hex.remove_suffix(1);
      std::string bytes;
      for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
        auto valor = [](char c) {
          if (c >= '0' && c <= '9') return c - '0';
          if (c >= 'A' && c <= 'F') return c - 'A' + 10;
          return c - 'a' + 10;
        };
        bytes.push_back(static_cast<char>(valor(hex[k]) * 16 + valor(hex[k + 1])));
      }
      std::vector<Chamada> r;
      mensagem(numeroFSK(bytes, false), "modem", r);
      return r;
    }
    if (buscar(texto, m, re.chave)) {
      std::string_view valor(m[1].first, static_cast<std::size_t>(m[1].length()));
      std::string numero = soDigitos(valor);
      // Digits win over the letter codes, and punctuation is dropped: "(51) 3333-0000" becomes
      // 5133330000. P and O count only when they are the whole trimmed value, in upper case.
      if (!numero.empty()) return {{std::move(numero), "", "modem"}};
      std::size_t a = valor.find_first_not_of(kBrancos);
      if (a != std::string_view::npos)
        valor = valor.substr(a, valor.find_last_not_of(kBrancos) - a + 1);
      if (valor == "P") return {{"", "", "modem", MotivoSemNumero::Privado}};
      if (valor == "O") return {{"", "", "modem", MotivoSemNumero::Indisponivel}};
      return {};
    }
    if (buscar(texto, m, re.clip)) return {{m[1].str(), "", "modem"}};
    // Must precede the generic search, which could take a long run of digits in a date or name for
    // a number.
    if (buscar(texto, m, re.ignorada)) return {};
    if (modelo_ == Modelo::Modem) return {};

    std::string_view melhor;
    for (boost::cregex_iterator it(texto.data(), texto.data() + texto.size(), re.sequenciaDigitos),
         fim;
         it != fim; ++it) {
      auto tamanho = static_cast<std::size_t>((*it)[0].length());
      // The longest run of 8 to 14 digits wins, and >= gives ties to the later one: "12345678
      // 87654321" yields 87654321. A run of 15 or more is skipped whole, not shortened.
      if (tamanho >= 8 && tamanho <= 14 && tamanho >= melhor.size())
        melhor = std::string_view((*it)[0].first, tamanho);
    }
    if (melhor.empty()) return {};
    return {{std::string(melhor), "", "generico"}};
  }

 private:
  Modelo modelo_;
  // Bytes received but not yet consumed; after alimentar it starts at the first byte still to be
  // read.
  std::string pendente_;
};

}  // namespace tocaviso::antigo
