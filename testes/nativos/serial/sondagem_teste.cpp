// Identification on one port and the search over the scored ports, against scripted devices.
#include <algorithm>

#include <gtest/gtest.h>

#include "apoio/serial_falso.hpp"
#include "janelas/situacao.hpp"

namespace tocaviso {
namespace {

using namespace teste;

// Identification on a port opened the way the search opens it.
struct BancadaDeSondagem {
  RelogioFalso relogio;
  Linha linha;
  std::unique_ptr<PortaFalsa> porta;

  explicit BancadaDeSondagem(int baud,
                             std::function<void(Linha&, std::string_view)> aparelho = {}) {
    linha.relogio = &relogio;
    linha.baud = baud;
    linha.aoEscrever = std::move(aparelho);
    porta = std::make_unique<PortaFalsa>(linha, relogio);
    (void)porta->definirTempoLeitura(kTempoLeitura);
    linha.modos.clear();
  }
};

TEST(SondagemIdentificar, ToptronRespondeAoH) {
  BancadaDeSondagem b(19200, toptronEm(19200));
  Deteccao d = identificar(*b.porta, b.relogio, 19200, false);
  EXPECT_EQ(d, (Deteccao{Modelo::Toptron, 19200, "G01"}));
  EXPECT_EQ(b.linha.tudoEscrito(), "h");
  // The whole window is listened to, not just until the first answer.
  EXPECT_GE(b.relogio.decorrido(), 800ms);
  EXPECT_LT(b.relogio.decorrido(), 1000ms + kTempoLeitura);
}

TEST(SondagemIdentificar, IcBoxSoEm115200ComPortaAbertaEm19200) {
  BancadaDeSondagem b(19200, icboxEm(115200));
  Deteccao d = identificar(*b.porta, b.relogio, 19200, false);
  EXPECT_EQ(d, (Deteccao{Modelo::IcBox, 115200, "I\r\n"}));
  // The opening speed first, then the IcBox speeds in their order.
  EXPECT_EQ(b.linha.modos, (std::vector<int>{57600, 115200}));
  std::vector<int> velocidadesDaSonda;
  for (const auto& e : b.linha.escritas)
    if (e.bytes == "@CX\r\n") velocidadesDaSonda.push_back(e.baud);
  EXPECT_EQ(velocidadesDaSonda, (std::vector<int>{19200, 57600, 115200}));
}

TEST(SondagemIdentificar, IcBoxAceitaRegistroDe45Caracteres) {
  const std::string registro = "0123456789001133334444EXXXXXXXXXXXXXXXIYYYYYY\r\n";
  BancadaDeSondagem b(57600, [&](Linha& l, std::string_view s) {
    if (s == "@CX\r\n") l.enviar("\n" + registro, 100ms);
  });
  Deteccao d = identificar(*b.porta, b.relogio, 57600, false);
  EXPECT_EQ(d.modelo, Modelo::IcBox);
  EXPECT_EQ(d.baud, 57600);
  EXPECT_EQ(d.inicial, "\n" + registro);
}

TEST(SondagemIdentificar, ModemRespondeOkEOkVaiParaOParser) {
  BancadaDeSondagem b(19200, modem());
  Deteccao d = identificar(*b.porta, b.relogio, 19200, false);
  EXPECT_EQ(d, (Deteccao{Modelo::Modem, 19200, "\r\nOK\r\n"}));
  // Every IcBox speed was tried, and the port is set back before the modem probe.
  EXPECT_EQ(b.linha.modos, (std::vector<int>{57600, 115200, 9600, 28800, 19200}));
  EXPECT_EQ(b.linha.escritas.back().bytes, "AT\r");
  EXPECT_EQ(b.linha.escritas.back().baud, 19200);
}

TEST(SondagemIdentificar, VelocidadeFixaSoTentaAVelocidadeAtual) {
  BancadaDeSondagem b(9600, icboxEm(57600));
  Deteccao d = identificar(*b.porta, b.relogio, 9600, true);
  EXPECT_EQ(d.modelo, Modelo::Auto);
  EXPECT_EQ(d.baud, 9600);
  EXPECT_EQ(b.linha.modos, (std::vector<int>{9600}));
  EXPECT_EQ(b.linha.tudoEscrito(), "h@CX\r\nAT\r");
  // 0.8 s + 1.2 s + 1 s, each window possibly one read time-out longer.
  EXPECT_GE(b.relogio.decorrido(), 3000ms);
  EXPECT_LE(b.relogio.decorrido(), 3000ms + 3 * kTempoLeitura);
}

TEST(SondagemIdentificar, VelocidadeRecusadaEhPulada) {
  BancadaDeSondagem b(19200, icboxEm(9600));
  b.linha.modosRecusados = {57600, 115200};
  Deteccao d = identificar(*b.porta, b.relogio, 19200, false);
  EXPECT_EQ(d, (Deteccao{Modelo::IcBox, 9600, "I\r\n"}));
  int sondasIcBox = 0;
  for (const auto& e : b.linha.escritas) sondasIcBox += e.bytes == "@CX\r\n";
  EXPECT_EQ(sondasIcBox, 2);  // at 19200 and 9600 only
}

TEST(SondagemIdentificar, ChamadaDuranteASondagemVoltaNosBytesIniciais) {
  // A generic device that writes a call while being probed, and answers nothing.
  BancadaDeSondagem b(19200);
  b.linha.enviar("1133334444\r\n", 300ms);
  b.linha.enviar("lixo a 57600", 2500ms);  // arrives while listening at another speed
  Deteccao d = identificar(*b.porta, b.relogio, 19200, false);
  EXPECT_EQ(d.modelo, Modelo::Auto);
  EXPECT_EQ(d.baud, 19200);
  EXPECT_EQ(d.inicial, "1133334444\r\n");
}

// Regression: a device that answered at the opening speed handed on only its answer (an IcBox) or
// nothing at all (a modem), so a call it sent in an earlier window was lost. Everything read at
// the speed handed on goes, in order; an answer at another speed goes alone, since the bytes read
// at the opening speed are noise to a parser at that one.
TEST(SondagemIdentificar, ChamadaNumaJanelaAnteriorVaiComAResposta) {
  const std::string registro = "0123456789001133334444EXXXXXXXXXXXXXXXIYYYYYY\r\n";
  const std::string modemLiga = "RING\r\nNMBR = 1133334444\r\n";
  struct Caso {
    const char* nome;
    std::function<void(Linha&, std::string_view)> aparelho;
    std::string ligacao;
    Deteccao esperada;
  } casos[] = {
      {"IcBox na velocidade de abertura",
       icboxEm(19200),
       registro,
       {Modelo::IcBox, 19200, registro + "I\r\n"}},
      {"modem", modem(), modemLiga, {Modelo::Modem, 19200, modemLiga + "\r\nOK\r\n"}},
      {"Toptron",
       toptronEm(19200),
       "A0111133334444E",
       {Modelo::Toptron, 19200, "A0111133334444EG01"}},
      {"IcBox em outra velocidade", icboxEm(57600), registro, {Modelo::IcBox, 57600, "I\r\n"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    BancadaDeSondagem b(19200, c.aparelho);
    b.linha.enviar(c.ligacao, 20ms);  // inside the first window, the Toptron's
    EXPECT_EQ(identificar(*b.porta, b.relogio, 19200, false), c.esperada);
  }
}

TEST(SondagemIdentificar, ErroDeLeituraEncerraAJanela) {
  BancadaDeSondagem b(19200);
  b.linha.arrancada = true;
  Deteccao d = identificar(*b.porta, b.relogio, 19200, false);
  EXPECT_EQ(d.modelo, Modelo::Auto);
  EXPECT_EQ(b.relogio.decorrido(), 0ms);
}

TEST(SondagemLerPor, JuntaOQueChegaAteOPrazo) {
  BancadaDeSondagem b(19200);
  b.linha.enviar("ab", 10ms);
  b.linha.enviar("cd", 450ms);
  b.linha.enviar("ef", 700ms);
  EXPECT_EQ(lerPor(*b.porta, b.relogio, 500ms), "abcd");
  EXPECT_GE(b.relogio.decorrido(), 500ms);
}

class SondagemRastrear : public ::testing::Test {
 protected:
  Cenario c;
  Arredores a = c.arredores();
  Config cfg;
};

TEST_F(SondagemRastrear, UmaSoPortaPlausivelNaoEhSondada) {
  c.sistema.conectar(usb("COM3", "1A86", "USB-SERIAL CH340 (COM3)")).aoEscrever = toptronEm(19200);
  c.sistema.conectar(fixa("COM1", "Standard Serial over Bluetooth link (COM1)"));
  Achado r = rastrear(a, cfg);
  EXPECT_FALSE(r.semPorta);
  EXPECT_EQ(r.candidata.nome, "COM3");
  EXPECT_FALSE(r.det);
  EXPECT_TRUE(c.sistema.aberturas.empty());
  // The whole list, ruled-out ports included, goes to the menu.
  auto [lista, escutando] = c.app.portas();
  EXPECT_EQ(lista.size(), 2u);
  EXPECT_EQ(escutando, "");
}

TEST_F(SondagemRastrear, MelhorQueRespondeGanhaComTodasSondadasJuntas) {
  c.sistema.conectar(usb("COM3", "0403", "USB Serial Port (COM3)"));
  c.sistema.conectar(fixa("COM1", "Communications Port (COM1)"));
  c.sistema.conectar(usb("COM4", "1A86", "USB-SERIAL CH340 (COM4)")).aoEscrever = icboxEm(115200);
  c.sistema.conectar(usb("COM5", "2341", "Arduino (COM5)")).aoEscrever = modem();
  Achado r = rastrear(a, cfg);
  ASSERT_TRUE(r.det);
  EXPECT_EQ(r.candidata.nome, "COM4");
  EXPECT_EQ(*r.det, (Deteccao{Modelo::IcBox, 115200, "I\r\n"}));
  // COM1 is not probe-able; the others are probed at the same time, and all are closed again.
  auto aberturas = c.sistema.aberturas;
  std::sort(aberturas.begin(), aberturas.end());
  EXPECT_EQ(aberturas, (std::vector<std::pair<std::string, int>>{
                           {"COM3", 19200}, {"COM4", 19200}, {"COM5", 19200}}));
  for (const char* n : {"COM3", "COM4", "COM5"}) EXPECT_FALSE(c.sistema.linha(n).aberta) << n;
  EXPECT_EQ(c.contarLogs("rastreador: COM4 respondeu como IcBox"), 1);
  EXPECT_EQ(c.contarLogs("rastreador:"), 1);
}

// The search waits for a silent port ranked above the device only through the window in which the
// device answered, not through the silent port's whole identification.
TEST_F(SondagemRastrear, PortaCaladaMaisBemPontuadaNaoAtrasaABina) {
  for (const char* n : {"COM3", "COM5", "COM6", "COM8"})
    c.sistema.conectar(usb(n, "0403", std::string("FTDI (") + n + ")"));
  c.sistema.conectar(usb("COM4", "1A86", "CH340 (COM4)")).aoEscrever = toptronEm(19200);
  Achado r = rastrear(a, cfg);
  ASSERT_TRUE(r.det);
  EXPECT_EQ(r.candidata.nome, "COM4");
  EXPECT_EQ(r.det->modelo, Modelo::Toptron);
  // The Toptron window, a read past it, and the others giving up within a read.
  EXPECT_LE(c.relogio.decorrido(), 800ms + 3 * kTempoLeitura);
  for (const char* n : {"COM3", "COM4", "COM5", "COM6", "COM8"})
    EXPECT_FALSE(c.sistema.linha(n).aberta) << n;
}

// A port that lost is let go at the decision, in the middle of its identification: its read is
// interrupted rather than waited out (on Windows it would end only at its time-out).
TEST_F(SondagemRastrear, PerdedoraEhInterrompidaNaDecisao) {
  c.sistema.conectar(usb("COM3", "0403", "FTDI (COM3)")).aoEscrever = toptronEm(19200);
  c.sistema.conectar(usb("COM4", "1A86", "CH340 (COM4)"));
  Achado r = rastrear(a, cfg);
  ASSERT_TRUE(r.det);
  EXPECT_EQ(r.candidata.nome, "COM3");
  EXPECT_EQ(c.sistema.linha("COM4").interrupcoes, 1);
  EXPECT_EQ(c.sistema.linha("COM3").interrupcoes, 0);
  EXPECT_FALSE(c.sistema.linha("COM4").aberta);
}

// Regression: when no port answered, what the best port sent during its probe was dropped, so a
// call that came during the search was lost.
TEST_F(SondagemRastrear, BytesDaMelhorPortaSemRespostaVaoParaASessao) {
  c.sistema.conectar(usb("COM3", "0403", "FTDI"));
  c.sistema.conectar(usb("COM4", "1A86", "CH340"));
  c.sistema.linha("COM3").enviar("RING\r\nNMBR = 1133334444\r\n", 300ms);
  Achado r = rastrear(a, cfg);
  EXPECT_FALSE(r.det);
  EXPECT_EQ(r.candidata.nome, "COM3");
  EXPECT_EQ(r.coletado, "RING\r\nNMBR = 1133334444\r\n");
}

TEST_F(SondagemRastrear, NenhumaRespondeDevolveAMelhorSemDeteccao) {
  c.sistema.conectar(usb("COM4", "1A86", "CH340"));
  c.sistema.conectar(usb("COM3", "0403", "FTDI"));
  Achado r = rastrear(a, cfg);
  EXPECT_FALSE(r.semPorta);
  EXPECT_FALSE(r.det);
  EXPECT_EQ(r.candidata.nome, "COM3");
  EXPECT_EQ(c.sistema.aberturas.size(), 2u);
  EXPECT_TRUE(c.logs.empty());
}

TEST_F(SondagemRastrear, PortaQueNaoAbreEhPuladaEmSilencio) {
  c.sistema.conectar(usb("COM3", "0403", "FTDI"));
  c.sistema.conectar(usb("COM4", "1A86", "CH340")).aoEscrever = toptronEm(19200);
  c.sistema.linha("COM3").aberta = true;  // held by another program
  Achado r = rastrear(a, cfg);
  ASSERT_TRUE(r.det);
  EXPECT_EQ(r.candidata.nome, "COM4");
  EXPECT_EQ(r.det->modelo, Modelo::Toptron);
  EXPECT_EQ(c.logs, (std::vector<std::string>{"rastreador: COM4 respondeu como Toptron"}));
}

TEST_F(SondagemRastrear, BaudConfiguradoAbreNelaEModeloFixoNaoSonda) {
  c.sistema.conectar(usb("COM3", "0403", "FTDI"));
  c.sistema.conectar(usb("COM4", "1A86", "CH340")).aoEscrever = toptronEm(9600);
  cfg.baud = 9600;
  Achado r = rastrear(a, cfg);
  ASSERT_TRUE(r.det);
  EXPECT_EQ(r.det->baud, 9600);
  EXPECT_EQ(c.sistema.aberturas.front(), (std::pair<std::string, int>{"COM3", 9600}));

  c.sistema.aberturas.clear();
  cfg.modelo = Modelo::Toptron;
  r = rastrear(a, cfg);
  EXPECT_FALSE(r.det);
  EXPECT_EQ(r.candidata.nome, "COM3");
  EXPECT_TRUE(c.sistema.aberturas.empty());
}

TEST_F(SondagemRastrear, UltimaPortaVemPrimeiro) {
  c.sistema.conectar(usb("COM3", "0403", "FTDI"));
  c.sistema.conectar(usb("COM4", "1A86", "CH340")).aoEscrever = toptronEm(19200);
  cfg.ultimaPorta = "com4";
  Achado r = rastrear(a, cfg);
  ASSERT_TRUE(r.det);
  EXPECT_EQ(r.candidata.nome, "COM4");
  EXPECT_EQ(c.sistema.aberturas.size(), 2u);
}

TEST_F(SondagemRastrear, SoImpressorasEBluetooth) {
  c.sistema.conectar(usb("COM6", "04B8", "EPSON TM-T20 Receipt (COM6)"));
  c.sistema.conectar(fixa("COM5", "Standard Serial over Bluetooth link (COM5)"));
  Achado r = rastrear(a, cfg);
  ASSERT_TRUE(r.semPorta);
  EXPECT_EQ(r.semPorta->erro->mensagem(),
            "nenhuma porta com cara de bina (só impressora/Bluetooth)");
  EXPECT_EQ(textoDaSituacao(r.semPorta->situacao),
            "Só achei portas que parecem impressora. Se a bina estiver numa delas, escolha a porta "
            "no ícone do Tocaviso perto do relógio.");
  EXPECT_EQ(c.app.portas().first.size(), 2u);
}

TEST_F(SondagemRastrear, NenhumaPorta) {
  Achado r = rastrear(a, cfg);
  ASSERT_TRUE(r.semPorta);
  EXPECT_EQ(r.semPorta->erro->mensagem(),
            "nenhuma porta serial encontrada (bina conectada? driver instalado?)");
  EXPECT_EQ(textoDaSituacao(r.semPorta->situacao),
            "Não achei a bina. Confira se o cabo USB está ligado no computador.");
  EXPECT_EQ(r.semPorta->motivo, MotivoFim::Falha);
}

// The search's decision as the probes report, one change at a time: for each step the port (in
// rank order), how many windows it has passed, and whether it answered or finished; the decision is
// the first one reached.
struct Passo {
  size_t porta;
  int etapas;
  enum { Segue, Respondeu, Terminou } como = Segue;
};
struct CasoDecisao {
  const char* nome;
  size_t portas;
  std::vector<Passo> passos;
  size_t passoDaDecisao;            // index of the step after which it is decided
  std::optional<size_t> vencedora;  // none: nobody answered
};

TEST(SondagemDecisao, PortasRespondendoEmMomentosDiferentes) {
  const std::vector<CasoDecisao> casos = {
      {"a melhor responde primeiro", 2, {{0, 0, Passo::Respondeu}}, 0, 0},
      {"a segunda responde e espera a melhor passar da mesma janela",
       2,
       {{1, 0, Passo::Respondeu}, {0, 1}},
       1,
       1},
      {"empate na mesma janela vai pela nota",
       2,
       {{1, 0, Passo::Respondeu}, {0, 0, Passo::Respondeu}},
       1,
       0},
      {"resposta tardia da melhor não muda o que já foi decidido",
       2,
       {{1, 0, Passo::Respondeu}, {0, 1}, {0, 4, Passo::Respondeu}},
       1,
       1},
      {"a melhor responde numa janela depois: a que respondeu antes ganha",
       3,
       {{2, 1, Passo::Respondeu}, {0, 2}, {1, 2}},
       2,
       2},
      {"porta que falha no meio da sondagem não segura as outras",
       3,
       {{2, 3, Passo::Respondeu}, {1, 5, Passo::Terminou}, {0, 1, Passo::Terminou}},
       2,
       2},
      {"porta que não abre", 2, {{0, 0, Passo::Terminou}, {1, 0, Passo::Respondeu}}, 1, 1},
      {"ninguém responde",
       2,
       {{0, 2}, {1, 6, Passo::Terminou}, {0, 6, Passo::Terminou}},
       2,
       std::nullopt},
  };
  for (const CasoDecisao& c : casos) {
    SCOPED_TRACE(c.nome);
    std::vector<ProgressoSonda> p(c.portas);
    std::optional<size_t> decididaNoPasso;
    DecisaoSondagem decisao;
    for (size_t i = 0; i < c.passos.size() && !decididaNoPasso; ++i) {
      const Passo& passo = c.passos[i];
      ProgressoSonda& q = p[passo.porta];
      q.etapas = passo.etapas;
      if (passo.como != Passo::Segue) q.terminou = true;
      if (passo.como == Passo::Respondeu) q.det = Deteccao{Modelo::Toptron, 19200, "G01"};
      decisao = decidirSondagem(p);
      if (decisao.decidida) decididaNoPasso = i;
    }
    ASSERT_TRUE(decididaNoPasso);
    EXPECT_EQ(*decididaNoPasso, c.passoDaDecisao);
    EXPECT_EQ(decisao.vencedora, c.vencedora);
  }
}

}  // namespace
}  // namespace tocaviso
