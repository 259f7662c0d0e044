#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "apoio/apoio.hpp"
#include "programa/inicializacao.hpp"
#include "alerta/notificar.hpp"
#include "programa/opcoes.hpp"
#include "janelas/fluxos.hpp"
#include "sistema/pastas.hpp"

namespace tocaviso {
namespace {

TEST(Opcoes, FormasAceitas) {
  auto a = analisarOpcoes({"--tenant=Loja", "-porta", "COM3", "--baud", "0x2580", "-segundo-plano",
                           "--pos-troca=false", "-oculto=true", "--ddd=", "depois", "--versao"});
  ASSERT_EQ(a.resultado, AnaliseOpcoes::Resultado::Ok);
  EXPECT_EQ(a.opcoes.tenant, "Loja");
  EXPECT_EQ(a.opcoes.porta, "COM3");
  EXPECT_EQ(a.opcoes.baud, 9600);
  EXPECT_TRUE(a.opcoes.segundoPlano);
  EXPECT_FALSE(a.opcoes.posTroca);
  EXPECT_TRUE(a.opcoes.oculto);
  EXPECT_EQ(a.opcoes.ddd, "");
  EXPECT_FALSE(a.opcoes.versao);  // after the first non-option nothing is read

  auto b = analisarOpcoes({"-instalado", "--", "--remover"});
  ASSERT_EQ(b.resultado, AnaliseOpcoes::Resultado::Ok);
  EXPECT_TRUE(b.opcoes.instalado);
  EXPECT_FALSE(b.opcoes.remover);

  // A string option takes the next argument even when it looks like an option.
  auto c = analisarOpcoes({"--testar", "-5133334444"});
  EXPECT_EQ(c.opcoes.testar, "-5133334444");
}

TEST(Opcoes, LinhaDeComandoRuimOuAjuda) {
  struct Caso {
    std::vector<std::string> args;
    AnaliseOpcoes::Resultado r;
  } casos[] = {
      {{"--nada"}, AnaliseOpcoes::Resultado::Erro},
      {{"--baud=rapido"}, AnaliseOpcoes::Resultado::Erro},
      {{"--baud=99999999999"}, AnaliseOpcoes::Resultado::Erro},
      {{"--versao=talvez"}, AnaliseOpcoes::Resultado::Erro},
      {{"--tenant"}, AnaliseOpcoes::Resultado::Erro},
      {{"---tenant=x"}, AnaliseOpcoes::Resultado::Erro},
      {{"-=x"}, AnaliseOpcoes::Resultado::Erro},
      {{"-h"}, AnaliseOpcoes::Resultado::Ajuda},
      {{"--help", "--nada"}, AnaliseOpcoes::Resultado::Ajuda},
      {{"-"}, AnaliseOpcoes::Resultado::Ok},
  };
  for (const auto& c : casos) EXPECT_EQ(analisarOpcoes(c.args).resultado, c.r) << c.args[0];
}

TEST(Opcoes, UsoListaTodasAsOpcoesComTipoEAjuda) {
  std::string uso = textoDeUso();
  for (const char* trecho :
       {"--tenant texto", "subdomínio do cliente (ex.: dev)", "--baud inteiro",
        "velocidade da porta (0 = automático)", "--segundo-plano", "--pos-troca", "--instalado",
        "--versao", "--oculto", "--portas", "--testar texto", "--remover", "--ddd texto",
        "--modelo texto", "--porta texto"})
    EXPECT_NE(uso.find(trecho), std::string::npos) << trecho;
}

// Start-up with every system service faked and recorded.
class Inicio : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  teste::VariavelTemporaria local{"LOCALAPPDATA", pasta.caminho()};
  teste::CapturaLog log;
  std::string saida, erro, logAberto;
  std::vector<std::string> passos;
  std::vector<Config> salvas;
  std::vector<std::pair<std::string, Config>> notificados;
  Config noArquivo;
  std::optional<Erro> erroCarga;
  std::string tenantNome;
  Status resultadoNotificar;
  // Answers of jaRodando, one per call; false once they run out.
  std::vector<bool> rodando;
  bool foraDoLugar = false;
  std::optional<std::string> exe = std::string("C:\\Inst\\tocaviso.exe");
  Resultado<std::string> instalado = std::string("C:\\Inst\\tocaviso.exe");
  std::string destinoInstalar = "C:\\Inst\\tocaviso.exe";
  Status resultadoRelancar;
  Servicos s;

