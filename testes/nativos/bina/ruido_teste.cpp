// A device that floods the line with random bytes for a long time: the parser keeps its buffer
// bounded, and a valid frame or line sent after the flood still gives its call.

#include <random>
#include <string>

#include <gtest/gtest.h>

#include "apoio/parser_auxiliar.hpp"
#include "bina/parser.hpp"

namespace tocaviso {
namespace {

struct CasoRuido {
  const char* modelo;
  std::string depois;  // what the device sends once the noise stops
  Chamada esperada;
};

class ParserRuido : public ::testing::TestWithParam<CasoRuido> {};

TEST_P(ParserRuido, ChamadaDepoisDeUmMinutoDeRuido) {
  const CasoRuido& c = GetParam();
  Parser p(*modeloDoNome(c.modelo));
  std::mt19937 gerador(115200);
  // A minute at 115 200 baud: 11 520 bytes a second, in reads of 256.
  std::string leitura(256, '\0');
  for (int i = 0; i < 11520 * 60 / 256; ++i) {
    for (char& b : leitura) b = static_cast<char>(gerador());
    (void)p.alimentar(leitura);
    ASSERT_LE(p.pendentes(), kLimitePendente + leitura.size());
  }
  // Whatever the noise left behind is flushed by the silence before the call, as the session does.
  (void)p.ocioso();
  std::vector<Chamada> achadas = p.alimentar(c.depois);
  for (auto& x : p.ocioso()) achadas.push_back(x);
  EXPECT_EQ(achadas, std::vector<Chamada>{c.esperada});
}

INSTANTIATE_TEST_SUITE_P(
    Modelos, ParserRuido,
    ::testing::Values(
        CasoRuido{"auto", "A0111133334444E", {"1133334444", "1", "toptron"}},
        CasoRuido{"toptron", "A0211133334444E", {"1133334444", "2", "toptron"}},
        CasoRuido{"modem", "NMBR = 1133334444\r\n", {"1133334444", "", "modem"}},
        CasoRuido{"icbox",
                  "0123456789001133334444EXXXXXXXXXXXXXXXIYYYYYY\r\n",
                  {"001133334444", "", "icbox"}},
        CasoRuido{"generico",
                  bytesHex("04 12 30 33 31 35 31 34 31 32 31 31 33 33 33 33 34 34 34 34 5B"),
                  {"1133334444", "", "fsk"}}),
    [](const auto& info) { return std::string(info.param.modelo); });

}  // namespace
}  // namespace tocaviso
