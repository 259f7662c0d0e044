#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "configuracao/app.hpp"

namespace tocaviso {
namespace {

struct Gravacoes {
  std::vector<Config> feitas;
  GravadorConfig gravador() {
    return [this](const Config& c) {
      feitas.push_back(c);
      return sucesso();
    };
  }
};

TEST(AppConfig, DuasTrocasAntesDoLacoDeixamUmSinalComAConfigMaisNova) {
  Gravacoes g;
  App app(Config{}, g.gravador());
  ASSERT_TRUE(app.trocarConfig([](Config& c) { c.tenant = "a"; }).ok());
  ASSERT_TRUE(app.trocarConfig([](Config& c) { c.ddd = "51"; }).ok());
  EXPECT_TRUE(app.reiniciar().tomar());
  EXPECT_FALSE(app.reiniciar().tomar());
  EXPECT_EQ(app.configAtual().tenant, "a");
  EXPECT_EQ(app.configAtual().ddd, "51");
  ASSERT_EQ(g.feitas.size(), 2u);
  EXPECT_EQ(g.feitas[1].ddd, "51");
}

TEST(AppConfig, FalhaAoGravarVoltaMasAMudancaValeEOSinalSai) {
  App app(Config{}, [](const Config&) { return Status(Erro("disco cheio")); });
  auto r = app.trocarConfig([](Config& c) { c.porta = "COM7"; });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro().mensagem(), "disco cheio");
  EXPECT_EQ(app.configAtual().porta, "COM7");
  EXPECT_TRUE(app.reiniciar().esperar(std::chrono::milliseconds(0)));
}

TEST(AppConfig, EsperaDoSinalVenceOPrazoOuAcordaComOPost) {
  App app(Config{}, nullptr);
  EXPECT_FALSE(app.reiniciar().esperar(std::chrono::milliseconds(5)));
  std::thread t([&] { app.reiniciar().postar(); });
  EXPECT_TRUE(app.reiniciar().esperar(std::chrono::seconds(10)));
  t.join();
}

TEST(AppPorta, LembrarPortaGravaSoQuandoMuda) {
  Gravacoes g;
  App app(Config{}, g.gravador());
  app.lembrarPorta("COM3", 9600);
  app.lembrarPorta("COM3", 9600);
  EXPECT_EQ(g.feitas.size(), 1u);
  app.lembrarPorta("COM3", 1200);
  app.lembrarPorta("com3", 1200);  // case counts
  EXPECT_EQ(g.feitas.size(), 3u);
  EXPECT_FALSE(app.reiniciar().tomar());
  EXPECT_EQ(app.configAtual().ultimaPorta, "com3");
}

TEST(AppSituacao, AoMudarDepoisDeSoltarATrava) {
  App app(Config{}, nullptr);
  app.definirSituacao({Fase::Conectada, "COM3", Modelo::Toptron});  // no callback yet
  int chamadas = 0;
  SituacaoBina visto;
  std::vector<MudancaDoEstado> mudancas;
  app.definirAoMudar([&](MudancaDoEstado m) {
    mudancas.push_back(m);
    ++chamadas;
    visto = app.estado().situacao;  // re-entering the App must not deadlock
  });
  app.definirSituacao({Fase::Desconectada, "COM3", Modelo::Toptron});
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(visto.fase, Fase::Desconectada);
  // A new call changes what the screen shows too (the status scene's last call, the list), and
  // an outcome; the tray's own things only when a failure comes to stand or goes.
  const uint64_t id = app.registrarLigacao("33334444");
  app.definirAviso(id, {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200});
  app.definirAviso(id, {EtapaAviso::Falhou, FalhaAviso::SemConexao, 0});
  app.definirAviso(id, {EtapaAviso::Falhou, FalhaAviso::SemConexao, 0});
  app.definirAviso(id, {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200});
  EXPECT_EQ(chamadas, 6);
  EXPECT_EQ(mudancas,
            (std::vector<MudancaDoEstado>{MudancaDoEstado::Bandeja, MudancaDoEstado::Ligacao,
                                          MudancaDoEstado::Ligacao, MudancaDoEstado::Bandeja,
                                          MudancaDoEstado::Ligacao, MudancaDoEstado::Bandeja}));
}

TEST(AppPortas, CandidatasSemListaMantemAAnterior) {
  App app(Config{}, nullptr);
  app.definirCandidatas(std::vector<Candidata>{{"COM3", "", 80, "chip FTDI", true, true}}, "");
  app.definirCandidatas(std::nullopt, "COM3");
  auto [lista, escutando] = app.portas();
  EXPECT_EQ(lista.size(), 1u);
  EXPECT_EQ(escutando, "COM3");
  app.definirCandidatas(std::vector<Candidata>{}, "");
  EXPECT_TRUE(app.portas().first.empty());
}

// The record of the calls: each one under the App's id in the last call and in the list alike,
// every outcome to both by the same method, the failure state following every alert, and a resend
// only of what the list shows failed with a number.
TEST(AppLigacoes, UmIdPorLigacaoDoUltimoALista) {
  App app(Config{}, nullptr);
  historico::Historico lista("/nao/existe/ligacoes.json", relogioReal(),
                             [](const std::string&, std::string_view) { return sucesso(); });
  app.definirLista(&lista);
  const uint64_t a = app.registrarLigacao("1133334444");
  app.anotarSemNumero("P");
  const uint64_t b = app.registrarLigacao("1155556666");
  std::vector<Ligacao> l = lista.ligacoes();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].id, b);
  EXPECT_EQ(l[2].id, a);
  EXPECT_EQ(app.estado().ultima->id, b);

  const DestinoAviso falhou{EtapaAviso::Falhou, FalhaAviso::SemConexao, 0};
  app.definirAviso(a, falhou);  // not the last call: the list follows, the failure state too
  EXPECT_EQ(lista.ligacao(a)->aviso, falhou);
  EXPECT_EQ(app.estado().ultima->aviso.etapa, EtapaAviso::Enviando);
  EXPECT_TRUE(app.estado().avisoFalho);
  EXPECT_EQ(app.estado().numeroDoFalho, "1133334444") << "the failed call, found in the list";
  app.definirAviso(b, falhou);
  EXPECT_EQ(app.estado().numeroDoFalho, "1155556666") << "the last call";
  app.definirAviso(b, {EtapaAviso::Enviando, FalhaAviso::Nenhuma, 0});
  EXPECT_FALSE(app.reenviar(b)) << "still being sent";
  EXPECT_FALSE(app.reenviar(l[1].id)) << "no number";
  EXPECT_EQ(app.reenviar(a), "1133334444");
  EXPECT_EQ(lista.ligacao(a)->aviso.etapa, EtapaAviso::Enviando);
  EXPECT_FALSE(app.reenviar(a)) << "already being sent again";
  app.definirAviso(b, {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200});
  EXPECT_FALSE(app.estado().avisoFalho) << "a later alert was delivered";
  EXPECT_EQ(app.estado().numeroDoFalho, "");
  EXPECT_EQ(app.estado().ultima->aviso.etapa, EtapaAviso::Entregue);
  app.definirLista(nullptr);
}

