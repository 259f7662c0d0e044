// The parser against its old regular-expression reference on generated device output: bytes that
// look like every format, cut short, mixed and mangled, read in pieces of every size.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "apoio/diferencial_parser.hpp"
#include "apoio/parser_auxiliar.hpp"

namespace tocaviso {
namespace {

// Pieces of real output and the bytes that sit on the edges of each recogniser.
const char* const kPedacos[] = {"A0111133334444E",
                                "A0211133334444C15031412000000E",
                                "B0211133334444E",
                                "A011E",
                                "A01",
                                "H0123456789ABCDEF@@@",
                                "H0123456789ABCDEF0123456789ABCDEF@@@",
                                "H0123456789ABCDE@@",
                                "I025",
                                "I0*",
                                "I9",
                                "C",
                                "E",
                                "@",
                                "@@@",
                                "RING",
                                "NMBR = 1133334444",
                                "NMBR=P",
                                "nmbr:",
                                "CALLER ID:",
                                "CALLER  NUMBER = (11) 3333-4444",
                                "CALLERX ID: 1",
                                "CLID=",
                                "CID: 0800",
                                "xNMBR=12345678",
                                "_CID=99",
                                "DATE = 0315",
                                "TIME=1412",
                                "NAME = FULANO",
                                "DDN_NMBR = 1133334444",
                                "date :",
                                "+CLIP: \"+551133334444\",145",
                                "+clip:1133334444",
                                "+CLIP: \"",
                                "+CLIP:+",
                                "MESG = ",
                                "MESG=801601083033313531343132020A31313333333334343434C6",
                                "mesg = 0123456789abc",
                                "xMESG=0123456789ABCDEF",
                                "MESG\t=\f0123456789AB",
                                "Chamada 1133334444 em 15/03",
                                "12345678 e 87654321",
                                "123456789012345",
                                "Tel (11)3333-4444",
                                "0123456789001133334444EXXXXXXXXXXXXXXXIYYYYYY",
                                "0123456789000000000000EXXXXXXXXXXXXXXXIYYYYYY",
                                "0123456789001133334444SXXXXXXXXXXXXXXXAYYYYYY",
                                "\r\n",
                                "\r",
                                "\n",
                                " ",
                                "\t",
                                "\v",
                                "\f",
                                "0123456789",
                                "99999999999999"};

const std::string kMensagens[] = {
    bytesHex("04 12 30 33 31 35 31 34 31 32 31 31 33 33 33 33 34 34 34 34 5B"),
    bytesHex("80 16 01 08 30 33 31 35 31 34 31 32 02 0A 31 31 33 33 33 33 34 34 34 34 C6"),
    bytesHex("80 16 01 08 30 33 31 35 31 34 31 32 02 0A 31 31 33 33 33 33 34 34 34 34 C7"),
    bytesHex("04 0A 30 33 31 35 31 34 31 32 31 31"),
    bytesHex("80 60"),
    bytesHex("04"),
    bytesHex("80"),
    bytesHex("04 05 01 0D 0A"),
    bytesHex("80 03 02 01 31 00")};

// A frame of one of the four Toptron kinds with random fields, sometimes one byte off.
std::string quadroToptron(std::mt19937& g) {
  auto de = [&](std::string_view conjunto) { return conjunto[g() % conjunto.size()]; };
  std::string q(1, de("ABHI"));
  if (q[0] == 'H') {
    for (int k = 0; k < 14; ++k) q += de("0123456789ABCDEFa");
    for (unsigned k = g() % 19; k > 0; --k) q += g() % 12 == 0 ? de("@\r\n") : de("xA1#\x80 ");
    return q + "@@@";
  }
  q += de("0123456789ABCDEF");
  q += de("0123456789");
  if (q[0] == 'I') return q + de("0123456789*#x");
  for (unsigned k = g() % 16; k > 0; --k) q += de("0123456789");
  if (g() % 3 == 0) {
    q += 'C';
    for (unsigned k = 13 + g() % 3; k > 0; --k) q += de("0123456789");
  }
  return q + de("EEEEC");
}

// A raw message of either type with a right checksum (mostly), data printable or binary.
std::string mensagemFsk(std::mt19937& g) {
  std::string m(1, g() % 2 ? '\x04' : '\x80');
  const unsigned n = g() % 4 == 0 ? g() % 100 : 3 + g() % 30;
  m.push_back(static_cast<char>(n));
  const bool binario = g() % 2;
  for (unsigned k = 0; k < n; ++k) {
    m.push_back(binario ? static_cast<char>(g()) : static_cast<char>('0' + g() % 10));
  }
  if (binario && n > 2 && g() % 2) m[2 + g() % n] = g() % 2 ? '\r' : '\n';
  unsigned soma = 0;
  for (char c : m) soma += static_cast<std::uint8_t>(c);
  m.push_back(static_cast<char>((256 - soma % 256) % 256 + (g() % 5 == 0 ? 1 : 0)));
  return m;
}

std::string gerar(std::mt19937& g, std::size_t alvo) {
  std::string s;
  while (s.size() < alvo) {
    switch (g() % 11) {
      case 8:
        s += quadroToptron(g);
        break;
      case 9:
      case 10:
        s += mensagemFsk(g);
        break;
      case 0:
        s += kMensagens[g() % std::size(kMensagens)];
        break;
      case 1:  // Noise: a few arbitrary bytes.
        for (unsigned k = g() % 6; k > 0; --k) s.push_back(static_cast<char>(g()));
        break;
      case 2:  // A long run of digits, to push frames and lines to their limits.
        s += std::string(g() % 300, static_cast<char>('0' + g() % 10));
        break;
      default: {
        std::string p = kPedacos[g() % std::size(kPedacos)];
        // Sometimes mangled: one byte changed or cut off.
        if (!p.empty() && g() % 4 == 0) p[g() % p.size()] = "AEC@0\r\n\x80"[g() % 8];
        if (!p.empty() && g() % 6 == 0) p.resize(g() % p.size());
        s += p;
      }
    }
  }
  return s;
}

TEST(ParserReferencia, IgualAoAntigoEmSaidaGerada) {
  std::mt19937 g(20261230);
  for (int caso = 0; caso < 600; ++caso) {
    const std::string bytes = gerar(g, 1 + g() % (caso % 10 == 0 ? 9000 : 600));
    const std::uint32_t semente = g();
    const std::size_t maximo = caso % 3 == 0 ? 4 : 256;
    for (const char* modelo : kModelosParser) {
      ASSERT_EQ(primeiraDiferenca(modelo, bytes, semente, maximo), -1)
          << "modelo " << modelo << ", caso " << caso;
    }
  }
}

}  // namespace
}  // namespace tocaviso