  void SetUp() override {
    s.escreverSaida = [this](std::string_view t) { saida += t; };
    s.escreverErro = [this](std::string_view t) { erro += t; };
    s.abrirLog = [this](const std::string& c) { logAberto = c; };
    s.listarPortas = [this] {
      passos.push_back("portas");
      return std::vector<Candidata>{
          {"COM4", "USB 0403:6001 FT232R", 80, "chip FTDI, o mesmo da Toptron", true, true},
          {"COM1", "", 0, "porta serial da placa-mãe", false, false}};
    };
    s.avisarParaSair = [this] { passos.push_back("avisarParaSair"); };
    s.desfazerIntegracao = [this] { passos.push_back("desfazer"); };
    s.avisar = [this](const std::string&, const std::string& t) {
      passos.push_back("avisar: " + t);
    };
    s.notificar = [this](const std::string& n, const Config& c) {
      notificados.emplace_back(n, c);
      return resultadoNotificar;
    };
    s.prepararQueda = [this] {
      passos.push_back("queda");
      return std::string();
    };
    s.novoDespachante = [this](App& app) {
      passos.push_back("despachante");
      return std::make_unique<Despachante>(app);
    };
    s.iniciarMonitor = [this](App&, Despachante&) { passos.push_back("monitor"); };
    s.rodar = [this](App&) { passos.push_back("rodar"); };
    s.carregar = [this] { return std::make_pair(noArquivo, erroCarga); };
    s.salvar = [this](const Config& c) {
      passos.push_back("salvar");
      salvas.push_back(c);
      return sucesso();
    };
    s.tenantDoExe = [this] { return tenantNome; };
    s.jaRodando = [this](bool esperar) {
      passos.push_back(esperar ? "jaRodando(true)" : "jaRodando(false)");
      if (rodando.empty()) return false;
      bool r = rodando.front();
      rodando.erase(rodando.begin());
      return r;
    };
    s.foraDoLugar = [this] { return foraDoLugar; };
    s.caminhoExecutavel = [this] { return exe; };
    s.caminhoInstalado = [this] { return instalado; };
    s.mesmoArquivo = [](const std::string& a, const std::string& b) { return a == b; };
    s.instalar = [this](const std::string& e) {
      passos.push_back("instalar " + e);
      return destinoInstalar;
    };
    s.relancar = [this](const std::string& c, const std::vector<std::string>& extra) {
      std::string p = "relancar " + c;
      for (const auto& a : extra) p += " " + a;
      passos.push_back(p);
      return resultadoRelancar;
    };
    s.registrarDesinstalar = [this](const std::string& e) {
      passos.push_back("desinstalar " + e);
      return sucesso();
    };
    s.iniciarPronto = [this](App&) { passos.push_back("pronto"); };
  }
  int rodar(std::vector<std::string> args) { return iniciar(args, s); }
};

TEST_F(Inicio, OpcaoDesconhecidaSai2SemNadaMais) {
  EXPECT_EQ(rodar({"--tenant=x", "--nada"}), 2);
  EXPECT_NE(erro.find("opção desconhecida: -nada"), std::string::npos);
  EXPECT_NE(erro.find("--tenant texto"), std::string::npos);
  EXPECT_TRUE(logAberto.empty());
  EXPECT_TRUE(log.linhas().empty());
  EXPECT_TRUE(passos.empty());
  EXPECT_TRUE(saida.empty());
}

TEST_F(Inicio, AjudaSai0ComOUso) {
  EXPECT_EQ(rodar({"-help"}), 0);
  EXPECT_NE(erro.find("Uso: tocaviso"), std::string::npos);
  EXPECT_TRUE(passos.empty());
}

TEST_F(Inicio, VersaoVenceRemoverEPortasVenceTestar) {
  EXPECT_EQ(rodar({"--remover", "--versao"}), 0);
  EXPECT_EQ(saida, "tocaviso 1.3.0\n");
  EXPECT_TRUE(passos.empty());

  EXPECT_EQ(rodar({"--testar=5133334444", "--portas"}), 0);
  EXPECT_EQ(passos, std::vector<std::string>{"portas"});
  EXPECT_TRUE(notificados.empty());
  EXPECT_EQ(log.linhas(), (std::vector<std::string>{
                              "COM4 USB 0403:6001 FT232R — nota 80 (chip FTDI, o mesmo da Toptron)",
                              "COM1  — nota 0 (porta serial da placa-mãe)"}));
  EXPECT_EQ(logAberto, pasta.caminho() + "/Tocaviso/tocaviso.log");
}

TEST_F(Inicio, RemoverAvisaACopiaEmUsoDesfazEMostraOAviso) {
  EXPECT_EQ(rodar({"--remover", "--testar=5133334444"}), 0);
  EXPECT_EQ(passos,
            (std::vector<std::string>{"avisarParaSair", "desfazer",
                                      "avisar: O Tocaviso foi removido deste computador."}));
  EXPECT_TRUE(notificados.empty());
}

TEST_F(Inicio, TestarEnviaComONumeroNormalizadoEOTenant) {
  noArquivo.tenant = "loja";
  noArquivo.ddd = "51";
  EXPECT_EQ(rodar({"--testar", "3333-4444"}), 0);
  ASSERT_EQ(notificados.size(), 1u);
  EXPECT_EQ(notificados[0].first, "5133334444");
  EXPECT_EQ(notificados[0].second.tenant, "loja");
  // a one-shot run touches neither the crash file nor the configuration
  EXPECT_EQ(std::count(passos.begin(), passos.end(), "queda"), 0);
  EXPECT_TRUE(salvas.empty());

  resultadoNotificar = Erro("servidor respondeu 404");
  EXPECT_EQ(rodar({"--testar", "3333-4444"}), 1);
  EXPECT_EQ(log.linhas().back(), "ERRO: servidor respondeu 404");
}

TEST_F(Inicio, TestarSemNumeroValidoOuSemTenantSai1SemRede) {
  noArquivo.tenant = "loja";
  EXPECT_EQ(rodar({"--testar=123"}), 1);
  noArquivo.tenant = "";
  EXPECT_EQ(rodar({"--testar=5133334444"}), 1);
  EXPECT_TRUE(notificados.empty());
  EXPECT_EQ(log.linhas(),
            (std::vector<std::string>(
                2, "ERRO: teste precisa de um número válido e do tenant configurado")));
}

TEST_F(Inicio, TestarVazioSobeOResidente) {
  noArquivo.tenant = "loja";
  EXPECT_EQ(rodar({"--testar="}), 0);
  EXPECT_TRUE(notificados.empty());
  EXPECT_EQ(passos.back(), "rodar");
}

TEST_F(Inicio, ResidenteNaOrdemComAsSobreposicoesGravadas) {
  noArquivo.porta = "COM2";
  noArquivo.baud = 4800;
  EXPECT_EQ(rodar({"--tenant=MinhaLoja", "--ddd", "51", "--baud=0", "--porta="}), 0);
  EXPECT_EQ(passos, (std::vector<std::string>{"jaRodando(false)", "queda", "salvar",
                                              "desinstalar C:\\Inst\\tocaviso.exe", "despachante",
                                              "monitor", "rodar"}));
  ASSERT_EQ(salvas.size(), 1u);
  EXPECT_EQ(salvas[0].tenant, "minhaloja");
  EXPECT_EQ(salvas[0].ddd, "51");
  EXPECT_EQ(salvas[0].porta, "COM2");
  EXPECT_EQ(salvas[0].baud, 4800);
  EXPECT_EQ(log.linhas(),
            std::vector<std::string>{"tocaviso 1.3.0 — tenant=minhaloja porta=COM2 modelo=auto"});
}

TEST_F(Inicio, TenantDoNomeDoExecutavelQuandoNaoHaOutro) {
  tenantNome = "lojadonome";
  EXPECT_EQ(rodar({}), 0);
  ASSERT_EQ(salvas.size(), 1u);
  EXPECT_EQ(salvas[0].tenant, "lojadonome");
}

TEST_F(Inicio, ConfiguracaoInvalidaVoltaAoPadraoEPedeDeNovo) {
  noArquivo.ddd = "11";
  noArquivo.porta = "COM3";
  EXPECT_EQ(rodar({"--tenant=-loja", "--segundo-plano"}), 0);
  EXPECT_EQ(log.linhas().front(),
            "configuração inválida (tenant inválido: \"-loja\" (use o subdomínio do cliente, ex.: "
            "dev)): pedindo de novo");
  EXPECT_EQ(log.linhas().size(), 1u);
  EXPECT_EQ(passos, (std::vector<std::string>{"jaRodando(false)", "queda"}));
  EXPECT_TRUE(salvas.empty());
}

TEST_F(Inicio, SemTenantAbreACenaESegueComOTenantDado) {
  AreaDeTrabalho area;
  area.mostrarCena = [this](visual::MapaTexto& v, const visual::Cena& cena) {
    passos.push_back("cena: " + cena.titulo);
    v["tenant"] = "minhaloja";
    return std::optional<std::string>("sim");
  };
  s.configurar = [&](App& app) { return configurar(area, app); };
  EXPECT_EQ(rodar({}), 0);
  ASSERT_EQ(salvas.size(), 1u);
  EXPECT_EQ(salvas[0].tenant, "minhaloja");
  EXPECT_EQ(log.linhas().back(), "tocaviso 1.3.0 — tenant=minhaloja porta=auto modelo=auto");
  EXPECT_EQ(passos.back(), "rodar");
}

TEST_F(Inicio, SemJanelaPerguntaNoConsoleESemRespostaTerminaSemSubir) {
  std::string perguntas;
  AreaDeTrabalho area;
  area.mostrarCena = [](visual::MapaTexto&, const visual::Cena&) {
    return std::optional<std::string>();
  };
  area.perguntarConsole = [&](Config& c) {
    return perguntarConfig(c, teste::terminalDeTexto("", perguntas));
  };
  s.configurar = [&](App& app) { return configurar(area, app); };
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(passos, (std::vector<std::string>{"jaRodando(false)", "queda"}));
  EXPECT_EQ(log.linhas(),
            std::vector<std::string>{"ERRO: tenant não configurado — preencha " + caminhoConfig()});
}

TEST_F(Inicio, SemTenantComSegundoPlanoNaoPergunta) {
  s.configurar = [this](App&) {
    passos.push_back("configurar");
    return true;
  };
  EXPECT_EQ(rodar({"--segundo-plano"}), 0);
  EXPECT_EQ(passos, (std::vector<std::string>{"jaRodando(false)", "queda"}));
}

// At logon a file that exists but cannot be used is moved aside and the scene asks once, holding
// the single instance; without a file, or when the user gives up, the start ends in silence.
TEST_F(Inicio, SegundoPlanoComArquivoInutilizavelAfastaEPerguntaUmaVez) {
  struct Caso {
    const char* nome;
    std::string tenant, ddd;
    std::optional<Erro> erro;
    bool responde;
    std::vector<std::string> passos;
  } casos[] = {
      {"não decodifica",
       "",
       "",
       Erro("tocaviso.json inválido: lixo"),
       false,
       {"jaRodando(false)", "queda", "afastar", "configurar com aviso ()"}},
      {"tenant inválido",
       "-loja",
       "51",
       std::nullopt,
       false,
       {"jaRodando(false)", "queda", "afastar", "configurar com aviso (-loja/51)"}},
      {"ddd inválido",
       "loja",
       "5",
       std::nullopt,
       true,
       {"jaRodando(false)", "queda", "afastar", "configurar com aviso (loja/5)",
        "desinstalar C:\\Inst\\tocaviso.exe", "despachante", "monitor", "rodar"}},
      {"sem arquivo", "", "", std::nullopt, false, {"jaRodando(false)", "queda"}},
  };
  for (const Caso& c : casos) {
    passos.clear();
    noArquivo = Config{};
    noArquivo.tenant = c.tenant;
    noArquivo.ddd = c.ddd;
    erroCarga = c.erro;
    s.afastarInvalida = [this] {
      passos.push_back("afastar");
      return sucesso();
    };
    s.configurarComAviso = [this, &c](App& app, const std::string& aviso) {
      const Config atual = app.configAtual();
      passos.push_back("configurar com aviso (" + atual.tenant +
                       (atual.ddd.empty() ? "" : "/" + atual.ddd) + ")");
      EXPECT_EQ(aviso,
                "A configuração do Tocaviso estava com problema e foi guardada como "
                "tocaviso.json.invalido. Confira os dados.");
      if (c.responde)
        (void)app.trocarConfig([](Config& cfg) {
          cfg.tenant = "loja";
          cfg.ddd = "51";
        });
      return c.responde;
    };
    s.configurar = [this](App&) {
      passos.push_back("configurar");
      return true;
    };
    EXPECT_EQ(rodar({"--segundo-plano"}), 0) << c.nome;
    std::vector<std::string> vistos;
    for (const std::string& p : passos)
      if (p != "salvar") vistos.push_back(p);
    EXPECT_EQ(vistos, c.passos) << c.nome;
  }
}

TEST_F(Inicio, InstaladoMostraOProntoDepoisDoMonitorEAntesDaBandeja) {
  noArquivo.tenant = "loja";
  s.iniciarPronto = [this](App&) { passos.push_back("pronto"); };
  EXPECT_EQ(rodar({"--instalado", "--segundo-plano", "--pos-troca"}), 0);
  EXPECT_EQ(passos, (std::vector<std::string>{"jaRodando(true)", "queda", "salvar",
                                              "desinstalar C:\\Inst\\tocaviso.exe", "despachante",
                                              "monitor", "pronto", "rodar"}));
  passos.clear();
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(std::count(passos.begin(), passos.end(), "pronto"), 0);
}

TEST_F(Inicio, ErroDeCargaEQuedaAnteriorVaoParaOLog) {
  noArquivo.tenant = "loja";
  erroCarga = Erro("C:\\x\\tocaviso.json inválido: ruim");
  s.prepararQueda = [] { return std::string("às 29/12 10:00:00:\nexceção 0xC0000005"); };
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(log.linhas(),
            (std::vector<std::string>{
                "ERRO: C:\\x\\tocaviso.json inválido: ruim",
                "tocaviso 1.3.0 — tenant=loja porta=auto modelo=auto",
                "a execução anterior caiu às 29/12 10:00:00:", "exceção 0xC0000005"}));
}

constexpr char kJaLigado[] =
    "avisar: O Tocaviso já está ligado neste computador. Procure o ícone perto do relógio.";
constexpr char kNaoFechou[] =
    "avisar: Não consegui fechar o Tocaviso que está em uso. Use Reiniciar no ícone perto do "
    "relógio e tente de novo.";

// Another copy holds the mutex: who ends, who shows what, and who takes over.
TEST_F(Inicio, OutraCopiaRodando) {
  struct Caso {
    const char* nome;
    std::vector<std::string> args;
    std::vector<bool> rodando;
    bool foraDoLugar;
    std::vector<std::string> passos;
  } casos[] = {
      {"tarefa ou login: sai calado", {"--segundo-plano"}, {true}, true, {"jaRodando(false)"}},
      {"o instalado de novo: avisa", {}, {true}, false, {"jaRodando(false)", kJaLigado}},
      {"depois de instalar: espera a antiga",
       {"--segundo-plano", "--pos-troca", "--instalado"},
       {true},
       false,
       {"jaRodando(true)"}},
      {"outro arquivo: a antiga sai e este assume",
       {},
       {true, false},
       true,
       {"jaRodando(false)", "avisarParaSair", "jaRodando(true)", "queda", "salvar",
        "desinstalar C:\\Inst\\tocaviso.exe", "despachante", "monitor", "rodar"}},
      {"outro arquivo: a antiga não sai",
       {},
       {true, true},
       true,
       {"jaRodando(false)", "avisarParaSair", "jaRodando(true)", kNaoFechou}},
  };
  for (const Caso& c : casos) {
    noArquivo.tenant = "loja";
    passos.clear();
    rodando = c.rodando;
    foraDoLugar = c.foraDoLugar;
    EXPECT_EQ(rodar(c.args), 0) << c.nome;
    EXPECT_EQ(passos, c.passos) << c.nome;
  }
}

// Where this executable is against the installed copy decides the installation step.
TEST_F(Inicio, InstalacaoEPassagemParaACopiaInstalada) {
  const std::string baixado = "C:\\Users\\João da Silva\\Downloads\\Tocaviso_MinhaLoja.exe";
  const std::string inst =
      "C:\\Users\\João da Silva\\AppData\\Local\\Programs\\Tocaviso\\tocaviso.exe";
  struct Caso {
    const char* nome;
    std::vector<std::string> args;
    std::optional<std::string> exe;
    Resultado<std::string> instalado;
    std::string destino;
    Status relancar;
    std::vector<std::string> passos;
  } casos[] = {
      {"baixado: instala e passa para a cópia",
       {},
       baixado,
       inst,
       inst,
       sucesso(),
       {"jaRodando(false)", "queda", "salvar", "instalar " + baixado,
        "relancar " + inst + " --instalado"}},
      {"cópia falhou: segue daqui com o Pronto",
       {},
       baixado,
       inst,
       baixado,
       sucesso(),
       {"jaRodando(false)", "queda", "salvar", "instalar " + baixado, "despachante", "monitor",
        "pronto", "rodar"}},
      {"a cópia instalada não sobe: segue daqui com o Pronto",
       {},
       baixado,
       inst,
       inst,
       Erro("não foi possível iniciar"),
       {"jaRodando(false)", "queda", "salvar", "instalar " + baixado,
        "relancar " + inst + " --instalado", "despachante", "monitor", "pronto", "rodar"}},
      {"sem LOCALAPPDATA conta como não instalado",
       {},
       baixado,
       Erro("sem LOCALAPPDATA"),
       baixado,
       sucesso(),
       {"jaRodando(false)", "queda", "salvar", "instalar " + baixado, "despachante", "monitor",
        "pronto", "rodar"}},
      {"o instalado acabado de instalar: atualiza a entrada e mostra o Pronto",
       {"--segundo-plano", "--pos-troca", "--instalado"},
       inst,
       inst,
       inst,
       sucesso(),
       {"jaRodando(true)", "queda", "salvar", "desinstalar " + inst, "despachante", "monitor",
        "pronto", "rodar"}},
      {"sem o caminho do executável: nada de instalação",
       {},
       std::nullopt,
       inst,
       inst,
       sucesso(),
       {"jaRodando(false)", "queda", "salvar", "despachante", "monitor", "rodar"}},
  };
  for (const Caso& c : casos) {
    noArquivo.tenant = "minhaloja";
    passos.clear();
    exe = c.exe;
    instalado = c.instalado;
    destinoInstalar = c.destino;
    resultadoRelancar = c.relancar;
    EXPECT_EQ(rodar(c.args), 0) << c.nome;
    EXPECT_EQ(passos, c.passos) << c.nome;
  }
  EXPECT_NE(std::find(log.linhas().begin(), log.linhas().end(),
                      "aviso: a cópia instalada não subiu (segue de " + baixado +
                          "): não foi possível iniciar"),
            log.linhas().end());
}

// The tenant is saved before the copy, whose file name no longer carries it.
TEST_F(Inicio, TenantDoNomeGravadoAntesDeInstalar) {
  tenantNome = "minhaloja";
  exe = "C:\\Downloads\\Tocaviso_MinhaLoja.exe";
  EXPECT_EQ(rodar({}), 0);
  ASSERT_EQ(salvas.size(), 1u);
  EXPECT_EQ(salvas[0].tenant, "minhaloja");
  auto salvar = std::find(passos.begin(), passos.end(), "salvar");
  auto instalar =
      std::find(passos.begin(), passos.end(), "instalar C:\\Downloads\\Tocaviso_MinhaLoja.exe");
  EXPECT_LT(salvar, instalar);
}

}  // namespace
}  // namespace tocaviso
