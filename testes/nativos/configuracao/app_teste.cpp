#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <thread>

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

TEST(AppTelefone, FormatosDoNumeroMostrado) {
  struct Caso {
    const char* numero;
    const char* mostrado;
  } casos[] = {
      {"51999887766", "51 99988-7766"}, {"5133334444", "51 3333-4444"}, {"33334444", "3333-4444"},
      {"999887766", "99988-7766"},      {"1234567", "1234567"},         {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(formatarTelefone(c.numero), c.mostrado) << c.numero;
}

TEST(AppTelefone, UltimaLigacaoTrazAHora) {
  App app(Config{}, nullptr);
  app.registrarLigacao("51999887766");
  std::string u = app.estado().ultima;
  EXPECT_TRUE(boost::regex_match(u, boost::regex("51 99988-7766, às [0-2][0-9]:[0-5][0-9]"))) << u;
}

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
  app.definirSituacao(true, "COM3, Toptron", "antes");  // no callback yet: nothing to call
  int chamadas = 0;
  std::string visto;
  app.definirAoMudar([&] {
    ++chamadas;
    visto = app.estado().situacao;  // re-entering the App must not deadlock
  });
  app.definirSituacao(false, "", "A bina foi desconectada");
  EXPECT_EQ(chamadas, 1);
  EXPECT_EQ(visto, "A bina foi desconectada");
  app.registrarLigacao("33334444");
  EXPECT_EQ(chamadas, 1);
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

std::vector<std::string> textos(const std::vector<OpcaoPorta>& v) {
  std::vector<std::string> r;
  for (const auto& o : v) r.push_back((o.marcada ? "[x] " : "[ ] ") + o.texto + " => " + o.porta);
  return r;
}

TEST(AppPortas, OpcoesDoMenu) {
  const std::vector<Candidata> lista = {
      {"COM4", "USB 0403:6001", 80, "chip FTDI, o mesmo da Toptron", true, true},
      {"COM5", "USB 1A86:7523", 55, "conversor USB-serial (CH340)", true, false},
      {"COM1", "", 0, "impressora", false, false},
  };
  struct Caso {
    std::string porta, escutando;
    std::vector<Candidata> lista;
    std::vector<std::string> esperado;
  } casos[] = {
      {"AUTO",
       "COM4",
       lista,
       {"[x] Automática — usando a COM4 => auto",
        "[ ] COM4 — provável bina (chip FTDI, o mesmo da Toptron) => COM4",
        "[ ] COM5 (conversor USB-serial (CH340)) => COM5", "[ ] COM1 — impressora => COM1"}},
      {"com5",
       "",
       lista,
       {"[ ] Automática (o Tocaviso procura sozinho) => auto",
        "[ ] COM4 — provável bina (chip FTDI, o mesmo da Toptron) => COM4",
        "[x] COM5 (conversor USB-serial (CH340)) => COM5", "[ ] COM1 — impressora => COM1"}},
      {"COM9",
       "",
       {{"COM1", "", 0, "impressora", false, false}},
       {"[ ] Automática (o Tocaviso procura sozinho) => auto", "[ ] COM1 — impressora => COM1"}},
  };
  for (const auto& c : casos) {
    Config cfg;
    cfg.porta = c.porta;
    App app(cfg, nullptr);
    app.definirCandidatas(c.lista, c.escutando);
    EXPECT_EQ(textos(app.opcoesDePorta()), c.esperado) << c.porta;
  }
}

}  // namespace
}  // namespace tocaviso
