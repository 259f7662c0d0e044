// The monitor loop, one attempt at a time: which port it picks, what it shows and logs when a
// session or search ends, and how the restart signal and the 5 s retry interplay.
#include <gtest/gtest.h>

#include "apoio/serial_falso.hpp"
#include "janelas/situacao.hpp"

namespace tocaviso {
namespace {

using namespace teste;

const char* const kSemPortas =
    "nenhuma porta serial encontrada (bina conectada? driver instalado?) — tentando de novo a cada "
    "5s";

class MonitorTeste : public ::testing::Test {
 protected:
  explicit MonitorTeste(Config cfg = {}) : c(std::move(cfg)), m(c.arredores()) {}
  Cenario c;
  Monitor m;
};

TEST_F(MonitorTeste, MesmoErroLogadoUmaVezMasSituacaoSempre) {
  for (int i = 0; i < 3; ++i) m.tentativa();

  EXPECT_EQ(c.contarLogs(kSemPortas), 1);
  ASSERT_EQ(c.estados.size(), 3u);
  for (const EstadoApp& e : c.estados) {
    EXPECT_NE(e.situacao.fase, Fase::Conectada);
    EXPECT_EQ(textoDaSituacao(e.situacao),
              "Não achei a bina. Confira se o cabo USB está ligado no computador.");
  }
  EXPECT_EQ(c.relogio.decorrido(), 15000ms);
}

TEST_F(MonitorTeste, ReinicioDuranteAEsperaTentaJaELogaDeNovo) {
  m.tentativa();
  c.relogio.agendar(1000ms, [this] { c.app.reiniciar().postar(); });
  m.tentativa();
  EXPECT_EQ(c.relogio.decorrido(), 5000ms + 1000ms);  // the wait was cut short
  EXPECT_EQ(c.contarLogs(kSemPortas), 1);
  m.tentativa();
  EXPECT_EQ(c.contarLogs(kSemPortas), 2);
}

TEST_F(MonitorTeste, ErroDiferenteEhLogado) {
  m.tentativa();
  c.sistema.conectar(usb("COM6", "04B8", "EPSON TM-T20 Receipt (COM6)"));
  m.tentativa();
  c.sistema.portas.clear();
  m.tentativa();
  EXPECT_EQ(c.contarLogs(kSemPortas), 2);
  EXPECT_EQ(
      c.contarLogs("nenhuma porta com cara de bina (só impressora/Bluetooth) — tentando de novo a "
                   "cada 5s"),
      1);
}

TEST_F(MonitorTeste, PortaAutomaticaEscutadaAteOFimDaSessao) {
  Linha& l = c.sistema.conectar(usb("COM7", "2341", "Arduino (COM7)"));
  c.relogio.agendar(10000ms, [this] { c.sistema.desconectar("COM7"); });

  m.tentativa();

  // The search published the list, the session the port it listened to.
  auto [lista, escutando] = c.app.portas();
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(escutando, "COM7");
  EXPECT_EQ(l.aberturas, 1);
  ASSERT_EQ(c.estados.size(), 2u);
  EXPECT_EQ(textoDaSituacao(c.estados[0].situacao).rfind("A porta COM7 está aberta", 0), 0u);
  EXPECT_EQ(textoDaSituacao(c.estados[1].situacao), "A bina foi desconectada. Confira o cabo USB.");
  EXPECT_EQ(
      c.contarLogs("COM7 desconectada: O dispositivo não está conectado. — tentando de novo a "
                   "cada 5s"),
      1);
}

TEST_F(MonitorTeste, PortaNovaDuranteAEscutaRecomecaSemEsperarNemLogar) {
  c.sistema.conectar(usb("COM7", "2341", "Arduino (COM7)"));
  // After the 7.8 s of identification on COM7, when the session is listening.
  c.relogio.agendar(9000ms, [this] {
    c.sistema.conectar(usb("COM3", "0403", "USB Serial Port (COM3)")).aoEscrever = toptronEm(19200);
  });

  m.tentativa();
  const milliseconds fimDaPrimeira = c.relogio.decorrido();
  EXPECT_EQ(textoDaSituacao(c.estados.back().situacao), "Procurando a bina…");
  EXPECT_EQ(c.contarLogs("tentando de novo"), 0);

  // The next attempt finds the Toptron just plugged in, at once.
  c.relogio.agendar(3000ms, [this] { c.app.reiniciar().postar(); });
  m.tentativa();
  EXPECT_EQ(c.contarLogs("rastreador: COM3 respondeu como Toptron"), 1);
  EXPECT_EQ(c.sistema.aberturas.back(), (std::pair<std::string, int>{"COM3", 19200}));
  EXPECT_LT(c.relogio.decorrido() - fimDaPrimeira, 3000ms + kTempoLeitura * 2);
  bool conectou = false;
  for (const EstadoApp& e : c.estados)
    conectou |= (e.situacao.fase == Fase::Conectada) && textoDaBina(e.situacao) == "COM3, Toptron";
  EXPECT_TRUE(conectou);
  ASSERT_FALSE(c.salvas.empty());
  EXPECT_EQ(c.salvas.back().ultimaPorta, "COM3");
  EXPECT_EQ(c.salvas.back().ultimoBaud, 19200);
}

class MonitorPortaConfigurada : public MonitorTeste {
 protected:
  static Config cfg() {
    Config c;
    c.porta = "COM9";
    c.modelo = Modelo::Generico;
    c.ultimaPorta = "COM9";
    return c;
  }
  MonitorPortaConfigurada() : MonitorTeste(cfg()) {}
};

TEST_F(MonitorPortaConfigurada, SemBuscaConfirmadaPelaLigacaoENuncaLembrada) {
  Linha& l = c.sistema.conectar(fixa("COM9", "Communications Port (COM9)"));
  c.sistema.conectar(usb("COM3", "1A86", "USB-SERIAL CH340 (COM3)"));
  l.enviar("1133334444\r\n", 1000ms);
  c.relogio.agendar(3000ms, [this] { c.sistema.desconectar("COM9"); });

  m.tentativa();

  auto [lista, escutando] = c.app.portas();
  ASSERT_EQ(lista.size(), 2u);
  EXPECT_EQ(lista[0].nome, "COM9");  // the last port's bonus puts it first
  EXPECT_EQ(escutando, "");
  EXPECT_EQ(c.sistema.aberturas,
            (std::vector<std::pair<std::string, int>>{{"COM9", 9600}}));  // no probing elsewhere
  // Nothing answers a generic device's probe: the port waits for the device until the call.
  ASSERT_GE(c.estados.size(), 2u);
  EXPECT_EQ(c.estados[0].situacao.fase, Fase::Escutando);
  EXPECT_EQ(c.estados[1].situacao.fase, Fase::Conectada);
  EXPECT_EQ(textoDaBina(c.estados[1].situacao), "COM9, genérica");
  ASSERT_EQ(c.chamadas.size(), 1u);
  EXPECT_TRUE(c.salvas.empty());
  EXPECT_NE(c.estados.back().situacao.fase, Fase::Conectada);
}

// Regression: with the model on automatic a port chosen by hand was always probed, so a receipt
// printer picked in the menu got "h", "@CX" and "AT" written to it. The monitor scores the chosen
// port like any other; one that looks like a printer is only listened to.
TEST(MonitorPortaEscolhida, ImpressoraNaoRecebeNadaEEhSoEscutada) {
  Config cfg;
  cfg.porta = "com6";
  Cenario c(cfg);
  Linha& impressora = c.sistema.conectar(usb("COM6", "04B8", "EPSON TM-T20 Receipt (COM6)"));
  Linha& outra = c.sistema.conectar(usb("COM3", "1A86", "USB-SERIAL CH340 (COM3)"));
  c.relogio.agendar(10000ms, [&] { c.sistema.desconectar("COM6"); });
  Monitor m(c.arredores());

  m.tentativa();

  EXPECT_EQ(impressora.aberturas, 1);
  EXPECT_EQ(impressora.tudoEscrito(), "");
  EXPECT_EQ(outra.aberturas, 0);
  ASSERT_EQ(c.estados.size(), 2u);
  EXPECT_EQ(c.estados[0].situacao,
            (SituacaoBina{Fase::Escutando, "COM6", Modelo::Auto, MotivoSemBina::Nenhum, true}));
  EXPECT_EQ(c.contarLogs("[COM6] monitorando: modelo=auto baud=9600 confirmada=false"), 1);
}

TEST_F(MonitorPortaConfigurada, PortaQueNaoAbreTentaACada5s) {
  for (int i = 0; i < 2; ++i) m.tentativa();
  EXPECT_EQ(c.contarLogs("não foi possível abrir COM9: O dispositivo não está pronto. — tentando "
                         "de novo a cada 5s"),
            1);
  EXPECT_EQ(c.sistema.aberturas.size(), 2u);
  EXPECT_EQ(textoDaSituacao(c.estados.back().situacao),
            "Não consegui abrir a porta COM9. Feche outro programa que esteja usando a bina.");
}

}  // namespace
}  // namespace tocaviso
