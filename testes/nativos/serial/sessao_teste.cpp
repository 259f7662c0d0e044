// The serial session against scripted devices: speeds, preparation, confirmation, the
// unreadable-data rotation, the port-list watch and the ways a session ends.
#include <malloc.h>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "apoio/serial_falso.hpp"
#include "janelas/situacao.hpp"

namespace tocaviso {
namespace {

using namespace teste;

const std::string kEscutando7 =
    "A porta COM7 está aberta, mas a bina ainda não deu sinal. Se ela estiver em outra porta, "
    "escolha a porta no ícone perto do relógio.";

Config configuracao(std::string porta, std::string modelo = "auto", int baud = 0,
                    int ultimoBaud = 0) {
  Config cfg;
  cfg.porta = std::move(porta);
  cfg.definirModelo(modelo);
  cfg.baud = baud;
  cfg.ultimoBaud = ultimoBaud;
  return cfg;
}

TEST(SessaoVelocidade, RegrasNaOrdem) {
  struct Caso {
    Config cfg;
    std::optional<Deteccao> det;
    bool ftdi;
    int esperado;
  };
  const Deteccao icbox{Modelo::IcBox, 115200, ""};
  const Caso casos[] = {
      {configuracao("auto", "auto", 4800, 9600), icbox, true, 4800},
      {configuracao("auto", "auto", 0, 9600), icbox, true, 115200},
      {configuracao("auto", "icbox", 0, 9600), std::nullopt, true, 57600},
      {configuracao("auto", "toptron", 0, 9600), std::nullopt, false, 19200},
      {configuracao("auto", "modem", 0, 9600), std::nullopt, false, 19200},
      {configuracao("auto", "auto", 0, 9600), std::nullopt, true, 19200},
      {configuracao("auto", "generico", 0, 2400), std::nullopt, false, 2400},
      {configuracao("auto", "generico", 0, 0), std::nullopt, false, 9600},
      {configuracao("auto", "auto", 0, 0), std::nullopt, false, 19200},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(velocidadeInicial(c.cfg, c.det, c.ftdi), c.esperado)
        << nomeDoModelo(c.cfg.modelo) << " " << c.cfg.baud << " " << c.cfg.ultimoBaud << " "
        << c.ftdi;
}

TEST(SessaoVelocidade, RotacaoDaVoltaEDeixaAsDeFora) {
  int v = 9600;
  std::vector<int> visitadas;
  for (int i = 0; i < 8; ++i) visitadas.push_back(v = proximaVelocidade(v));
  EXPECT_EQ(visitadas, (std::vector<int>{1200, 2400, 4800, 19200, 38400, 57600, 115200, 9600}));
  EXPECT_EQ(proximaVelocidade(28800), 28800);
}

TEST(SessaoLixo, UmTercoIlegivelComPeloMenosQuatroBytes) {
  EXPECT_FALSE(ehLixo(""));
  EXPECT_FALSE(ehLixo("\xff\xfe\xfd"));  // three bytes are too few to judge
  EXPECT_TRUE(ehLixo("\xff\xfe\xfd\xfc"));
  EXPECT_FALSE(ehLixo("ab\x01\r"));  // 3 x 1 strange byte < 4 bytes
  EXPECT_TRUE(ehLixo("ab\x01\x02\x03\x04"));
  EXPECT_TRUE(
      ehLixo("a\x80"
             "bc\x90"
             "d"));  // exactly a third
  EXPECT_FALSE(
      ehLixo("a\x80"
             "bcd\x90"
             "e"));                      // just under a third
  EXPECT_FALSE(ehLixo("\r\n\r\n\r\n"));  // line ends are not garbage
  EXPECT_FALSE(ehLixo("RING\r\n"));
}

TEST(SessaoRelogioToptron, DiaMesHoraMinutoSegundoEmBytesCrus) {
  RelogioFalso r;
  r.hora.tm_mday = 5;
  r.hora.tm_mon = 2;  // March
  r.hora.tm_hour = 9;
  r.hora.tm_min = 7;
  r.hora.tm_sec = 2;
  Linha l;
  l.relogio = &r;
  PortaFalsa p(l, r);
  acertarRelogioToptron(p, r);
  EXPECT_EQ(l.tudoEscrito(), std::string("\x66\x05\x03\x09\x07\x02", 6));
  ASSERT_EQ(l.escritas.size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(l.escritas[i].quando, milliseconds(5 * i)) << i;
}

class SessaoTeste : public ::testing::Test {
 protected:
  void reiniciarEm(milliseconds t) {
    c->relogio.agendar(t, [this] { c->app.reiniciar().postar(); });
  }
  // The port as the monitor hands it over: scored from the ports the fake system lists.
  Candidata pontuada(const std::string& porta) const {
    return candidataDaPorta(candidatasDe(c->sistema.portas, ""), porta);
  }
  FimDeSessao rodar(const std::string& porta, OrigemDaPorta origem,
                    std::optional<Deteccao> det = std::nullopt) {
    return rodar(pontuada(porta), origem, std::move(det));
  }
  FimDeSessao rodar(const Candidata& porta, OrigemDaPorta origem,
                    std::optional<Deteccao> det = std::nullopt) {
    Arredores a = c->arredores();
    return sessao(a, porta, origem, std::move(det), c->app.configAtual());
  }
  // The search's pick on a port it may not probe, so the session goes straight to listening.
  FimDeSessao rodarSemSondar(const std::string& porta) {
    Candidata p = pontuada(porta);
    p.sondavel = false;
    return rodar(p, OrigemDaPorta::Busca);
  }
  std::vector<int> velocidadesLogadas() const {
    std::vector<int> r;
    const std::string antes = "chegou lixo: tentando a velocidade ";
    for (const std::string& l : c->logs)
      if (auto i = l.find(antes); i != std::string::npos)
        r.push_back(std::stoi(l.substr(i + antes.size())));
    return r;
  }

  std::unique_ptr<Cenario> c;
};

TEST_F(SessaoTeste, PortaConfiguradaComAparelhoMudoFicaGenericaA9600) {
  c = std::make_unique<Cenario>(configuracao("COM3"));
  Linha& l = c->sistema.conectar(fixa("COM3", "Communications Port (COM3)"));
  // Identification from 19200 with every IcBox speed takes 7.8 s; garbage then arrives at 9600.
  l.enviar("\xff\xfe\x80\x81\x82", 9000ms);
  reiniciarEm(12000ms);

  FimDeSessao f = rodar("COM3", OrigemDaPorta::Configuracao);

  EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
  EXPECT_EQ(c->sistema.aberturas.front(), (std::pair<std::string, int>{"COM3", 19200}));
  EXPECT_EQ(l.escritas.front().bytes, "h");
  ASSERT_FALSE(c->estados.empty());
  // Nothing answered: the port is open, the device not confirmed.
  EXPECT_EQ(c->estados[0].situacao.fase, Fase::Escutando);
  EXPECT_EQ(textoDaSituacao(c->estados[0].situacao),
            "A porta COM3 está aberta, mas a bina ainda não deu sinal. Se ela estiver em outra "
            "porta, escolha a porta no ícone perto do relógio.");
  EXPECT_EQ(c->contarLogs("[COM3] monitorando: modelo=auto baud=9600 confirmada=false"), 1);
  // The check for unreadable data is on, and a configured port is never remembered.
  EXPECT_EQ(velocidadesLogadas(), (std::vector<int>{1200}));
  EXPECT_EQ(l.baud, 1200);
  EXPECT_TRUE(c->salvas.empty());
  // A configured port's session does not watch the port list.
  EXPECT_EQ(c->sistema.enumeracoes, 1);
  EXPECT_FALSE(l.aberta);
}

TEST_F(SessaoTeste, FtdiSemDeteccaoAcertaORelogioENaoTrocaVelocidade) {
  c = std::make_unique<Cenario>(configuracao("auto"));
  Linha& l = c->sistema.conectar(usb("COM3", "0403", "USB Serial Port (COM3)"));
  l.enviar("\xff\xfe\x80\x81\x82", 9000ms);
  reiniciarEm(12000ms);

  FimDeSessao f = rodar("COM3", OrigemDaPorta::Busca);

  EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
  EXPECT_EQ(c->sistema.aberturas.front().second, 19200);
  std::string escrito = l.tudoEscrito();
  ASSERT_GE(escrito.size(), 6u);
  EXPECT_EQ(escrito[escrito.size() - 6], 'f');  // the clock comes after the identification
  EXPECT_EQ(l.baud, 19200);
  EXPECT_TRUE(velocidadesLogadas().empty());
  EXPECT_EQ(c->contarLogs("[COM3] monitorando: modelo=auto baud=19200 confirmada=false"), 1);
  ASSERT_EQ(c->estados.size(), 1u);
  EXPECT_NE(c->estados[0].situacao.fase, Fase::Conectada);
  EXPECT_EQ(textoDaSituacao(c->estados[0].situacao).rfind("A porta COM3 está aberta", 0), 0u);
}

TEST_F(SessaoTeste, LixoGiraAVelocidadeAteAPrimeiraChamada) {
  c = std::make_unique<Cenario>(configuracao("auto"));
  Linha& l = c->sistema.conectar(usb("COM7", "2341", "Arduino (COM7)"));
  milliseconds t = 1000ms;
  for (int i = 0; i < 8; ++i, t += 2000ms) l.enviar("\x01\x02\x03\xfe\xff", t);
  l.enviar("\x01\x02\x03", t);  // three bytes are too few to judge
  t += 2000ms;
  l.enviar("Chamada 1133334444 em 15/03\r\n", t);
  t += 2000ms;
  l.enviar("\x01\x02\x03\xfe\xff", t);  // after a call the speed stays
  reiniciarEm(t + 3000ms);

  FimDeSessao f = rodarSemSondar("COM7");

  EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
  EXPECT_EQ(velocidadesLogadas(),
            (std::vector<int>{1200, 2400, 4800, 19200, 38400, 57600, 115200, 9600}));
  EXPECT_EQ(c->contarLogs("[COM7] chegou lixo: tentando a velocidade 1200 na próxima ligação"), 1);
  EXPECT_EQ(l.baud, 9600);
  ASSERT_EQ(c->chamadas.size(), 1u);
  EXPECT_EQ(c->chamadas[0].chamada, (Chamada{"1133334444", "", "generico"}));

  // Listening first, connected from the first call on, and the automatic port remembered.
  ASSERT_EQ(c->estados.size(), 2u);
  EXPECT_EQ(textoDaSituacao(c->estados[0].situacao), kEscutando7);
  EXPECT_EQ(c->estados[1].situacao.fase, Fase::Conectada);
  EXPECT_EQ(textoDaBina(c->estados[1].situacao), "COM7, genérica");
  ASSERT_EQ(c->salvas.size(), 1u);
  EXPECT_EQ(c->salvas[0].ultimaPorta, "COM7");
  EXPECT_EQ(c->salvas[0].ultimoBaud, 9600);
  EXPECT_EQ(c->contarLogs("[COM7] monitorando: modelo=auto baud=9600 confirmada=false"), 1);
  EXPECT_EQ(c->contarLogs("[COM7] << \"Chamada 1133334444 em 15/03\\r\\n\""), 1);
}

TEST_F(SessaoTeste, ChamadaDosBytesIniciaisChegaAntesDaPrimeiraLeitura) {
  c = std::make_unique<Cenario>(configuracao("auto"));
  Linha& l = c->sistema.conectar(usb("COM3", "0403", "USB Serial Port (COM3)"));
  int leiturasNaEntrega = -1;
  Arredores a{c->app, [&](const Chamada&) { leiturasNaEntrega = l.leituras; }, c->sistema,
              c->relogio};
  reiniciarEm(1000ms);

  FimDeSessao f = sessao(a, pontuada("COM3"), OrigemDaPorta::Busca,
                         Deteccao{Modelo::Toptron, 19200, "A0111133334444E"}, c->app.configAtual());

  EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
  EXPECT_EQ(leiturasNaEntrega, 0);
  EXPECT_EQ(l.tudoEscrito()[0], 'f');  // no probe again: straight to the clock
  EXPECT_EQ(c->contarLogs("[COM3] monitorando: modelo=toptron baud=19200 confirmada=true"), 1);
  ASSERT_EQ(c->estados.size(), 1u);
  EXPECT_EQ(textoDaBina(c->estados[0].situacao), "COM3, Toptron");
  EXPECT_EQ(textoDaSituacao(c->estados[0].situacao),
            "A bina está conectada na COM3 (Toptron) e pronta para avisar.");
  ASSERT_EQ(c->salvas.size(), 1u);
  EXPECT_EQ(c->salvas[0].ultimaPorta, "COM3");
  EXPECT_EQ(c->salvas[0].ultimoBaud, 19200);
}

TEST_F(SessaoTeste, ModemRecebeOsComandosDeIdentificadorDeChamadas) {
  c = std::make_unique<Cenario>(configuracao("COM5", "modem"));
  Linha& l = c->sistema.conectar(usb("COM5", "2341", "Modem"));
  l.aoEscrever = modem();
  l.enviar("RING\r\n\r\nDATE = 0315\r\nTIME = 1412\r\nNMBR = 1133334444\r\nNAME = FULANO\r\n",
           5000ms);
  reiniciarEm(8000ms);

  FimDeSessao f = rodar("COM5", OrigemDaPorta::Configuracao);

  EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
  EXPECT_EQ(c->sistema.aberturas.front().second, 19200);
  EXPECT_EQ(l.tudoEscrito(), "ATZ\rAT+VCID=1\rAT#CID=1\rAT+CLIP=1\r");
  EXPECT_EQ(c->contarLogs("[COM5] ATZ -> \"\\r\\nOK\\r\\n\""), 1);
  EXPECT_EQ(c->contarLogs("[COM5] AT+CLIP=1 -> \"\\r\\nOK\\r\\n\""), 1);
  EXPECT_EQ(c->contarLogs("[COM5] monitorando: modelo=modem baud=19200 confirmada=true"), 1);
  ASSERT_EQ(c->chamadas.size(), 1u);
  EXPECT_EQ(c->chamadas[0].chamada, (Chamada{"1133334444", "", "modem"}));
}

TEST_F(SessaoTeste, LinhaSemFimEhEntregueDepoisDeUmSegundoDeSilencio) {
  c = std::make_unique<Cenario>(configuracao("COM7", "generico"));
  Linha& l = c->sistema.conectar(fixa("COM7", "Communications Port"));
  l.enviar("Chamada 11333", 2000ms);
  l.enviar("34444", 2300ms);
  reiniciarEm(6000ms);

  FimDeSessao f = rodar("COM7", OrigemDaPorta::Configuracao);

  EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
  EXPECT_EQ(c->sistema.aberturas.front().second, 9600);
  ASSERT_EQ(c->chamadas.size(), 1u);
  EXPECT_EQ(c->chamadas[0].chamada.numero, "1133334444");
  EXPECT_GT(c->chamadas[0].quando, 3300ms);
  EXPECT_LE(c->chamadas[0].quando, 3300ms + 2 * kTempoLeitura);
}

TEST_F(SessaoTeste, PortaNovaEncerraSessaoNaoConfirmada) {
  c = std::make_unique<Cenario>(configuracao("auto"));
  c->sistema.conectar(usb("COM7", "2341", "Arduino (COM7)"));
  c->relogio.agendar(5000ms, [this] { c->sistema.conectar(usb("COM8", "1A86", "CH340 (COM8)")); });

  FimDeSessao f = rodarSemSondar("COM7");

  EXPECT_EQ(f.motivo, MotivoFim::PortasMudaram);
  EXPECT_FALSE(f.erro);
  EXPECT_GT(c->relogio.decorrido(), 5000ms);
  EXPECT_LE(c->relogio.decorrido(), 5000ms + 3000ms + 2 * kTempoLeitura);
}

TEST_F(SessaoTeste, SessaoConfirmadaNaoVigiaAsPortas) {
  c = std::make_unique<Cenario>(configuracao("COM7", "generico"));
  c->sistema.conectar(fixa("COM7", "Communications Port"));
  c->relogio.agendar(1000ms, [this] { c->sistema.conectar(usb("COM8", "1A86", "CH340 (COM8)")); });
  reiniciarEm(20000ms);

  FimDeSessao f = rodar("COM7", OrigemDaPorta::Configuracao);

  EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
  EXPECT_GE(c->relogio.decorrido(), 20000ms);
  EXPECT_EQ(c->sistema.enumeracoes, 1);
}

// A configured port is confirmed only by its device: the probe the search would send a configured
// Toptron or IcBox once, a modem's OK, or the first call; a configured port is never remembered.
TEST_F(SessaoTeste, PortaConfiguradaSoSeConfirmaQuandoOAparelhoResponde) {
  struct Caso {
    const char* modelo;
    std::function<void(Linha&, std::string_view)> aparelho;
    Fase fase;
    const char* primeiraEscrita;
  } casos[] = {
      {"toptron", toptronEm(19200), Fase::Conectada, "h"},
      {"icbox", icboxEm(57600), Fase::Conectada, "@CX\r\n"},
      {"toptron", nullptr, Fase::Escutando, "h"},  // nothing on the line
      {"modem", modem(), Fase::Conectada, "ATZ\r"},
      {"modem", nullptr, Fase::Escutando, "ATZ\r"},
      {"generico", nullptr, Fase::Escutando, ""},
  };
  for (const Caso& caso : casos) {
    c = std::make_unique<Cenario>(configuracao("COM5", caso.modelo));
    Linha& l = c->sistema.conectar(fixa("COM5", "Communications Port"));
    l.aoEscrever = caso.aparelho;
    reiniciarEm(5000ms);
    FimDeSessao f = rodar("COM5", OrigemDaPorta::Configuracao);
    EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
    ASSERT_FALSE(c->estados.empty()) << caso.modelo;
    EXPECT_EQ(c->estados[0].situacao.fase, caso.fase) << caso.modelo;
    EXPECT_EQ(c->estados[0].situacao.porta, "COM5");
    const std::string escrito = l.tudoEscrito();
    EXPECT_EQ(escrito.substr(0, std::string(caso.primeiraEscrita).size()), caso.primeiraEscrita)
        << caso.modelo;
    EXPECT_TRUE(c->salvas.empty()) << caso.modelo;
    EXPECT_EQ(c->sistema.enumeracoes, 1) << caso.modelo;  // the list is not watched
  }
}

TEST_F(SessaoTeste, PortaConfiguradaCaladaSeConfirmaNaPrimeiraChamada) {
  c = std::make_unique<Cenario>(configuracao("COM5", "generico"));
  Linha& l = c->sistema.conectar(fixa("COM5", "Communications Port"));
  l.enviar("Fone 1133334444\r\n", 2000ms);
  reiniciarEm(5000ms);
  FimDeSessao f = rodar("COM5", OrigemDaPorta::Configuracao);
  EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
  ASSERT_EQ(c->estados.size(), 2u);
  EXPECT_EQ(c->estados[0].situacao.fase, Fase::Escutando);
  EXPECT_EQ(c->estados[1].situacao, (SituacaoBina{Fase::Conectada, "COM5", Modelo::Generico}));
  EXPECT_EQ(c->contarLogs("[COM5] monitorando: modelo=generico baud=9600 confirmada=false"), 1);
  EXPECT_TRUE(c->salvas.empty());
}

TEST_F(SessaoTeste, SinalDeReinicioEncerraEmUmaLeitura) {
  c = std::make_unique<Cenario>(configuracao("COM7", "generico"));
  c->sistema.conectar(fixa("COM7", "Communications Port"));
  reiniciarEm(3010ms);

  FimDeSessao f = rodar("COM7", OrigemDaPorta::Configuracao);

  // Not a failure: nothing to log, and the status goes back to searching.
  EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
  EXPECT_FALSE(f.erro);
  EXPECT_EQ(textoDaSituacao(f.situacao), "Procurando a bina…");
  EXPECT_LE(c->relogio.decorrido(), 3010ms + kTempoLeitura);
  EXPECT_FALSE(c->sistema.linha("COM7").aberta);
}

TEST_F(SessaoTeste, AparelhoArrancadoDesconecta) {
  c = std::make_unique<Cenario>(configuracao("COM7", "generico"));
  Linha& l = c->sistema.conectar(fixa("COM7", "Communications Port"));
  c->relogio.agendar(2000ms, [this] { c->sistema.desconectar("COM7"); });

  FimDeSessao f = rodar("COM7", OrigemDaPorta::Configuracao);

  EXPECT_EQ(f.motivo, MotivoFim::Falha);
  ASSERT_TRUE(f.erro);
  EXPECT_EQ(f.erro->mensagem(), "COM7 desconectada: O dispositivo não está conectado.");
  EXPECT_EQ(textoDaSituacao(f.situacao), "A bina foi desconectada. Confira o cabo USB.");
  EXPECT_FALSE(l.aberta);
}

TEST_F(SessaoTeste, PortaOcupadaNaoAbre) {
  c = std::make_unique<Cenario>(configuracao("COM7"));
  c->sistema.conectar(fixa("COM7", "Communications Port")).aberta = true;

  FimDeSessao f = rodar("COM7", OrigemDaPorta::Configuracao);

  EXPECT_EQ(f.motivo, MotivoFim::Falha);
  ASSERT_TRUE(f.erro);
  EXPECT_EQ(f.erro->mensagem(), "não foi possível abrir COM7: Acesso negado.");
  EXPECT_EQ(textoDaSituacao(f.situacao),
            "Não consegui abrir a porta COM7. Feche outro programa que esteja usando a bina.");
  EXPECT_TRUE(c->estados.empty());
}

// Regression: a call that rang while the port was being identified or prepared was lost: an IcBox
// answering at the opening speed handed on only its answer, a modem's OK dropped everything read
// before it, the modem's preparation answers were only logged, and in the automatic model a line
// before a frame-like run was consumed with it. Each now reaches the dispatcher before the first
// read.
TEST_F(SessaoTeste, ChamadaDuranteIdentificacaoOuPreparacaoChega) {
  const std::string registro = "0123456789001133334444EXXXXXXXXXXXXXXXIYYYYYY\r\n";
  struct Caso {
    const char* nome;
    Config cfg;
    InfoPorta porta;
    OrigemDaPorta origem;
    std::function<void(Linha&, std::string_view)> aparelho;
    std::string ligacao;
    milliseconds quando;
    Chamada esperada;
  } casos[] = {
      {"IcBox na velocidade de abertura",
       configuracao("auto"),
       usb("COM4", "1A86", "CH340"),
       OrigemDaPorta::Busca,
       icboxEm(19200),
       registro,
       20ms,
       {"001133334444", "", "icbox"}},
      {"modem que responde OK",
       configuracao("auto"),
       usb("COM4", "067B", "Prolific"),
       OrigemDaPorta::Busca,
       modem(),
       "RING\r\nNMBR = 1133334444\r\n",
       20ms,
       {"1133334444", "", "modem"}},
      {"preparação do modem",
       configuracao("COM4", "modem"),
       fixa("COM4", "Modem"),
       OrigemDaPorta::Configuracao,
       modem(),
       "RING\r\nNMBR = 1133334444\r\n",
       1000ms,
       {"1133334444", "", "modem"}},
      {"linha antes de um quadro no automático",
       configuracao("auto"),
       usb("COM4", "2341", "Arduino"),
       OrigemDaPorta::Busca,
       nullptr,
       "Chamada 1133334444 em 15/03\r\nI025",
       20ms,
       {"1133334444", "", "generico"}},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    c = std::make_unique<Cenario>(caso.cfg);
    Linha& l = c->sistema.conectar(caso.porta);
    l.aoEscrever = caso.aparelho;
    l.enviar(caso.ligacao, caso.quando);
    int leiturasAntes = -1;
    Arredores a{c->app,
                [&](const Chamada& chamada) {
                  c->chamadas.push_back({chamada, c->relogio.decorrido()});
                  if (leiturasAntes < 0) leiturasAntes = l.leituras;
                },
                c->sistema, c->relogio};
    reiniciarEm(20000ms);
    FimDeSessao f = sessao(a, pontuada("COM4"), caso.origem, std::nullopt, c->app.configAtual());
    EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
    ASSERT_EQ(c->chamadas.size(), 1u);
    EXPECT_EQ(c->chamadas[0].chamada, caso.esperada);
    // Delivered with the bytes read before listening, not by the session's own reads.
    EXPECT_EQ(c->contarLogs("<< "), 0);
    EXPECT_EQ(c->estados.back().situacao.fase, Fase::Conectada);
  }
}

// A modem repeats each command until told otherwise: "AT#CID=1" would read as the number 1.
TEST_F(SessaoTeste, EcoDosComandosDoModemNaoViraChamada) {
  c = std::make_unique<Cenario>(configuracao("COM5", "modem"));
  Linha& l = c->sistema.conectar(fixa("COM5", "Modem"));
  l.aoEscrever = [](Linha& linha, std::string_view b) {
    linha.enviar(std::string(b) + "\r\nOK\r\n", 30ms);
  };
  l.enviar("RING\r\nNMBR = 1133334444\r\n", 5000ms);
  reiniciarEm(8000ms);

  FimDeSessao f = rodar("COM5", OrigemDaPorta::Configuracao);

  EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
  EXPECT_EQ(c->contarLogs("[COM5] AT#CID=1 -> \"AT#CID=1\\r\\r\\nOK\\r\\n\""), 1);
  ASSERT_EQ(c->chamadas.size(), 1u);
  EXPECT_EQ(c->chamadas[0].chamada, (Chamada{"1133334444", "", "modem"}));
}

// A port the scoring takes for a printer, a scale or a Bluetooth link may still be where the shop
// put the device: chosen by hand, it is opened and listened to, and nothing at all is written to
// it, whatever the model (no probe, no clock, no modem commands). The status says so, with the
// model it waits for; a call confirms it as on any port.
TEST_F(SessaoTeste, PortaDeImpressoraEscolhidaSoEscuta) {
  const std::string registro = "0123456789001133334444EXXXXXXXXXXXXXXXIYYYYYY\r\n";
  struct Caso {
    const char* modelo;
    InfoPorta porta;
    std::string ligacao;
    std::string texto;
  } casos[] = {
      {"auto", usb("COM6", "04B8", "EPSON TM-T20 Receipt (COM6)"), "Chamada 1133334444\r\n",
       "A porta COM6 parece de impressora ou Bluetooth: estou só escutando, sem escrever nada "
       "nela, à espera de uma bina de qualquer modelo. Faça uma ligação de teste."},
      {"toptron", usb("COM6", "0403", "Impressora POS-58 (COM6)"), "A0111133334444E",
       "à espera de uma bina Toptron."},
      {"icbox", fixa("COM6", "Standard Serial over Bluetooth link (COM6)"), registro,
       "à espera de uma bina IcBox."},
      {"modem", usb("COM6", "067B", "Impressora TÉRMICA (COM6)"), "NMBR = 1133334444\r\n",
       "à espera de um modem."},
      {"generico", fixa("COM6", "Balança Toledo (COM6)"), "Fone 1133334444\r\n",
       "à espera de uma bina genérica."},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.modelo);
    c = std::make_unique<Cenario>(configuracao("COM6", caso.modelo));
    Linha& l = c->sistema.conectar(caso.porta);
    l.aoEscrever = [](Linha& linha, std::string_view) { linha.enviar("G01I\r\nOK\r\n"); };
    l.enviar(caso.ligacao, 3000ms);
    reiniciarEm(6000ms);

    FimDeSessao f = rodar("COM6", OrigemDaPorta::Configuracao);

    EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
    EXPECT_EQ(l.tudoEscrito(), "");
    EXPECT_EQ(l.aberturas, 1);
    ASSERT_EQ(c->estados.size(), 2u);
    const SituacaoBina& escutando = c->estados[0].situacao;
    EXPECT_EQ(escutando.fase, Fase::Escutando);
    EXPECT_TRUE(escutando.soEscuta);
    const std::string texto = textoDaSituacao(escutando);
    EXPECT_NE(texto.find(caso.texto), std::string::npos) << texto;
    ASSERT_EQ(c->chamadas.size(), 1u);
    EXPECT_EQ(c->estados[1].situacao.fase, Fase::Conectada);
    EXPECT_TRUE(c->salvas.empty());
  }
}

// Bytes the heap holds right now, small blocks and mapped ones together.
size_t heapEmUso() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// A device that never pauses: 4 MiB of unreadable bytes, a chunk every millisecond, then a second
// of silence and a frame. The burst is judged by its counts, so the session's memory stays flat
// however long the flood (it used to keep every byte until the silence), and both the garbage test
// after the flood and the call after it still work.
TEST_F(SessaoTeste, RajadaSemPausaNaoAcumulaMemoria) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "o alocador do AddressSanitizer não se mede com mallinfo2";
#endif
  c = std::make_unique<Cenario>(configuracao("auto"));
  Linha& l = c->sistema.conectar(usb("COM7", "2341", "Arduino (COM7)"));
  constexpr size_t kPedaco = 256, kPedacos = 4 * 1048576 / kPedaco;
  const std::string pedaco(kPedaco, '\xfe');
  std::function<void(size_t)> mandar = [&](size_t resta) {
    l.enviar(pedaco);
    if (resta > 1) {
      c->relogio.agendar(1ms, [&mandar, resta] { mandar(resta - 1); });
    } else {
      l.enviar("Chamada 1133334444\r\n", 2000ms);
      reiniciarEm(5000ms);
    }
  };
  c->relogio.agendar(1000ms, [&] { mandar(kPedacos); });

  // The capture of the scenario would keep every chunk's line: these are only counted.
  std::vector<std::string> lixoLogado;
  size_t linhas = 0, pico = 0;
  const size_t antes = heapEmUso();
  definirDestinoLog([&](std::string_view linha) {
    ++linhas;
    pico = std::max(pico, heapEmUso());
    if (linha.find("chegou lixo") != std::string_view::npos)
      lixoLogado.emplace_back(linha.substr(20));
  });

  FimDeSessao f = rodarSemSondar("COM7");
  definirDestinoLog(nullptr);

  EXPECT_EQ(f.motivo, MotivoFim::ConfigAlterada);
  EXPECT_GE(linhas, kPedacos);
  EXPECT_LT(pico - std::min(pico, antes), size_t{256 * 1024}) << "memória cresceu com a rajada";
  EXPECT_EQ(lixoLogado,
            std::vector<std::string>{"[COM7] chegou lixo: tentando a velocidade 1200 na próxima "
                                     "ligação\n"});
  ASSERT_EQ(c->chamadas.size(), 1u);
  EXPECT_EQ(c->chamadas[0].chamada.numero, "1133334444");
}

}  // namespace
}  // namespace tocaviso