// The line's caller ID looks off after kSemNumeroSeguidas calls in a row that said they had no
// number: once, the tray told of the change, until a call with a number ends it. Stray text that
// is no number is no such call and breaks no run.
TEST(AppLigacoes, SemIdentificacaoDepoisDeCincoSeguidasSemNumeroAteUmaComNumero) {
  App app(Config{}, nullptr);
  std::vector<MudancaDoEstado> mudancas;
  app.definirAoMudar([&](MudancaDoEstado m) { mudancas.push_back(m); });
  auto semNumero = [&app](int n) {
    for (int i = 0; i < n; ++i) (void)app.registrarLigacao({}, {}, MotivoSemNumero::Privado);
  };
  semNumero(4);
  (void)app.registrarLigacao("1133334444");  // the run starts again
  semNumero(4);
  app.anotarSemNumero("123");
  EXPECT_FALSE(app.estado().semIdentificacao);
  semNumero(1);
  EXPECT_TRUE(app.estado().semIdentificacao);
  EXPECT_EQ(app.estado().ultima->semNumero, MotivoSemNumero::Privado);
  semNumero(3);
  EXPECT_TRUE(app.estado().semIdentificacao);
  (void)app.registrarLigacao("1133334444");
  EXPECT_FALSE(app.estado().semIdentificacao);
  const auto bandeja = std::count(mudancas.begin(), mudancas.end(), MudancaDoEstado::Bandeja);
  EXPECT_EQ(bandeja, 2) << "raised once, cleared once";
  semNumero(5);
  EXPECT_TRUE(app.estado().semIdentificacao) << "raised again by a new run";
}

// A test alert is no call: it leaves the last call and the list alone, and an outcome for a test
// older than the last asked for is dropped.
TEST(AppTeste, TesteNaoEhLigacaoEODesfechoEhDoUltimoPedido) {
  App app(Config{}, nullptr);
  historico::Historico lista("/nao/existe/ligacoes.json", relogioReal(),
                             [](const std::string&, std::string_view) { return sucesso(); });
  app.definirLista(&lista);
  const uint64_t primeiro = app.iniciarTeste("5100000000");
  ASSERT_TRUE(app.estado().teste);
  EXPECT_EQ(app.estado().teste->aviso.etapa, EtapaAviso::Enviando);
  const uint64_t segundo = app.iniciarTeste("5100000000");
  EXPECT_NE(primeiro, segundo);
  app.definirTeste({primeiro, "5100000000", {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200}, ""});
  EXPECT_EQ(app.estado().teste->aviso.etapa, EtapaAviso::Enviando) << "an older test's outcome";
  const TesteDeAviso falhou{
      segundo, "5100000000", {EtapaAviso::Falhou, FalhaAviso::StatusHttp, 404}, ""};
  app.definirTeste(falhou);
  EXPECT_EQ(app.estado().teste, falhou);
  EXPECT_FALSE(app.estado().ultima);
  EXPECT_FALSE(app.estado().avisoFalho) << "the tray's failure state is the calls'";
  EXPECT_TRUE(lista.ligacoes().empty());
}

}  // namespace
}  // namespace tocaviso
