// Finding caller-ID messages in raw bytes and taking the number out of them.

#include <gtest/gtest.h>

#include "apoio/parser_auxiliar.hpp"
#include "bina/fsk.hpp"

namespace tocaviso {
namespace {

// The single data message of date and time 03151412 from 1133334444, and the multiple data message
// carrying the same in its parameters 01 and 02.
const std::string simples = bytesHex("04 12 30 33 31 35 31 34 31 32 31 31 33 33 33 33 34 34 34 34 5B");
const std::string multipla =
    bytesHex("80 16 01 08 30 33 31 35 31 34 31 32 02 0A 31 31 33 33 33 33 34 34 34 34 C6");

// Appends the checksum that makes the bytes add up to 0 modulo 256.
std::string comChecksum(std::string m) {
  unsigned soma = 0;
  for (char c : m) soma += static_cast<unsigned char>(c);
  m.push_back(static_cast<char>((256 - soma % 256) % 256));
  return m;
}

struct casoAchar {
  const char* nome;
  std::string bytes;
  resultadoFSK::Desfecho desfecho;
  std::size_t inicio;
  std::size_t fim;
  std::string numero;
};

class FskAchar : public testing::TestWithParam<casoAchar> {};

TEST_P(FskAchar, DesfechoPosicaoENumero) {
  const casoAchar& c = GetParam();
  resultadoFSK r = acharFSK(c.bytes);
  EXPECT_EQ(r.desfecho, c.desfecho);
  if (c.desfecho != resultadoFSK::nenhum) {
    EXPECT_EQ(r.inicio, c.inicio);
  }
  if (c.desfecho == resultadoFSK::completo) {
    EXPECT_EQ(r.fim, c.fim);
    EXPECT_EQ(r.numero, c.numero);
  }
}

std::string multiplaCorrompida() {
  std::string m = multipla;
  m.back() = static_cast<char>(m.back() + 1);
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    FskCasos, FskAchar,
    testing::Values(
        casoAchar{"simples", simples, resultadoFSK::completo, 0, 21, "1133334444"},
        casoAchar{"multipla", multipla, resultadoFSK::completo, 0, 25, "1133334444"},
        casoAchar{"multiplaDepoisDeLixo", "lixo" + multipla + "resto", resultadoFSK::completo, 4, 29,
                  "1133334444"},
        casoAchar{"checksumErrado", multiplaCorrompida(), resultadoFSK::nenhum, 0, 0, ""},
        casoAchar{"simplesPelaMetade", simples.substr(0, 10), resultadoFSK::incompleto, 0, 0, ""},
        casoAchar{"simplesIncompletaComByteDeControle", bytesHex("04 12 30 31 01 32"),
                  resultadoFSK::nenhum, 0, 0, ""},
        casoAchar{"multiplaIncompletaComQualquerByte", bytesHex("80 10 01 FF 00"), resultadoFSK::incompleto,
                  0, 0, ""},
        casoAchar{"tipoNoUltimoByte", "abc\x80", resultadoFSK::incompleto, 3, 0, ""},
        casoAchar{"quatroNoUltimoByte", std::string("abc\x04"), resultadoFSK::incompleto, 3, 0, ""},
        casoAchar{"comprimentoDois", bytesHex("80 02 02 00 7C"), resultadoFSK::nenhum, 0, 0, ""},
        casoAchar{"comprimento97", bytesHex("80 61 00"), resultadoFSK::nenhum, 0, 0, ""},
        casoAchar{"soDataEHora", comChecksum(bytesHex("04 08 30 33 31 35 31 34 31 32")),
                  resultadoFSK::completo, 0, 11, ""},
        casoAchar{"numeroPrivado", comChecksum(bytesHex("80 03 02 01 50")), resultadoFSK::completo, 0, 6,
                  ""},
        casoAchar{"semParametro02", comChecksum(bytesHex("80 0A 01 08 30 33 31 35 31 34 31 32")),
                  resultadoFSK::completo, 0, 13, ""},
        // The checksum of the outer frame fails; the scan goes on one byte after its type byte and
        // finds the valid message inside it.
        casoAchar{"mensagemDentroDeOutraInvalida", bytesHex("80 20") + simples + std::string(12, 'x'),
                  resultadoFSK::completo, 2, 23, "1133334444"},
        casoAchar{"nada", "sem mensagem nenhuma", resultadoFSK::nenhum, 0, 0, ""},
        casoAchar{"vazio", "", resultadoFSK::nenhum, 0, 0, ""}),
    [](const testing::TestParamInfo<casoAchar>& i) { return std::string(i.param.nome); });

struct casoNumero {
  const char* nome;
  std::string mensagem;
  bool comChecksum;
  std::string numero;
};

class FskNumero : public testing::TestWithParam<casoNumero> {};

TEST_P(FskNumero, Numero) {
  EXPECT_EQ(numeroFSK(GetParam().mensagem, GetParam().comChecksum), GetParam().numero);
}

INSTANTIATE_TEST_SUITE_P(
    FskCasos, FskNumero,
    testing::Values(
        casoNumero{"simples", simples, true, "1133334444"},
        casoNumero{"multipla", multipla, true, "1133334444"},
        casoNumero{"multiplaSemChecksum", multipla.substr(0, multipla.size() - 1), false, "1133334444"},
        // A modem's hex text cut short: the data run to the end of what is there.
        casoNumero{"comprimentoMaiorQueOsBytes", bytesHex("80 40 02 04 31 32 33 34"), false, "1234"},
        casoNumero{"cortadaComChecksum", bytesHex("04 40 30 33 31 35 31 34 31 32 31 31 FF"), true, "11"},
        casoNumero{"parametroAlemDoFim", bytesHex("80 06 02 09 31 32 33 34"), false, ""},
        casoNumero{"primeiroParametro02Decide", bytesHex("80 08 02 01 50 02 03 31 32 33"), false, ""},
        casoNumero{"letraNaSimples", bytesHex("04 0A 30 33 31 35 31 34 31 32 4F 00"), true, ""},
        casoNumero{"outroTipo", bytesHex("82 04 02 02 31 32 00"), true, ""},
        casoNumero{"curtaDemais", bytesHex("80 01 02"), false, ""}),
    [](const testing::TestParamInfo<casoNumero>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace tocaviso
