// Finding caller-ID messages in raw bytes and taking the number out of them.

#include <gtest/gtest.h>

#include "apoio/parser_auxiliar.hpp"
#include "bina/fsk.hpp"

namespace tocaviso {
namespace {

// The single data message of date and time 03151412 from 1133334444, and the multiple data message
// carrying the same in its parameters 01 and 02.
const std::string kSimples =
    bytesHex("04 12 30 33 31 35 31 34 31 32 31 31 33 33 33 33 34 34 34 34 5B");
const std::string kMultipla =
    bytesHex("80 16 01 08 30 33 31 35 31 34 31 32 02 0A 31 31 33 33 33 33 34 34 34 34 C6");

// Appends the checksum that makes the bytes add up to 0 modulo 256.
std::string comChecksum(std::string m) {
  unsigned soma = 0;
  for (char c : m) soma += static_cast<unsigned char>(c);
  m.push_back(static_cast<char>((256 - soma % 256) % 256));
  return m;
}

struct CasoAchar {
  const char* nome;
  std::string bytes;
  ResultadoFsk::Desfecho desfecho;
  std::size_t inicio;
  std::size_t fim;
  NumeroFsk chamador;
};

class FskAchar : public testing::TestWithParam<CasoAchar> {};

TEST_P(FskAchar, DesfechoPosicaoENumero) {
  const CasoAchar& c = GetParam();
  ResultadoFsk r = acharFSK(c.bytes);
  EXPECT_EQ(r.desfecho, c.desfecho);
  if (c.desfecho != ResultadoFsk::Nenhum) {
    EXPECT_EQ(r.inicio, c.inicio);
  }
  if (c.desfecho == ResultadoFsk::Completo) {
    EXPECT_EQ(r.fim, c.fim);
    EXPECT_EQ(r.chamador, c.chamador);
  }
}

std::string multiplaCorrompida() {
  std::string m = kMultipla;
  m.back() = static_cast<char>(m.back() + 1);
  return m;
}

INSTANTIATE_TEST_SUITE_P(
    FskCasos, FskAchar,
    testing::Values(
        CasoAchar{"simples", kSimples, ResultadoFsk::Completo, 0, 21, {"1133334444"}},
        CasoAchar{"multipla", kMultipla, ResultadoFsk::Completo, 0, 25, {"1133334444"}},
        CasoAchar{"multiplaDepoisDeLixo",
                  "lixo" + kMultipla + "resto",
                  ResultadoFsk::Completo,
                  4,
                  29,
                  {"1133334444"}},
        CasoAchar{"checksumErrado", multiplaCorrompida(), ResultadoFsk::Nenhum, 0, 0, {}},
        CasoAchar{"simplesPelaMetade", kSimples.substr(0, 10), ResultadoFsk::Incompleto, 0, 0, {}},
        CasoAchar{"simplesIncompletaComByteDeControle",
                  bytesHex("04 12 30 31 01 32"),
                  ResultadoFsk::Nenhum,
                  0,
                  0,
                  {}},
        CasoAchar{"multiplaIncompletaComQualquerByte",
                  bytesHex("80 10 01 FF 00"),
                  ResultadoFsk::Incompleto,
                  0,
                  0,
                  {}},
        CasoAchar{"tipoNoUltimoByte", "abc\x80", ResultadoFsk::Incompleto, 3, 0, {}},
        CasoAchar{"quatroNoUltimoByte", std::string("abc\x04"), ResultadoFsk::Incompleto, 3, 0, {}},
        CasoAchar{"comprimentoDois", bytesHex("80 02 02 00 7C"), ResultadoFsk::Nenhum, 0, 0, {}},
        CasoAchar{"comprimento97", bytesHex("80 61 00"), ResultadoFsk::Nenhum, 0, 0, {}},
        CasoAchar{"soDataEHora",
                  comChecksum(bytesHex("04 08 30 33 31 35 31 34 31 32")),
                  ResultadoFsk::Completo,
                  0,
                  11,
                  {}},
        CasoAchar{"numeroPrivado",
                  comChecksum(bytesHex("80 03 02 01 50")),
                  ResultadoFsk::Completo,
                  0,
                  6,
                  {"", MotivoSemNumero::Privado}},
        CasoAchar{"semParametro02",
                  comChecksum(bytesHex("80 0A 01 08 30 33 31 35 31 34 31 32")),
                  ResultadoFsk::Completo,
                  0,
                  13,
                  {"", MotivoSemNumero::NaoEnviado, "03151412"}},
        // The checksum of the outer frame fails; the scan goes on one byte after its type byte and
        // finds the valid message inside it.
        CasoAchar{"mensagemDentroDeOutraInvalida",
                  bytesHex("80 20") + kSimples + std::string(12, 'x'),
                  ResultadoFsk::Completo,
                  2,
                  23,
                  {"1133334444"}},
        CasoAchar{"nada", "sem mensagem nenhuma", ResultadoFsk::Nenhum, 0, 0, {}},
        CasoAchar{"vazio", "", ResultadoFsk::Nenhum, 0, 0, {}}),
    [](const testing::TestParamInfo<CasoAchar>& i) { return std::string(i.param.nome); });

struct CasoNumero {
  const char* nome;
  std::string mensagem;
  bool comChecksum;
  NumeroFsk chamador;
};

class FskNumero : public testing::TestWithParam<CasoNumero> {};

TEST_P(FskNumero, Numero) {
  EXPECT_EQ(numeroFSK(GetParam().mensagem, GetParam().comChecksum), GetParam().chamador);
}

INSTANTIATE_TEST_SUITE_P(
    FskCasos, FskNumero,
    testing::Values(
        CasoNumero{"simples", kSimples, true, {"1133334444"}},
        CasoNumero{"multipla", kMultipla, true, {"1133334444"}},
        CasoNumero{"multiplaSemChecksum",
                   kMultipla.substr(0, kMultipla.size() - 1),
                   false,
                   {"1133334444"}},
        // A modem's hex text cut short: the data run to the end of what is there.
        CasoNumero{
            "comprimentoMaiorQueOsBytes", bytesHex("80 40 02 04 31 32 33 34"), false, {"1234"}},
        CasoNumero{
            "cortadaComChecksum", bytesHex("04 40 30 33 31 35 31 34 31 32 31 31 FF"), true, {"11"}},
        CasoNumero{"parametroAlemDoFim", bytesHex("80 06 02 09 31 32 33 34"), false, {}},
        CasoNumero{"primeiroParametro02Decide",
                   bytesHex("80 08 02 01 50 02 03 31 32 33"),
                   false,
                   {"", MotivoSemNumero::Privado}},
        CasoNumero{"letraNaSimples", bytesHex("04 0A 30 33 31 35 31 34 31 32 4F 00"), true, {}},
        CasoNumero{"outroTipo", bytesHex("82 04 02 02 31 32 00"), true, {}},
        CasoNumero{"curtaDemais", bytesHex("80 01 02"), false, {}},
        // What the number's place or the absence-reason parameter says of a caller without one.
        CasoNumero{"simplesPrivada",
                   bytesHex("04 09 30 33 31 35 31 34 31 32 50"),
                   false,
                   {"", MotivoSemNumero::Privado, "03151412"}},
        CasoNumero{"simplesIndisponivel",
                   bytesHex("04 09 30 33 31 35 31 34 31 32 4F 00"),
                   true,
                   {"", MotivoSemNumero::Indisponivel, "03151412"}},
        CasoNumero{"simplesOutraLetra", bytesHex("04 09 30 33 31 35 31 34 31 32 58"), false, {}},
        CasoNumero{"multiplaNumeroIndisponivel",
                   bytesHex("80 03 02 01 4F"),
                   false,
                   {"", MotivoSemNumero::Indisponivel}},
        CasoNumero{"multiplaAusenciaPrivada",
                   bytesHex("80 0D 01 08 30 33 31 35 31 34 31 32 04 01 50"),
                   false,
                   {"", MotivoSemNumero::Privado, "03151412"}},
        CasoNumero{"multiplaAusenciaIndisponivel",
                   bytesHex("80 0D 01 08 30 33 31 35 31 34 31 32 04 01 4F"),
                   false,
                   {"", MotivoSemNumero::Indisponivel, "03151412"}},
        CasoNumero{"multiplaAusenciaEDepoisONumero",
                   bytesHex("80 08 04 01 50 02 03 31 32 33"),
                   false,
                   {"123"}},
        CasoNumero{"multiplaAusenciaComOutraMarca", bytesHex("80 03 04 01 58"), false, {}},
        // Without a date, a message naming nobody is no call: noise whose sum held by chance.
        CasoNumero{"multiplaSemNadaNemData", bytesHex("80 03 07 01 41"), false, {}},
        CasoNumero{
            "multiplaDataComLetras", bytesHex("80 0A 01 08 30 33 31 35 31 34 31 58"), false, {}},
        CasoNumero{"multiplaSemNumeroCortada",
                   bytesHex("80 0E 01 08 30 33 31 35 31 34 31 32 07 05 41"),
                   false,
                   {}}),
    [](const testing::TestParamInfo<CasoNumero>& i) { return std::string(i.param.nome); });

}  // namespace
}  // namespace tocaviso
