// The stream parser fed as a serial session feeds it: worked device outputs, every split of them,
// the recognisers each model runs, and input that is broken or never ends.

#include <random>

#include <gtest/gtest.h>

#include "apoio/parser_auxiliar.hpp"
#include "bina/fsk.hpp"
#include "bina/parser.hpp"

namespace tocaviso {
namespace {

using Chamadas = std::vector<Chamada>;

Chamada toptron(std::string numero, std::string linha) {
  return {std::move(numero), std::move(linha), "toptron"};
}
Chamada de(std::string numero, std::string origem) {
  return {std::move(numero), "", std::move(origem)};
}

constexpr MotivoSemNumero kPrivado = MotivoSemNumero::Privado;
constexpr MotivoSemNumero kIndisponivel = MotivoSemNumero::Indisponivel;
constexpr MotivoSemNumero kNaoEnviado = MotivoSemNumero::NaoEnviado;
Chamada semNumero(std::string origem, MotivoSemNumero motivo, std::string hora = {}) {
  return {"", "", std::move(origem), motivo, std::move(hora)};
}

Chamadas alimentar(Parser& p, const std::vector<std::string>& pedacos) {
  Chamadas todas;
  for (const auto& pedaco : pedacos) {
    for (auto& c : p.alimentar(pedaco)) todas.push_back(std::move(c));
  }
  return todas;
}

Chamadas alimentar(std::string_view modelo, const std::vector<std::string>& pedacos) {
  Parser p(*modeloDoNome(modelo));
  return alimentar(p, pedacos);
}

std::string juntos(const std::vector<std::string>& pedacos) {
  std::string s;
  for (const auto& p : pedacos) s += p;
  return s;
}

// A session reads whatever the line holds at that moment, so the calls must not depend on where
// the reads cut the bytes: every cut into two reads, and one byte per read.
void conferirDivisoes(std::string_view modelo, const std::string& bytes, const Chamadas& esperado) {
  for (std::size_t k = 0; k <= bytes.size(); ++k) {
    EXPECT_EQ(alimentar(modelo, {bytes.substr(0, k), bytes.substr(k)}), esperado)
        << "dividido em " << k;
  }
  std::vector<std::string> umAUm;
  for (char c : bytes) umAUm.emplace_back(1, c);
  EXPECT_EQ(alimentar(modelo, umAUm), esperado) << "um byte por vez";
}

const std::string kRegistroIcBox = "0123456789001133334444EXXXXXXXXXXXXXXXIYYYYYY";
const std::string kFskSimples =
    bytesHex("04 12 30 33 31 35 31 34 31 32 31 31 33 33 33 33 34 34 34 34 5B");
const std::string kFskMultipla =
    bytesHex("80 16 01 08 30 33 31 35 31 34 31 32 02 0A 31 31 33 33 33 33 34 34 34 34 C6");

// The longest message a length byte allows (255 data bytes), its number in the last 11 of them,
// with more hex digits after it than any message holds.
std::string mesgMaisLongo() {
  std::string hex = "MESG=80FF01F0";
  for (int i = 0; i < 240; ++i) hex += "30";
  hex += "020B3131333333333434343435";
  for (int i = 0; i < 60; ++i) hex += "00";
  return hex + "\r\n";
}

std::string comPosicao(std::string s, std::size_t pos, char c) {
  s[pos] = c;
  return s;
}

struct Exemplo {
  const char* nome;
  const char* modelo;
  std::vector<std::string> pedacos;
  Chamadas esperado;
};

class ParserExemplos : public testing::TestWithParam<Exemplo> {};

TEST_P(ParserExemplos, InteiroEmPedacosEEmCadaDivisao) {
  const Exemplo& e = GetParam();
  EXPECT_EQ(alimentar(e.modelo, e.pedacos), e.esperado);
  conferirDivisoes(e.modelo, juntos(e.pedacos), e.esperado);
}

INSTANTIATE_TEST_SUITE_P(
    ParserDispositivos, ParserExemplos,
    testing::Values(
        Exemplo{"toptronA", "toptron", {"A0111133334444E"}, {toptron("1133334444", "1")}},
        Exemplo{"toptronComDataHora",
                "toptron",
                {"A0211133334444C15031412000000E"},
                {toptron("1133334444", "2")}},
        Exemplo{"toptronEmDoisPedacos",
                "toptron",
                {"A01111333", "34444E"},
                {toptron("1133334444", "1")}},
        Exemplo{"toptronBSilencioso",
                "toptron",
                {"B0211133334444EA0311122223333E"},
                {toptron("1122223333", "3")}},
        Exemplo{"toptronHeI", "toptron", {"xyzH0123456789ABCDEF@@@I025"}, {}},
        Exemplo{"toptronNumeroVazio", "toptron", {"A011E"}, {}},
        Exemplo{"icbox", "icbox", {kRegistroIcBox + "\r\n"}, {de("001133334444", "icbox")}},
        Exemplo{"icboxSaida", "icbox", {comPosicao(kRegistroIcBox, 22, 'S') + "\r\n"}, {}},
        Exemplo{
            "modemNMBR",
            "modem",
            {"RING\r\n\r\nDATE = 0315\r\nTIME = 1412\r\nNMBR = 1133334444\r\nNAME = FULANO\r\n"},
            {de("1133334444", "modem")}},
        Exemplo{"modemCLIPInternacional",
                "modem",
                {"+CLIP: \"+551133334444\",145\r\n"},
                {de("+551133334444", "modem")}},
        Exemplo{"modemMESG",
                "modem",
                {"MESG = 801601083033313531343132020A31313333333334343434C6\r\n"},
                {de("1133334444", "modem")}},
        Exemplo{"modemSoDigitos", "modem", {"1133334444\r\n"}, {}},
        Exemplo{"genericoFSK", "generico", {kFskSimples}, {de("1133334444", "fsk")}},
        Exemplo{"genericoFSKEmDoisPedacos",
                "generico",
                {kFskSimples.substr(0, 9), kFskSimples.substr(9)},
                {de("1133334444", "fsk")}},
        Exemplo{"genericoTexto",
                "generico",
                {"Chamada 1133334444 em 15/03\r\n"},
                {de("1133334444", "generico")}},
        Exemplo{"genericoUltimoDosMaiores",
                "generico",
                {"12345678 e 87654321\r\n"},
                {de("87654321", "generico")}},
        Exemplo{"genericoCurtoDemais", "generico", {"Tel (11)3333-4444\r\n"}, {}},
        Exemplo{"genericoDDN", "generico", {"DDN_NMBR = 1133334444\r\n"}, {}},
        Exemplo{"autoFSKEntreTexto",
                "auto",
                {"lixo ## " + kFskMultipla + "fim\r\n"},
                {de("1133334444", "fsk")}},
        Exemplo{"modemCallerNumber",
                "modem",
                {"CALLER NUMBER: (11) 3333-4444\r\n"},
                {de("1133334444", "modem")}},
        Exemplo{"modemCLIPNacional",
                "modem",
                {"+CLIP: \"1133334444\",129\r\n"},
                {de("1133334444", "modem")}}),
    [](const testing::TestParamInfo<Exemplo>& i) { return std::string(i.param.nome); });

// Variants of the modem lines: keys, case, word boundaries, and the order of the rules.
INSTANTIATE_TEST_SUITE_P(
    ParserLinhasDeModem, ParserExemplos,
    testing::Values(
        Exemplo{"minusculas",
                "modem",
                {"nmbr=1133334444\r\ncaller id : 2133334444\r\ncid:3133334444\r\n"},
                {de("1133334444", "modem"), de("2133334444", "modem"), de("3133334444", "modem")}},
        Exemplo{"clid", "modem", {"CLID = 4133334444\n"}, {de("4133334444", "modem")}},
        Exemplo{"mesgMinusculo",
                "modem",
                {"mesg=801601083033313531343132020a31313333333334343434c6\r"},
                {de("1133334444", "modem")}},
        // An odd count of hex digits: the last one is dropped.
        Exemplo{"mesgImpar",
                "modem",
                {"MESG = 801601083033313531343132020A31313333333334343434C6F\r\n"},
                {de("1133334444", "modem")}},
        Exemplo{"mesgSemNumero", "modem", {"MESG = 0408303331353134313200\r\n"}, {}},
        Exemplo{
            "mesgMaisLongoQueAMensagem", "modem", {mesgMaisLongo()}, {de("11333344445", "modem")}},
        // A private caller: the key is there, the number is a letter, and nothing later in the line
        // may stand in for it.
        Exemplo{"numeroPrivado", "auto", {"NMBR = P\r\n"}, {semNumero("modem", kPrivado)}},
        Exemplo{"chaveColadaEmPalavra", "modem", {"XNMBR = 1133334444\r\n"}, {}},
        Exemplo{"clipSemLimite",
                "modem",
                {"+CLIP: \"123456789012345678901\",129\r\n"},
                {de("123456789012345678901", "modem")}},
        Exemplo{
            "clipSemAspas", "modem", {"+clip:   5133334444,129\r\n"}, {de("5133334444", "modem")}},
        Exemplo{"ignoradaMesmoComDigitos", "auto", {"  DATE : 20260315 1412\r\n"}, {}},
        Exemplo{"crELfSozinhos",
                "modem",
                {"NMBR=1\rNMBR=2\n\n\rNMBR=3\r\n"},
                {de("1", "modem"), de("2", "modem"), de("3", "modem")}}),
    [](const testing::TestParamInfo<Exemplo>& i) { return std::string(i.param.nome); });

// Input broken half-way: the good parts still give their calls and the bad ones nothing.
INSTANTIATE_TEST_SUITE_P(
    ParserMeioQuebrado, ParserExemplos,
    testing::Values(
        Exemplo{"toptronQuebradoAntesDeUmBom",
                "toptron",
                {std::string("A0111\x00\xff", 7) + "A0211133334444E"},
                {toptron("1133334444", "2")}},
        Exemplo{"fskCorrompidaAntesDeUmaBoa",
                "generico",
                {kFskSimples.substr(0, 20) + "\x01" + kFskMultipla},
                {de("1133334444", "fsk")}},
        Exemplo{"mesgCurtoDemais",
                "modem",
                {"MESG = 8016010830\r\nNMBR = 1133334444\r\n"},
                {de("1133334444", "modem")}},
        Exemplo{"registroCurto",
                "icbox",
                {kRegistroIcBox.substr(1) + "\r\n" + kRegistroIcBox + "\r\n"},
                {de("001133334444", "icbox")}},
        Exemplo{"icboxZeros", "icbox", {"0123456789000000000000EXXXXXXXXXXXXXXXIYYYYYY\r\n"}, {}},
        Exemplo{
            "icboxSoLetras", "icbox", {"0123456789ABCDEFGHIJKLEXXXXXXXXXXXXXXXIYYYYYY\r\n"}, {}},
        Exemplo{"quinzeDigitos", "generico", {"Fone 123456789012345\r\n"}, {}},
        Exemplo{"bytesDeControleEmVolta",
                "generico",
                {std::string("\x01\x02 1133334444 \x7f\x1b\r\n")},
                {de("1133334444", "generico")}}),
    [](const testing::TestParamInfo<Exemplo>& i) { return std::string(i.param.nome); });

// A caller-ID message as the exchange sends it: type, length, the data, and the checksum that makes
// the bytes add up to 0 modulo 256.
std::string mensagem(std::string_view hex) {
  std::string m = bytesHex(hex);
  m.insert(m.begin() + 1, static_cast<char>(m.size() - 1));
  unsigned soma = 0;
  for (char c : m) soma += static_cast<unsigned char>(c);
  m.push_back(static_cast<char>((256 - soma % 256) % 256));
  return m;
}
// Date and time 03151412, as both formats carry them.
constexpr std::string_view kDataHora = "30 33 31 35 31 34 31 32";

// The hex text a modem writes after "MESG =" for the bytes of a message.
std::string emHex(std::string_view bytes) {
  static constexpr char kDigitos[] = "0123456789ABCDEF";
  std::string r;
  for (unsigned char b : bytes) {
    r += kDigitos[b >> 4];
    r += kDigitos[b & 15];
  }
  return r;
}

// A call whose number the caller withheld or the exchange could not give is still a call: every
// format that can say so gives one without a number, with the reason. Marks the formats do not
// define give none, as before.
INSTANTIATE_TEST_SUITE_P(
    ParserSemNumero, ParserExemplos,
    testing::Values(
        Exemplo{"modemPrivado",
                "modem",
                {"RING\r\nDATE = 0315\r\nTIME = 1412\r\nNMBR = P\r\n"},
                {semNumero("modem", kPrivado)}},
        Exemplo{
            "modemIndisponivel", "modem", {"NMBR = O\r\n"}, {semNumero("modem", kIndisponivel)}},
        Exemplo{"chaveSemNumeroNoAuto",
                "auto",
                {"CALLER ID: O\r\nCID: P\r\n"},
                {semNumero("modem", kIndisponivel), semNumero("modem", kPrivado)}},
        Exemplo{"chaveComOutraLetra", "modem", {"NMBR = X\r\nNMBR = PRIVATE\r\nNMBR =\r\n"}, {}},
        Exemplo{"mesgSimplesPrivada",
                "modem",
                {"MESG = " + emHex(mensagem(std::string("04 ") + std::string(kDataHora) + " 50")) +
                 "\r\n"},
                {semNumero("modem", kPrivado, "03151412")}},
        Exemplo{"mesgMultiplaIndisponivel",
                "modem",
                {"MESG = " + emHex(mensagem("80 01 08 " + std::string(kDataHora) + " 04 01 4F")) +
                 "\r\n"},
                {semNumero("modem", kIndisponivel, "03151412")}},
        Exemplo{"fskSimplesPrivada",
                "generico",
                {mensagem(std::string("04 ") + std::string(kDataHora) + " 50")},
                {semNumero("fsk", kPrivado, "03151412")}},
        Exemplo{"fskSimplesIndisponivel",
                "auto",
                {mensagem(std::string("04 ") + std::string(kDataHora) + " 4F")},
                {semNumero("fsk", kIndisponivel, "03151412")}},
        Exemplo{"fskMultiplaNumeroPrivado",
                "generico",
                {mensagem("80 01 08 " + std::string(kDataHora) + " 02 01 50")},
                {semNumero("fsk", kPrivado, "03151412")}},
        Exemplo{"fskMultiplaAusenciaIndisponivel",
                "auto",
                {mensagem("80 01 08 " + std::string(kDataHora) + " 04 01 4F 07 01 4F")},
                {semNumero("fsk", kIndisponivel, "03151412")}},
        Exemplo{"fskMultiplaSemNumeroNemMotivo",
                "generico",
                {mensagem("80 01 08 " + std::string(kDataHora))},
                {semNumero("fsk", kNaoEnviado, "03151412")}},
        Exemplo{"fskSimplesSoDataEHora",
                "generico",
                {mensagem(std::string("04 ") + std::string(kDataHora))},
                {}}),
    [](const testing::TestParamInfo<Exemplo>& i) { return std::string(i.param.nome); });

// Every line that ends before a frame is read, in the order of the bytes; only the piece of a
// line that the frame cuts goes with it.
INSTANTIATE_TEST_SUITE_P(
    ParserAntesDoQuadro, ParserExemplos,
    testing::Values(Exemplo{"linhaAntesDoToptron",
                            "auto",
                            {"Fone 1199998888\r\nA0211133334444E"},
                            {de("1199998888", "generico"), toptron("1133334444", "2")}},
                    Exemplo{"modemAntesDoToptron",
                            "auto",
                            {"RING\r\nNMBR = 2133334444\r\nNAME = FULANO\r\nA0211133334444E"},
                            {de("2133334444", "modem"), toptron("1133334444", "2")}},
                    Exemplo{"pedacoDeLinhaVaiComOQuadro",
                            "auto",
                            {"Fone 1199998888A0211133334444E"},
                            {toptron("1133334444", "2")}},
                    Exemplo{"linhaEMensagemAntesDoToptron",
                            "auto",
                            {"Fone 1199998888\r\n" + kFskSimples + "A0211133334444E"},
                            {de("1199998888", "generico"), de("1133334444", "fsk"),
                             toptron("1133334444", "2")}},
                    Exemplo{"linhaAntesDaMensagem",
                            "generico",
                            {"NMBR = 2133334444\r\n" + kFskMultipla},
                            {de("2133334444", "modem"), de("1133334444", "fsk")}},
                    Exemplo{
                        "mensagemCortadaPeloQuadro",
                        "auto",
                        {"Fone 1199998888\r\n" + kFskMultipla.substr(0, 12) + "A0211133334444E"},
                        {de("1199998888", "generico"), toptron("1133334444", "2")}}),
    [](const testing::TestParamInfo<Exemplo>& i) { return std::string(i.param.nome); });

TEST(ParserModelos, CadaModeloRodaSoSeusReconhecedores) {
  const std::vector<std::pair<std::string, Chamada>> entradas = {
      {"A0111133334444E", toptron("1133334444", "1")},
      {kFskSimples, de("1133334444", "fsk")},
      {kRegistroIcBox + "\r\n", de("001133334444", "icbox")},
      {"NMBR = 2133334444\r\n", de("2133334444", "modem")},
      {"Fone 3133334444\r\n", de("3133334444", "generico")},
  };
  // Rows: models; columns: the inputs above, in order.
  const std::vector<std::pair<const char*, std::vector<bool>>> tabela = {
      {"auto", {true, true, true, true, true}},
      {"toptron", {true, false, false, false, false}},
      {"icbox", {false, false, true, false, false}},
      {"modem", {false, false, false, true, false}},
      {"generico", {false, true, false, true, true}},
  };
  for (const auto& [modelo, acha] : tabela) {
    for (std::size_t i = 0; i < entradas.size(); ++i) {
      Chamadas esperado;
      if (acha[i]) esperado.push_back(entradas[i].second);
      EXPECT_EQ(alimentar(modelo, {entradas[i].first}), esperado) << modelo << ", entrada " << i;
    }
  }
}

TEST(ParserOrdem, NaOrdemDosBytes) {
  Parser p(Modelo::Auto);
  Chamadas c = p.alimentar("A0111133334444E" + kFskMultipla + "NMBR = 2133334444\r\n");
  EXPECT_EQ(c, (Chamadas{toptron("1133334444", "1"), de("1133334444", "fsk"),
                         de("2133334444", "modem")}));
  EXPECT_EQ(p.pendentes(), 0u);
}

TEST(ParserToptron, IdlePerdeQuadroPelaMetade) {
  Parser p(Modelo::Toptron);
  EXPECT_TRUE(p.alimentar("A01111333").empty());
  EXPECT_TRUE(p.ocioso().empty());
  EXPECT_EQ(p.pendentes(), 0u);
  EXPECT_TRUE(p.alimentar("34444E").empty());
}

TEST(ParserToptron, TudoConsumidoSemChamada) {
  Parser p(Modelo::Toptron);
  EXPECT_TRUE(p.alimentar("xyzH0123456789ABCDEF@@@I025").empty());
  EXPECT_EQ(p.pendentes(), 0u);
}

TEST(ParserIcBox, RegistroDeSaidaNoAutoNaoViraGenerico) {
  // "S" at 22 and "I" at 38: an outgoing call. Its digits would pass the generic rule, which must
  // not be tried on a record.
  std::string saida = comPosicao("0123456789  1133334444SXXXXXXXXXXXXXXXIYYYYYY", 22, 'S');
  EXPECT_EQ(alimentar("auto", {saida + "\r\n"}), Chamadas{});
}

TEST(ParserIdle, LinhaSemTerminador) {
  Parser p(Modelo::Generico);
  EXPECT_TRUE(p.alimentar("Chamada 1133334444").empty());
  EXPECT_EQ(p.ocioso(), (Chamadas{de("1133334444", "generico")}));
  EXPECT_EQ(p.pendentes(), 0u);
  EXPECT_TRUE(p.ocioso().empty());
}

TEST(ParserLimite, CincoMilBytesSemFimDeLinha) {
  for (const char* modelo : {"auto", "generico"}) {
    std::string longo = std::string(3000, 'x') + " 1133334444 " + std::string(2000 - 12, 'y');
    Parser p(*modeloDoNome(modelo));
    Chamadas achadas;
    std::size_t antes = 0;
    for (std::size_t i = 0; i < longo.size(); i += 256) {
      auto c = p.alimentar(longo.substr(i, 256));
      // The call comes in the very read that pushes the buffer past the limit, and it empties it.
      if (!c.empty()) {
        EXPECT_GT(antes + std::min<std::size_t>(256, longo.size() - i), kLimitePendente) << modelo;
        EXPECT_EQ(p.pendentes(), 0u);
      }
      for (auto& x : c) achadas.push_back(x);
      antes = p.pendentes();
      EXPECT_LE(p.pendentes(), kLimitePendente);
    }
    EXPECT_EQ(achadas, (Chamadas{de("1133334444", "generico")})) << modelo;
  }
}

TEST(ParserFSK, MensagemIncompletaSeguraALinhaAte99Bytes) {
  // 80 hex with length 96: until its 99 bytes are in, the CR LF inside them is not a line end.
  std::string dados = "Fone 1133334444\r\n";
  dados.resize(96, ' ');
  const std::string quadro = "\x80\x60" + dados + "Z";
  ASSERT_NE(acharFSK(quadro).desfecho, ResultadoFsk::Completo) << "the checksum must be wrong";
  for (const char* modelo : {"auto", "generico"}) {
    Parser p(*modeloDoNome(modelo));
    EXPECT_TRUE(p.alimentar(quadro.substr(0, 30)).empty()) << modelo;
    EXPECT_TRUE(p.alimentar(quadro.substr(30, 50)).empty()) << modelo;
    // Complete now; the checksum fails, so the bytes are plain lines after all.
    EXPECT_EQ(p.alimentar(quadro.substr(80) + "\r\n"), (Chamadas{de("1133334444", "generico")}))
        << modelo;
    EXPECT_EQ(p.pendentes(), 0u);
  }
  // The other models split lines at once.
  EXPECT_EQ(alimentar("modem", {"NMBR=1133334444\x80\x60\r\n"}),
            (Chamadas{de("1133334444", "modem")}));
}

TEST(ParserFSK, TipoSozinhoNoFimSeguraOResto) {
  Parser p(Modelo::Generico);
  EXPECT_EQ(p.alimentar("Fone 1133334444\r\nFone 2133334444\x04"),
            (Chamadas{de("1133334444", "generico")}));
  EXPECT_EQ(p.pendentes(), 16u);
  EXPECT_EQ(p.alimentar("\r\n"), (Chamadas{de("2133334444", "generico")}));
}

TEST(ParserLimite, EntradaAleatoriaNuncaPassaDoLimite) {
  std::mt19937 gerador(20260315);
  for (const char* modelo : {"auto", "toptron", "icbox", "modem", "generico"}) {
    Parser p(*modeloDoNome(modelo));
    for (int i = 0; i < 400; ++i) {
      std::string pedaco(1 + gerador() % 256, '\0');
      // Mostly bytes without line ends, some made of device-looking characters.
      for (char& c : pedaco)
        c = (i % 3 == 0) ? "A0123456789EBCHI@\x80\x04"[gerador() % 19]
                         : static_cast<char>(gerador());
      for (const auto& c : p.alimentar(pedaco)) EXPECT_FALSE(c.numero.empty());
      EXPECT_LE(p.pendentes(), kLimitePendente) << modelo;
    }
    p.ocioso();
    EXPECT_EQ(p.pendentes(), 0u);
  }
}

TEST(ParserFeed, BytesSemSinal) {
  Parser p(Modelo::Modem);
  const std::vector<std::uint8_t> bytes = {'N', 'M', 'B', 'R', '=', '1', '2', '\r'};
  EXPECT_EQ(p.alimentar(std::span<const std::uint8_t>(bytes)), (Chamadas{de("12", "modem")}));
}

// Line ends are looked for eight bytes at a time. Bytes one bit away from CR or LF, and those that
// a borrow from a line end below them turns into a false flag (0C after CR, 0B after LF), must end
// no line, wherever they stand in a word; of two line ends in one word the first ends the line.
TEST(ParserLinhas, QuaseFimDeLinhaEmCadaPosicaoDaPalavra) {
  const std::string kQuase = bytesHex("0C 0E 0F 09 0B 08 1A 2A 8A 8D 00 01 FF");
  for (char quase : kQuase) {
    for (std::size_t k = 0; k <= 17; ++k) {
      const std::string bytes =
          "NMBR=" + std::string(k, '1') + quase + "2\r" + quase + "NMBR=3\rCID=4\n";
      SCOPED_TRACE(testing::Message() << "byte " << static_cast<int>(quase) << " depois de " << k);
      conferirDivisoes(
          "modem", bytes,
          Chamadas{de(std::string(k, '1') + "2", "modem"), de("3", "modem"), de("4", "modem")});
    }
  }
}

}  // namespace
}  // namespace tocaviso
