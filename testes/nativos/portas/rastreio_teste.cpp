// Scoring of serial ports, the scored list and its fingerprint, and the USB ids of instance ids.
#include <gtest/gtest.h>

#include "portas/rastreio.hpp"

namespace tocaviso {
namespace {

// The first five fields are the arguments of pontuar in order; esperado holds the points, the
// reason text and whether the port may be probed.
struct CasoPontuar {
  std::string nome;
  bool usb;
  std::string vid;
  std::string descricao;
  std::string ultima;
  Pontuacao esperado;
};

class RastreioPontuar : public ::testing::TestWithParam<CasoPontuar> {};

TEST_P(RastreioPontuar, DaPontosMotivoESondavel) {
  const CasoPontuar& c = GetParam();
  EXPECT_EQ(pontuar(c.nome, c.usb, c.vid, c.descricao, c.ultima), c.esperado) << c.descricao;
}

// The points in the rows add up: a USB port has 40, a CH340, CP210x or Prolific chip adds 15, an
// FTDI chip adds 40, and being the last port adds 60 and replaces the reason text, so COM4 gets 40
// + 15 + 60 = 115. A plain port that is not USB has 10, or 70 with the bonus, and is still not
// probed. Bluetooth stays at -50 and a printer or scale at -100 even as the last port, the latter
// even with an FTDI or CH340 chip.
INSTANTIATE_TEST_SUITE_P(
    Casos, RastreioPontuar,
    ::testing::Values(
        CasoPontuar{"COM3",
                    true,
                    "0403",
                    "USB Serial Port (COM3)",
                    "",
                    {80, "chip FTDI, o mesmo da Toptron", true}},
        CasoPontuar{"COM4",
                    true,
                    "1A86",
                    "USB-SERIAL CH340 (COM4)",
                    "COM4",
                    {115, "a bina já funcionou nesta porta", true}},
        CasoPontuar{"COM5",
                    false,
                    "",
                    "Standard Serial over Bluetooth link (COM5)",
                    "",
                    {-50, "Bluetooth", false}},
        CasoPontuar{"COM6",
                    true,
                    "04B8",
                    "EPSON TM-T20 Receipt (COM6)",
                    "",
                    {-100, "parece impressora ou balança", false}},
        CasoPontuar{"COM1",
                    false,
                    "",
                    "Communications Port (COM1)",
                    "",
                    {10, "porta serial do computador", false}},
        CasoPontuar{"COM8", true, "2341", "Arduino Uno (COM8)", "", {40, "USB", true}},
        // One printer word is enough, several change nothing.
        CasoPontuar{"COM9",
                    true,
                    "1A86",
                    "Impressora POS-58 (COM9)",
                    "",
                    {-100, "parece impressora ou balança", false}},
        // The accented word is matched as written, and in capitals too (the case of accented
        // letters used to be left as it was, so "TÉRMICA" was probed).
        CasoPontuar{"COM9",
                    false,
                    "",
                    "Impressora Térmica",
                    "",
                    {-100, "parece impressora ou balança", false}},
        CasoPontuar{"COM9",
                    true,
                    "2341",
                    "TÉRMICA NÃO FISCAL (COM9)",
                    "",
                    {-100, "parece impressora ou balança", false}},
        CasoPontuar{"COM2",
                    true,
                    "0403",
                    "Balança Toledo",
                    "COM2",
                    {-100, "parece impressora ou balança", false}},
        // The last port is compared without case; a ruled-out port never gets the bonus.
        CasoPontuar{"COM4",
                    true,
                    "1A86",
                    "USB-SERIAL CH340",
                    "com4",
                    {115, "a bina já funcionou nesta porta", true}},
        CasoPontuar{"COM5", false, "", "Bluetooth", "COM5", {-50, "Bluetooth", false}},
        CasoPontuar{"COM1",
                    false,
                    "",
                    "Communications Port",
                    "COM1",
                    {70, "a bina já funcionou nesta porta", false}},
        CasoPontuar{"COM3",
                    true,
                    "0403",
                    "USB Serial Port",
                    "COM3",
                    {140, "a bina já funcionou nesta porta", true}},
        CasoPontuar{"COM8",
                    true,
                    "2341",
                    "Arduino",
                    "COM8",
                    {100, "a bina já funcionou nesta porta", true}},
        CasoPontuar{"COM7",
                    true,
                    "067B",
                    "Prolific USB-to-Serial",
                    "",
                    {55, "conversor USB-serial (Prolific)", true}},
        CasoPontuar{"COM7",
                    true,
                    "10c4",
                    "Silicon Labs CP210x",
                    "",
                    {55, "conversor USB-serial (CP210x)", true}},
        // Vendor ids in lower case are found in the table; a last port that is another port
        // gives nothing.
        CasoPontuar{
            "COM4", true, "1a86", "CH340", "COM3", {55, "conversor USB-serial (CH340)", true}},
        CasoPontuar{"COM3", true, "0403", "", "", {80, "chip FTDI, o mesmo da Toptron", true}}));

// COM4 and COM9 both have 55, so they show that equal points keep the order of the input. COM1,
// listed first, drops behind them with 10, and COM6 ends last with -100.
TEST(RastreioCandidatas, OrdenaPorPontosMantendoAOrdemDosEmpates) {
  std::vector<InfoPorta> lista = {
      {"COM1", false, "", "", "Communications Port (COM1)"},
      {"COM4", true, "1A86", "7523", "USB-SERIAL CH340 (COM4)"},
      {"COM6", true, "04B8", "0202", "EPSON TM-T20 Receipt (COM6)"},
      {"COM9", true, "1A86", "7523", "USB-SERIAL CH340 (COM9)"},
      {"COM3", true, "0403", "6001", "USB Serial Port (COM3)  "},
  };
  std::vector<Candidata> r = candidatasDe(lista, "");
  ASSERT_EQ(r.size(), 5u);
  std::vector<std::string> nomes;
  for (const Candidata& c : r) nomes.push_back(c.nome);
  EXPECT_EQ(nomes, (std::vector<std::string>{"COM3", "COM4", "COM9", "COM1", "COM6"}));

  // The description came in with two spaces at its end; here they are gone. The detail is built
  // from "USB", the vendor and product ids, and then the description.
  EXPECT_EQ(r[0], (Candidata{"COM3", "USB 0403:6001 USB Serial Port (COM3)", 80,
                             "chip FTDI, o mesmo da Toptron", true, true}));
  EXPECT_EQ(r[1].detalhe, "USB 1A86:7523 USB-SERIAL CH340 (COM4)");
  EXPECT_FALSE(r[1].ftdi);
  EXPECT_EQ(r[3].detalhe, "");  // not USB
  EXPECT_EQ(r[4].pontos, -100);
}

// The ftdi flag comes from vendor id 0403 and not from the score: the printer word in the name
// brings -100 and rules out probing, but the chip is still reported.
TEST(RastreioCandidatas, FtdiValeQualquerQueSejaOsPontos) {
  std::vector<InfoPorta> lista = {{"COM2", true, "0403", "6001", "Impressora FTDI"},
                                  {"COM1", false, "", "", "Communications Port"}};
  std::vector<Candidata> r = candidatasDe(lista, "");
  ASSERT_EQ(r.size(), 2u);
  // COM2 was listed first and has moved to index 1, since -100 sorts behind COM1's 10.
  EXPECT_EQ(r[1].nome, "COM2");
  EXPECT_EQ(r[1].pontos, -100);
  EXPECT_TRUE(r[1].ftdi);
  EXPECT_FALSE(r[1].sondavel);
  EXPECT_FALSE(r[0].ftdi);
}

TEST(RastreioCandidatas, EnumeracaoQueFalhaEhNenhumaPorta) {
  Resultado<std::vector<InfoPorta>> falha = Erro("SetupDiGetClassDevs falhou");
  // The last port known is not added back when the listing fails: the result is empty, the same as
  // with no ports.
  EXPECT_TRUE(candidatasDe(falha, "COM3").empty());
  EXPECT_EQ(nomesDasPortas([] { return Resultado<std::vector<InfoPorta>>(Erro("x")); }), "");
}

TEST(RastreioCandidatas, PortaEscolhidaPeloNomeOuPontuadaPeloNome) {
  // The result is sorted by points, so COM3 (80) is at index 0 and COM6 (-100) at index 1, the
  // reverse of the order given.
  std::vector<Candidata> lista =
      candidatasDe(std::vector<InfoPorta>{{"COM6", true, "04B8", "0202", "EPSON TM-T20 (COM6)"},
                                          {"COM3", true, "0403", "6001", "USB Serial Port"}},
                   "");
  EXPECT_EQ(candidataDaPorta(lista, "com6"), lista[1]);
  EXPECT_TRUE(ehDescartada(candidataDaPorta(lista, "COM6")));
  // A port the system does not list is a plain port nothing is known about: not ruled out.
  const Candidata ausente = candidataDaPorta(lista, "COM9");
  EXPECT_EQ(ausente.nome, "COM9");
  // 10 is what a plain port that is not USB gets without the bonus, like COM1 in the table above.
  EXPECT_EQ(ausente.pontos, 10);
  EXPECT_FALSE(ehDescartada(ausente));
}

TEST(RastreioNomes, OrdenadosEJuntadosPorVirgula) {
  auto enumerar = [] {
    return Resultado<std::vector<InfoPorta>>(std::vector<InfoPorta>{
        {"COM7", true, "1A86", "7523", "CH340"},
        {"COM1", false, "", "", "Communications Port"},
        {"COM3", true, "0403", "6001", "FTDI"},
        {"COM10", false, "", "", "Communications Port"},
    });
  };
  // Byte order, so COM10 sorts before COM3; only the set matters for comparing.
  EXPECT_EQ(nomesDasPortas(enumerar), "COM1,COM10,COM3,COM7");
  // No names give an empty text, which is also what a failed listing gives above; the text alone
  // cannot tell the two apart.
  EXPECT_EQ(nomesDe({}), "");
}

struct CasoInstancia {
  std::string id;
  IdsUSB esperado;
};

// The USB form separates the ids with &, the FTDIBUS form with +; what follows them, such as MI_00
// or the serial part, does not change the result. Lower-case ids come back in capitals: vid_10c4
// gives 10C4.
TEST(RastreioInstancia, LeIdsDasDuasFormas) {
  // usb and the ids are separate answers. A root hub has no ids, and VID_12 is too short, which
  // empties pid as well although 3456 has four digits; usb stays true in both. The ACPI, Bluetooth
  // and empty ids give false and no ids.
  const CasoInstancia casos[] = {
      {"USB\\VID_1A86&PID_7523\\5&1234&0&2", {true, "1A86", "7523"}},
      {"FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000", {true, "0403", "6001"}},
      {"usb\\vid_10c4&pid_ea60\\0001", {true, "10C4", "EA60"}},
      {"USB\\VID_067B&PID_2303&MI_00\\6&2D6B8F5&0&0000", {true, "067B", "2303"}},
      {"USB\\ROOT_HUB30\\4&1B5A2C3&0&0", {true, "", ""}},
      {"USB\\VID_12&PID_3456\\x", {true, "", ""}},
      {"ACPI\\PNP0501\\1", {false, "", ""}},
      {"BTHENUM\\{00001101-0000-1000-8000-00805F9B34FB}_LOCALMFG&0002\\7&1F3A&0&0",
       {false, "", ""}},
      {"", {false, "", ""}},
  };
  for (const CasoInstancia& c : casos) {
    IdsUSB r = lerIdInstancia(c.id);
    EXPECT_EQ(r.usb, c.esperado.usb) << c.id;
    EXPECT_EQ(r.vid, c.esperado.vid) << c.id;
    EXPECT_EQ(r.pid, c.esperado.pid) << c.id;
  }
}

}  // namespace
}  // namespace tocaviso
