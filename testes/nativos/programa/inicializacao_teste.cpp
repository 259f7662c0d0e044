#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "alerta/despachante.hpp"
#include "apoio/apoio.hpp"
#include "bina/parser.hpp"
#include "instancia/tarefa_aparte.hpp"
#include "janelas/fluxos.hpp"
#include "programa/inicializacao.hpp"
#include "programa/opcoes.hpp"
#include "sistema/pastas.hpp"

namespace tocaviso {
namespace {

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
  bool mesmoConteudo = false;  // the running file holds the installed copy's bytes
  std::optional<std::string> exe = std::string("C:\\Inst\\tocaviso.exe");
  Resultado<std::string> instalado = std::string("C:\\Inst\\tocaviso.exe");
  // The copy's result: this path, and an error when it is the executable itself.
  std::string destinoInstalar = "C:\\Inst\\tocaviso.exe";
  std::set<std::string> existentes;
  std::optional<Versao> versaoInstalada;
  // The file the Run value starts: the installed copy, as on a machine where it is registered.
  std::optional<std::string> noRun = std::string("C:\\Inst\\tocaviso.exe");
  Status resultadoRelancar;
  // What a repair leaves of the task, and the task job's result.
  PassoTarefa passoDoReparo = PassoTarefa::SeFaltar;
  Status resultadoTarefa;
  Status resultadoAParte;
  bool copiaAlcancada = true;  // the running copy takes the request to show itself
  std::optional<OrigemDoTenant> origemDoPronto;
  std::function<void()> fimPendente;
  Servicos s;

  void SetUp() override {
    s.console.escreverSaida = [this](std::string_view t) { saida += t; };
    s.console.escreverErro = [this](std::string_view t) { erro += t; };
    s.execucao.abrirLog = [this](const std::string& c) { logAberto = c; };
    s.execucao.listarPortas = [this] {
      passos.push_back("portas");
      return std::vector<Candidata>{
          {"COM4", "USB 0403:6001 FT232R", 80, "chip FTDI, o mesmo da Toptron", true, true},
          {"COM1", "", 0, "porta serial da placa-mãe", false, false}};
    };
    s.instancia.avisarParaSair = [this] { passos.push_back("avisarParaSair"); };
    s.instancia.pedirParaMostrar = [this] {
      passos.push_back("pedirParaMostrar");
      return copiaAlcancada;
    };
    s.integracao.desfazerIntegracao = [this] { passos.push_back("desfazer"); };
    s.tela.avisar = [this](const std::string&, const std::string& t) {
      passos.push_back("avisar: " + t);
    };
    s.execucao.notificar = [this](const std::string& n, const Config& c) {
      notificados.emplace_back(n, c);
      return resultadoNotificar;
    };
    s.execucao.prepararQueda = [this] {
      passos.push_back("queda");
      return std::string();
    };
    s.execucao.novoDespachante = [this](App& app) {
      passos.push_back("despachante");
      return std::make_unique<Despachante>(app);
    };
    s.execucao.iniciarMonitor = [this](App&, Despachante&) { passos.push_back("monitor"); };
    s.tela.rodar = [this](App&, const FonteLigacoes&) { passos.push_back("rodar"); };
    s.execucao.prepararFim = [this](App&, std::function<void()> pendente) {
      fimPendente = std::move(pendente);
    };
    s.execucao.encerrar = [] {};
    s.configuracao.carregar = [this] { return std::make_pair(noArquivo, erroCarga); };
    s.configuracao.salvar = [this](const Config& c) {
      passos.push_back("salvar");
      salvas.push_back(c);
      return sucesso();
    };
    s.configuracao.tenantDoExe = [this] { return tenantNome; };
    s.instancia.jaRodando = [this](bool esperar) {
      passos.push_back(esperar ? "jaRodando(true)" : "jaRodando(false)");
      if (rodando.empty()) return false;
      bool r = rodando.front();
      rodando.erase(rodando.begin());
      return r;
    };
    s.arquivos.foraDoLugar = [this] { return foraDoLugar; };
    s.arquivos.caminhoExecutavel = [this] { return exe; };
    s.arquivos.caminhoInstalado = [this] { return instalado; };
    s.arquivos.mesmoArquivo = [](const std::string& a, const std::string& b) { return a == b; };
    s.arquivos.mesmoConteudo = [this](const std::string&, const std::string&) {
      return mesmoConteudo;
    };
    s.arquivos.existe = [this](const std::string& c) { return existentes.count(c) > 0; };
    s.arquivos.repararCopia = [](const std::string&) {};
    s.arquivos.versaoDoArquivo = [this](const std::string& c) {
      return instalado && c == instalado.valor() ? versaoInstalada : std::nullopt;
    };
    s.arquivos.instalarCopia = [this](const std::string& e) {
      passos.push_back("instalar " + e);
      std::optional<Erro> falha;
      if (destinoInstalar == e) falha = Erro("rename C:\\Inst\\tocaviso.exe.novo: Acesso negado.");
      return std::make_pair(destinoInstalar, falha);
    };
    s.integracao.registrar = [this](const std::string& e, Registro modo) {
      passos.push_back((modo == Registro::Completo    ? "ligar "
                        : modo == Registro::OQueFalta ? "reparar "
                                                      : "desinstalar ") +
                       e);
      return modo == Registro::Completo    ? PassoTarefa::Registrar
             : modo == Registro::OQueFalta ? passoDoReparo
                                           : PassoTarefa::Nenhum;
    };
    s.integracao.cuidarDaTarefa = [this](const std::string& e, PassoTarefa p) {
      passos.push_back("cuidarDaTarefa " + textoDoPasso(p) + " " + e);
      return resultadoTarefa;
    };
    s.integracao.registrarAParte = [this](const std::string& e) {
      passos.push_back("reparar à parte " + e);
      return resultadoAParte;
    };
    s.integracao.agendarTarefa = [this](const std::string& e, PassoTarefa p) {
      passos.push_back("tarefa " + textoDoPasso(p) + " " + e);
    };
    s.integracao.exeDoRun = [this] { return noRun; };
    s.instancia.relancar = [this](const std::string& c, const std::vector<std::string>& extra) {
      std::string p = "relancar " + c;
      for (const auto& a : extra) p += " " + a;
      passos.push_back(p);
      return resultadoRelancar;
    };
    s.tela.iniciarPronto = [this](App&, OrigemDoTenant o) {
      passos.push_back("pronto");
      origemDoPronto = o;
    };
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

TEST_F(Inicio, AjudaSai0ComOUsoNaSaida) {
  for (const char* pedido : {"-help", "/?", "-?", "/h"}) {
    saida.clear();
    EXPECT_EQ(rodar({pedido}), 0) << pedido;
    EXPECT_EQ(saida, textoDeUso()) << pedido;
  }
  EXPECT_TRUE(erro.empty());
  EXPECT_TRUE(passos.empty());
  EXPECT_TRUE(logAberto.empty());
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
  // run from a console, the listing is shown there too
  EXPECT_EQ(saida,
            "tocaviso 1.3.0\n"
            "COM4 USB 0403:6001 FT232R — nota 80 (chip FTDI, o mesmo da Toptron)\n"
            "COM1  — nota 0 (porta serial da placa-mãe)\n");
}

TEST_F(Inicio, PortasSemNenhumaDizIssoNaSaidaENoLog) {
  s.execucao.listarPortas = [] { return std::vector<Candidata>{}; };
  EXPECT_EQ(rodar({"--portas"}), 0);
  EXPECT_EQ(saida, "Nenhuma porta serial encontrada.\n");
  EXPECT_EQ(log.linhas(), std::vector<std::string>{"Nenhuma porta serial encontrada."});
}

TEST_F(Inicio, RemoverAvisaACopiaEmUsoEsperaElaSairDesfazEMostraOAviso) {
  EXPECT_EQ(rodar({"--remover", "--testar=5133334444"}), 0);
  EXPECT_EQ(passos,
            (std::vector<std::string>{"avisarParaSair", "jaRodando(true)", "desfazer",
                                      "avisar: O Tocaviso foi removido deste computador."}));
  EXPECT_TRUE(notificados.empty());
}

// A copy that does not quit (its quit signal squatted, or stuck): nothing is removed under it.
TEST_F(Inicio, RemoverComACopiaQueNaoFechaNaoRemoveEFalha) {
  rodando = {true};
  EXPECT_EQ(rodar({"--remover"}), 1);
  EXPECT_EQ(passos, (std::vector<std::string>{
                        "avisarParaSair", "jaRodando(true)",
                        "avisar: Não consegui remover o Tocaviso: a cópia que está ligada não "
                        "fechou. Tente de novo daqui a pouco."}));
  EXPECT_EQ(log.linhas(), std::vector<std::string>{
                              "ERRO: remoção cancelada: o Tocaviso em uso não fechou em 15 s"});
}

// What the removal says (what went, what could not go) reaches the console as well as the log; the
// echo ends with the job, so nothing logged later lands on a console.
TEST_F(Inicio, RemoverContaNaSaidaOQueFezEOEcoTerminaComOTrabalho) {
  s.integracao.desfazerIntegracao = [] {
    tocaviso::log("aviso: não foi possível apagar C:\\x\\tocaviso.json: acesso negado");
    tocaviso::log("Tocaviso removido deste computador");
  };
  EXPECT_EQ(rodar({"--remover"}), 0);
  EXPECT_EQ(saida,
            "aviso: não foi possível apagar C:\\x\\tocaviso.json: acesso negado\n"
            "Tocaviso removido deste computador\n");
  tocaviso::log("depois do trabalho");
  EXPECT_EQ(log.linhas().back(), "depois do trabalho");
  EXPECT_EQ(saida.find("depois"), std::string::npos);
}

TEST_F(Inicio, TestarEnviaComONumeroNormalizadoEOTenant) {
  noArquivo.tenant = "loja";
  noArquivo.ddd = "51";
  // each alert takes 1.25 s on this clock
  auto agora = std::chrono::steady_clock::time_point{};
  s.execucao.relogio = [&] { return agora; };
  auto enviar = s.execucao.notificar;
  s.execucao.notificar = [&, enviar](const std::string& n, const Config& c) {
    agora += std::chrono::milliseconds(1250);
    return enviar(n, c);
  };
  EXPECT_EQ(rodar({"--testar", "3333-4444"}), 0);
  EXPECT_EQ(saida, "teste: aviso entregue em 1,25 s\n");
  EXPECT_EQ(log.linhas().back(), "teste: aviso entregue em 1,25 s");
  ASSERT_EQ(notificados.size(), 1u);
  EXPECT_EQ(notificados[0].first, "5133334444");
  EXPECT_EQ(notificados[0].second.tenant, "loja");
  // a one-shot run touches neither the crash file nor the configuration
  EXPECT_EQ(std::count(passos.begin(), passos.end(), "queda"), 0);
  EXPECT_TRUE(salvas.empty());

  saida.clear();
  resultadoNotificar = Erro("servidor respondeu 404");
  EXPECT_EQ(rodar({"--testar", "3333-4444"}), 1);
  EXPECT_EQ(saida,
            "ERRO: servidor respondeu 404\n"
            "teste: o aviso não chegou ao sistema (1,25 s)\n");
  EXPECT_NE(std::find(log.linhas().begin(), log.linhas().end(), "ERRO: servidor respondeu 404"),
            log.linhas().end());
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
  EXPECT_EQ(saida,
            "ERRO: teste precisa de um número válido e do tenant configurado\n"
            "ERRO: teste precisa de um número válido e do tenant configurado\n");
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
  EXPECT_EQ(passos,
            (std::vector<std::string>{
                "jaRodando(false)", "queda", "salvar", "reparar à parte C:\\Inst\\tocaviso.exe",
                "despachante", "monitor", "tarefa conferir C:\\Inst\\tocaviso.exe", "rodar"}));
  ASSERT_EQ(salvas.size(), 1u);
  EXPECT_EQ(salvas[0].tenant, "minhaloja");
  EXPECT_EQ(salvas[0].ddd, "51");
  EXPECT_EQ(salvas[0].porta, "COM2");
  EXPECT_EQ(salvas[0].baud, 4800);
  EXPECT_EQ(log.linhas(),
            std::vector<std::string>{"tocaviso 1.3.0 — tenant=minhaloja porta=COM2 modelo=auto"});
  EXPECT_TRUE(saida.empty());  // the resident program's log stays out of any console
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

// A DDD given on the command line must be an area code in use; one already in the file only needs
// the shape, and loads with a warning.
TEST_F(Inicio, DddDaLinhaDeComandoSoEmUsoEOGuardadoCarregaComAviso) {
  struct Caso {
    const char* nome;
    std::vector<std::string> args;
    std::string noArquivo;
    std::string linha;
    bool sobe;
  } casos[] = {
      {"20 na linha",
       {"--ddd", "20"},
       "",
       "configuração inválida (ddd inválido: \"20\" (esse DDD não existe)): pedindo de novo",
       false},
      {"00 na linha",
       {"--ddd=00"},
       "51",
       "configuração inválida (ddd inválido: \"00\" (o DDD não começa com 0)): pedindo de novo",
       false},
      {"20 guardado", {}, "20", "aviso: o DDD \"20\" da configuração não existe: mantido", true},
      {"20 guardado, 11 na linha", {"--ddd", "11"}, "20", "", true},
  };
  for (const Caso& c : casos) {
    const size_t antes = log.linhas().size();
    passos.clear();
    salvas.clear();
    noArquivo.tenant = "loja";
    noArquivo.ddd = c.noArquivo;
    std::vector<std::string> args = c.args;
    args.push_back("--segundo-plano");
    EXPECT_EQ(rodar(args), 0) << c.nome;
    ASSERT_GT(log.linhas().size(), antes) << c.nome;
    EXPECT_EQ(log.linhas()[antes],
              c.linha.empty() ? "tocaviso 1.3.0 — tenant=loja porta=auto modelo=auto" : c.linha)
        << c.nome;
    EXPECT_EQ(passos.back() == "rodar", c.sobe) << c.nome;
    if (c.sobe) {
      ASSERT_EQ(salvas.size(), 1u) << c.nome;
      EXPECT_EQ(salvas[0].ddd, c.args.empty() ? c.noArquivo : c.args.back()) << c.nome;
    } else {
      EXPECT_TRUE(salvas.empty()) << c.nome;
    }
  }
}

// The Pronto scene names the system for a tenant nobody typed; the copy just installed is told
// that tenant on its command line, since it reads the rest from the file.
TEST_F(Inicio, OrigemDoTenantChegaAoProntoEAoInstalado) {
  const std::string baixado = "C:\\Downloads\\Tocaviso_MinhaLoja.exe";
  struct Caso {
    const char* nome;
    std::vector<std::string> args;
    std::string noArquivo, doNome;
    std::string destino;  // the downloaded path itself: the copy fails, the Pronto shows here
    std::string relancar;
    OrigemDoTenant origem;
  } casos[] = {
      {"do nome, instalado",
       {},
       "",
       "minhaloja",
       "C:\\Inst\\tocaviso.exe",
       "relancar C:\\Inst\\tocaviso.exe --instalado --tenant=minhaloja --tarefa=registrar",
       OrigemDoTenant::NomeDoArquivo},
      {"da linha, instalado",
       {"--tenant=Loja2"},
       "",
       "",
       "C:\\Inst\\tocaviso.exe",
       "relancar C:\\Inst\\tocaviso.exe --instalado --tenant=loja2 --tarefa=registrar",
       OrigemDoTenant::LinhaDeComando},
      {"do arquivo, instalado",
       {},
       "loja",
       "minhaloja",
       "C:\\Inst\\tocaviso.exe",
       "relancar C:\\Inst\\tocaviso.exe --instalado --tarefa=registrar",
       OrigemDoTenant::Guardado},
      {"do nome, a cópia falhou", {}, "", "minhaloja", baixado, "", OrigemDoTenant::NomeDoArquivo},
      {"perguntado, a cópia falhou", {}, "", "", baixado, "", OrigemDoTenant::Perguntado},
      {"o instalado com o tenant na linha",
       {"--segundo-plano", "--pos-troca", "--instalado", "--tenant=minhaloja"},
       "minhaloja",
       "",
       "C:\\Inst\\tocaviso.exe",
       "",
       OrigemDoTenant::LinhaDeComando},
      {"o instalado depois da cena",
       {"--segundo-plano", "--pos-troca", "--instalado"},
       "minhaloja",
       "",
       "C:\\Inst\\tocaviso.exe",
       "",
       OrigemDoTenant::Guardado},
  };
  for (const Caso& c : casos) {
    passos.clear();
    origemDoPronto.reset();
    noArquivo.tenant = c.noArquivo;
    tenantNome = c.doNome;
    const bool oInstalado = c.args.size() > 2;
    exe = oInstalado ? std::string("C:\\Inst\\tocaviso.exe") : baixado;
    instalado = std::string("C:\\Inst\\tocaviso.exe");
    destinoInstalar = c.destino;
    s.tela.configurar = [this](App& app) {
      passos.push_back("configurar");
      return app.trocarConfig([](Config& cfg) { cfg.tenant = "digitada"; }).ok();
    };
    EXPECT_EQ(rodar(c.args), 0) << c.nome;
    if (!c.relancar.empty()) {
      EXPECT_EQ(passos.back(), c.relancar) << c.nome;
      EXPECT_FALSE(origemDoPronto.has_value()) << c.nome;
    } else {
      EXPECT_EQ(origemDoPronto, c.origem) << c.nome;
    }
  }
}

TEST_F(Inicio, SemTenantAbreACenaESegueComOTenantDado) {
  AreaDeTrabalho area;
  area.mostrarCena = [this](cenas::MapaTexto& v, const cenas::Cena& cena) {
    passos.push_back("cena: " + cena.titulo);
    v["tenant"] = "minhaloja";
    return std::optional<std::string>("sim");
  };
  s.tela.configurar = [&](App& app) { return configurar(area, app); };
  EXPECT_EQ(rodar({}), 0);
  ASSERT_EQ(salvas.size(), 1u);
  EXPECT_EQ(salvas[0].tenant, "minhaloja");
  EXPECT_EQ(log.linhas().back(), "tocaviso 1.3.0 — tenant=minhaloja porta=auto modelo=auto");
  EXPECT_EQ(passos.back(), "rodar");
}

TEST_F(Inicio, SemJanelaPerguntaNoConsoleESemRespostaTerminaSemSubir) {
  std::string perguntas;
  AreaDeTrabalho area;
  area.mostrarCena = [](cenas::MapaTexto&, const cenas::Cena&) {
    return std::optional<std::string>();
  };
  area.perguntarConsole = [&](Config& c) {
    return perguntarConfig(c, teste::terminalDeTexto("", perguntas));
  };
  s.tela.configurar = [&](App& app) { return configurar(area, app); };
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(passos, (std::vector<std::string>{"jaRodando(false)", "queda"}));
  EXPECT_EQ(log.linhas(),
            std::vector<std::string>{"ERRO: tenant não configurado — preencha " + caminhoConfig()});
}

TEST_F(Inicio, SemTenantComSegundoPlanoNaoPergunta) {
  s.tela.configurar = [this](App&) {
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
    s.configuracao.afastarInvalida = [this] {
      passos.push_back("afastar");
      return sucesso();
    };
    s.tela.configurarComAviso = [this, &c](App& app, const std::string& aviso) {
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
    s.tela.configurar = [this](App&) {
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

TEST_F(Inicio, SegundoPlanoComArquivoInutilizavelGuardaOQueSeLeuESoDizQueAfastouQuandoAfastou) {
  struct Caso {
    const char* nome;
    std::string ddd, modelo;
    Status afastar;
    std::string aviso;
    Modelo modeloNaCena;
  } casos[] = {
      {"ddd inválido", "5", "toptron", sucesso(),
       "A configuração do Tocaviso estava com problema e foi guardada como "
       "tocaviso.json.invalido. Confira os dados.",
       Modelo::Toptron},
      {"modelo desconhecido", "51", "bina9000", sucesso(),
       "A configuração do Tocaviso estava com problema e foi guardada como "
       "tocaviso.json.invalido. Confira os dados.",
       Modelo::Auto},
      {"não deu para afastar", "5", "toptron", Erro("rename: acesso negado"),
       "A configuração do Tocaviso estava com problema. Confira os dados.", Modelo::Toptron},
  };
  for (const Caso& c : casos) {
    noArquivo = Config{};
    noArquivo.tenant = "loja";
    noArquivo.ddd = c.ddd;
    noArquivo.porta = " COM3 ";
    noArquivo.url = "http://192.0.2.7/alerta/{numero}";
    noArquivo.definirModelo(c.modelo);
    erroCarga.reset();
    s.configuracao.afastarInvalida = [&c] { return c.afastar; };
    std::optional<Config> naCena;
    std::string aviso;
    s.tela.configurarComAviso = [&](App& app, const std::string& a) {
      naCena = app.configAtual();
      aviso = a;
      return false;
    };
    EXPECT_EQ(rodar({"--segundo-plano"}), 0) << c.nome;
    ASSERT_TRUE(naCena) << c.nome;
    EXPECT_EQ(aviso, c.aviso) << c.nome;
    // What was read stays for the save after the scene: only the tenant and the DDD are asked.
    EXPECT_EQ(naCena->url, "http://192.0.2.7/alerta/{numero}") << c.nome;
    EXPECT_EQ(naCena->porta, "COM3") << c.nome;
    EXPECT_EQ(naCena->modelo, c.modeloNaCena) << c.nome;
    EXPECT_EQ(naCena->modeloDesconhecido, "") << c.nome;
    EXPECT_EQ(naCena->ddd, c.ddd) << c.nome;
  }
}

TEST_F(Inicio, InstaladoMostraOProntoDepoisDoMonitorEAntesDaBandeja) {
  noArquivo.tenant = "loja";
  s.tela.iniciarPronto = [this](App&, OrigemDoTenant) { passos.push_back("pronto"); };
  EXPECT_EQ(rodar({"--instalado", "--segundo-plano", "--pos-troca"}), 0);
  EXPECT_EQ(passos, (std::vector<std::string>{"jaRodando(false)", "queda", "salvar",
                                              "desinstalar C:\\Inst\\tocaviso.exe", "despachante",
                                              "monitor", "pronto", "rodar"}));
  passos.clear();
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(std::count(passos.begin(), passos.end(), "pronto"), 0);
}

// Every way out after this (the quit signal may come before the tray ends) closes the port first:
// the end is ready before the monitor starts, and it writes what the call list still holds.
TEST_F(Inicio, OFimEstaProntoAntesDoMonitor) {
  noArquivo.tenant = "loja";
  s.execucao.iniciarMonitor = [this](App&, Despachante&) {
    passos.push_back(fimPendente ? "monitor, com o fim pronto" : "monitor sem o fim");
  };
  EXPECT_EQ(rodar({"--segundo-plano"}), 0);
  EXPECT_NE(std::find(passos.begin(), passos.end(), "monitor, com o fim pronto"), passos.end());
}

TEST_F(Inicio, ErroDeCargaEQuedaAnteriorVaoParaOLog) {
  noArquivo.tenant = "loja";
  erroCarga = Erro("C:\\x\\tocaviso.json inválido: ruim");
  s.execucao.prepararQueda = [] { return std::string("às 29/12 10:00:00:\nexceção 0xC0000005"); };
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(log.linhas(), (std::vector<std::string>{
                              "ERRO: C:\\x\\tocaviso.json inválido: ruim",
                              "tocaviso 1.3.0 — tenant=loja porta=auto modelo=auto",
                              "a execução anterior caiu às 29/12 10:00:00:\\nexceção 0xC0000005"}));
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
      {"o instalado de novo: a cópia em uso se mostra",
       {},
       {true},
       false,
       {"jaRodando(false)", "pedirParaMostrar"}},
      // The old copy went on listening until this one was ready to take over: it is asked now.
      {"depois de instalar ou reiniciar: a antiga não sai",
       {"--segundo-plano", "--pos-troca", "--instalado"},
       {true, true},
       false,
       {"jaRodando(false)", "avisarParaSair", "jaRodando(true)"}},
      {"depois de instalar ou reiniciar: a antiga sai e esta assume",
       {"--segundo-plano", "--pos-troca"},
       {true, false},
       false,
       {"jaRodando(false)", "avisarParaSair", "jaRodando(true)", "queda", "salvar",
        "desinstalar C:\\Inst\\tocaviso.exe", "despachante", "monitor", "rodar"}},
      {"outro arquivo: a antiga sai e este assume",
       {},
       {true, false},
       true,
       {"jaRodando(false)", "avisarParaSair", "jaRodando(true)", "queda", "salvar",
        "reparar à parte C:\\Inst\\tocaviso.exe", "despachante", "monitor",
        "tarefa conferir C:\\Inst\\tocaviso.exe", "rodar"}},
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

// A download of the very file installed, opened while the installed copy runs: it shows its status
// scene and nothing is replaced (it used to take over, 20 s with nothing on the screen).
TEST_F(Inicio, ODownloadIgualAoInstaladoMostraACopiaEmUso) {
  noArquivo.tenant = "loja";
  rodando = {true};
  foraDoLugar = true;
  mesmoConteudo = true;
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(passos, (std::vector<std::string>{"jaRodando(false)", "pedirParaMostrar"}));
}

// The running copy cannot be reached (its request event squatted or missing): the old notice.
TEST_F(Inicio, OInstaladoDeNovoSemACopiaAlcancavelAvisa) {
  noArquivo.tenant = "loja";
  rodando = {true};
  copiaAlcancada = false;
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(passos, (std::vector<std::string>{"jaRodando(false)", "pedirParaMostrar", kJaLigado}));
}

// Where this executable is against the installed copy decides the installation step.
// For a script: no scene, no question, no Pronto; the result in the exit status, the reason on the
// console. An installation ends once the resident copy it started listens or searches.
TEST_F(Inicio, SilenciosoInstalaLigaEEsperaSemCenaNenhuma) {
  const std::string baixado = "C:\\Users\\loja\\Downloads\\tocaviso.exe";
  const std::string inst = "C:\\Users\\loja\\AppData\\Local\\Programs\\Tocaviso\\tocaviso.exe";
  std::optional<bool> escutou;
  s.instancia.anunciarEscuta = [this] { passos.push_back("anunciar"); };
  s.instancia.esperarOutraCopiaEscutar = [this, &escutou](std::chrono::milliseconds prazo) {
    passos.push_back("esperar " + std::to_string(prazo.count() / 1000) + " s");
    return escutou.value_or(true);
  };
  struct Caso {
    const char* nome;
    std::vector<std::string> args;
    std::string destino;  // the copy's result: the executable itself when it failed
    bool escuta;
    std::vector<bool> rodando;
    int saida;
    std::vector<std::string> passos;
    std::string naSaida;  // a line the console must show
  } casos[] = {
      {"instala, passa para a cópia e espera ela escutar",
       {"--tenant=loja", "--ddd=11", "--silencioso"},
       inst,
       true,
       {},
       0,
       {"jaRodando(false)", "queda", "salvar", "instalar " + baixado, "ligar " + inst,
        "relancar " + inst + " --tenant=loja --tarefa=registrar", "esperar 60 s"},
       "instalação silenciosa: o Tocaviso está ligado e procurando a bina"},
      {"a cópia instalada não começa a escutar",
       {"--tenant=loja", "--silencioso"},
       inst,
       false,
       {},
       1,
       {"jaRodando(false)", "queda", "salvar", "instalar " + baixado, "ligar " + inst,
        "relancar " + inst + " --tenant=loja --tarefa=registrar", "esperar 60 s"},
       "ERRO: o Tocaviso instalado não começou a procurar a bina em 60 s"},
      {"a cópia falhou: a residente é este arquivo, numa cópia à parte",
       {"--tenant=loja", "--silencioso"},
       baixado,
       true,
       {},
       0,
       {"jaRodando(false)", "queda", "salvar", "instalar " + baixado, "ligar " + baixado,
        "relancar " + baixado + " --tarefa=registrar", "esperar 60 s"},
       "instalação silenciosa"},
      {"sem tenant nada é perguntado",
       {"--silencioso"},
       inst,
       true,
       {},
       1,
       {"jaRodando(false)", "queda"},
       "ERRO: a instalação silenciosa precisa de um tenant válido (--tenant=...)"},
      {"tenant inválido",
       {"--tenant=-loja", "--silencioso"},
       inst,
       true,
       {},
       1,
       {"jaRodando(false)", "queda"},
       "configuração inválida"},
      {"a cópia em uso não fecha: nenhuma cena, o motivo no console",
       {"--tenant=loja", "--silencioso"},
       inst,
       true,
       {true, true},
       1,
       {"jaRodando(false)", "avisarParaSair", "jaRodando(true)",
        "Não consegui fechar o Tocaviso que está em uso. Use Reiniciar no ícone perto do relógio e "
        "tente de novo."},
       "Não consegui fechar o Tocaviso"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    passos.clear();
    saida.clear();
    exe = baixado;
    instalado = inst;
    destinoInstalar = c.destino;
    noRun.reset();
    foraDoLugar = true;
    escutou = c.escuta;
    rodando = c.rodando;
    s.tela.avisar = [this](const std::string&, const std::string& t) {
      passos.push_back("avisar: " + t);
    };
    s.tela.configurar = [this](App&) {
      passos.push_back("configurar");
      return true;
    };
    EXPECT_EQ(rodar(c.args), c.saida);
    // The notices only logged: the last expected step is the notice's text as a log line.
    std::vector<std::string> vistos = passos;
    EXPECT_EQ(std::count_if(vistos.begin(), vistos.end(),
                            [](const std::string& p) {
                              return p.rfind("avisar: ", 0) == 0 || p == "configurar" ||
                                     p == "pronto" || p == "pedirParaMostrar";
                            }),
              0);
    std::vector<std::string> esperados = c.passos;
    if (!esperados.empty() && esperados.back().rfind("Não consegui", 0) == 0) {
      EXPECT_NE(saida.find(esperados.back()), std::string::npos) << saida;
      esperados.pop_back();
    }
    EXPECT_EQ(vistos, esperados);
    EXPECT_NE(saida.find(c.naSaida), std::string::npos) << saida;
  }
}

// The resident copy says it listens once its monitor runs; the installed one run again by a script
// while it runs does not show itself.
TEST_F(Inicio, SilenciosoComACopiaInstaladaJaLigadaNaoMostraNada) {
  s.instancia.anunciarEscuta = [this] { passos.push_back("anunciar"); };
  noArquivo.tenant = "loja";
  EXPECT_EQ(rodar({}), 0);
  const auto monitor = std::find(passos.begin(), passos.end(), "monitor");
  ASSERT_NE(monitor, passos.end());
  EXPECT_EQ(*(monitor + 1), "anunciar");
  passos.clear();
  rodando = {true};
  EXPECT_EQ(rodar({"--silencioso"}), 1);
  EXPECT_EQ(passos, std::vector<std::string>{"jaRodando(false)"});
  EXPECT_NE(saida.find("ERRO: O Tocaviso já está ligado neste computador."), std::string::npos);
}

// The quiet removal: no scene, 0 removed, 1 not, the result in the log and on the console.
TEST_F(Inicio, RemoverSilenciosoSemCenaComOCodigoDeSaida) {
  EXPECT_EQ(rodar({"--remover", "--silencioso"}), 0);
  EXPECT_EQ(passos, (std::vector<std::string>{"avisarParaSair", "jaRodando(true)", "desfazer"}));
  EXPECT_NE(saida.find("O Tocaviso foi removido deste computador."), std::string::npos);
  passos.clear();
  saida.clear();
  rodando = {true};
  EXPECT_EQ(rodar({"--remover", "--silencioso"}), 1);
  EXPECT_EQ(passos, (std::vector<std::string>{"avisarParaSair", "jaRodando(true)"}));
  EXPECT_NE(saida.find("ERRO: remoção cancelada"), std::string::npos);
}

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
       {"jaRodando(false)", "queda", "salvar", "instalar " + baixado, "ligar " + inst,
        "relancar " + inst + " --instalado --tarefa=registrar"}},
      {"cópia falhou: segue daqui com o Pronto",
       {},
       baixado,
       inst,
       baixado,
       sucesso(),
       {"jaRodando(false)", "queda", "salvar", "instalar " + baixado, "ligar " + baixado,
        "despachante", "monitor", "tarefa registrar " + baixado, "pronto", "rodar"}},
      {"a cópia instalada não sobe: segue daqui com o Pronto",
       {},
       baixado,
       inst,
       inst,
       Erro("não foi possível iniciar"),
       {"jaRodando(false)", "queda", "salvar", "instalar " + baixado, "ligar " + inst,
        "relancar " + inst + " --instalado --tarefa=registrar", "despachante", "monitor",
        "tarefa registrar " + inst, "pronto", "rodar"}},
      {"sem LOCALAPPDATA conta como não instalado",
       {},
       baixado,
       Erro("sem LOCALAPPDATA"),
       baixado,
       sucesso(),
       {"jaRodando(false)", "queda", "salvar", "instalar " + baixado, "ligar " + baixado,
        "despachante", "monitor", "tarefa registrar " + baixado, "pronto", "rodar"}},
      {"o instalado acabado de instalar: atualiza a entrada e mostra o Pronto",
       {"--segundo-plano", "--pos-troca", "--instalado"},
       inst,
       inst,
       inst,
       sucesso(),
       {"jaRodando(false)", "queda", "salvar", "desinstalar " + inst, "despachante", "monitor",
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

// A download meets an installed copy: it replaces only an older one, the registration never moves
// to the download, and the installed copy takes over.
TEST_F(Inicio, AtualizacaoDiantedaCopiaInstalada) {
  const std::string baixado = "C:\\Users\\loja\\Downloads\\tocaviso.exe";
  const std::string inst = "C:\\Users\\loja\\AppData\\Local\\Programs\\Tocaviso\\tocaviso.exe";
  const std::string maisNova =
      "avisar: Uma versão mais nova do Tocaviso já está instalada neste computador. Continuo com "
      "ela.";
  // The system's words ("rename ...: Acesso negado.") are the log's, never the notice's.
  const std::string naoAtualizou =
      "avisar: Não consegui instalar a atualização do Tocaviso. O motivo está no registro do "
      "Tocaviso. Continuo com a versão que já estava instalada.";
  struct Caso {
    const char* nome;
    std::optional<Versao> versao;
    std::string destino;  // the downloaded path itself: the copy fails
    std::vector<std::string> passos;
  } casos[] = {
      {"mais velha: substitui",
       Versao{1, 2, 9, 0},
       inst,
       {"instalar " + baixado, "ligar " + inst,
        "relancar " + inst + " --instalado --tarefa=registrar"}},
      {"sem versão legível: substitui",
       std::nullopt,
       inst,
       {"instalar " + baixado, "ligar " + inst,
        "relancar " + inst + " --instalado --tarefa=registrar"}},
      {"a mesma: só passa",
       Versao{1, 3, 0, 0},
       inst,
       {"reparar " + inst, "relancar " + inst + " --tarefa=conferir"}},
      {"mais nova: avisa e passa",
       Versao{1, 4, 0, 0},
       inst,
       {maisNova, "reparar " + inst, "relancar " + inst + " --tarefa=conferir"}},
      {"a cópia falha: avisa e o registro fica com a instalada",
       Versao{1, 2, 0, 0},
       baixado,
       {"instalar " + baixado, naoAtualizou, "reparar " + inst,
        "relancar " + inst + " --tarefa=conferir"}},
  };
  for (const Caso& c : casos) {
    noArquivo.tenant = "loja";
    passos.clear();
    exe = baixado;
    instalado = inst;
    existentes = {inst};
    versaoInstalada = c.versao;
    destinoInstalar = c.destino;
    EXPECT_EQ(rodar({}), 0) << c.nome;
    std::vector<std::string> esperado = {"jaRodando(false)", "queda", "salvar"};
    esperado.insert(esperado.end(), c.passos.begin(), c.passos.end());
    EXPECT_EQ(passos, esperado) << c.nome;
  }
}

// The copy into the profile failed and the program registered itself where it is: Windows' starts
// of that file neither try the installation again nor show the Pronto scene; a deliberate one tries
// the copy again and, when it fails again, brings back only what is missing.
TEST_F(Inicio, RegistradoOndeEstaDepoisDeUmaCopiaQueFalhou) {
  const std::string baixado = "C:\\Users\\loja\\Downloads\\tocaviso.exe";
  noArquivo.tenant = "loja";
  exe = baixado;
  instalado = Erro("mkdir C:\\Users\\loja\\AppData\\Local\\Programs\\Tocaviso: existe");
  destinoInstalar = baixado;
  noRun = baixado;
  EXPECT_EQ(rodar({"--segundo-plano"}), 0);
  EXPECT_EQ(passos, (std::vector<std::string>{"jaRodando(false)", "queda", "salvar",
                                              "desinstalar " + baixado, "despachante", "monitor",
                                              "rodar"}));
  passos.clear();
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(passos,
            (std::vector<std::string>{"jaRodando(false)", "queda", "salvar", "instalar " + baixado,
                                      "reparar à parte " + baixado, "despachante", "monitor",
                                      "tarefa conferir " + baixado, "rodar"}));
}

TEST_F(Inicio, OInstaladoPeloWindowsSoAtualizaAEntradaEOAbertoPeloUsuarioRepara) {
  noArquivo.tenant = "loja";
  EXPECT_EQ(rodar({"--segundo-plano"}), 0);
  EXPECT_EQ(passos[3], "desinstalar C:\\Inst\\tocaviso.exe");
  passos.clear();
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(passos[3], "reparar à parte C:\\Inst\\tocaviso.exe");
}

// The process started apart does that alone, for its own file, and says nothing on a console:
// what a deliberate start finds missing but the reopen task, or the task's step it was given;
// without its own path it fails, and so does a task it could not register.
TEST_F(Inicio, IntegrarRegistraOProprioArquivoESaiSemMaisNada) {
  noArquivo.tenant = "loja";
  EXPECT_EQ(rodar({"--integrar"}), 0);
  EXPECT_EQ(passos, std::vector<std::string>{"reparar C:\\Inst\\tocaviso.exe"});
  EXPECT_EQ(logAberto, pasta.caminho() + "/Tocaviso/tocaviso.log");
  EXPECT_TRUE(salvas.empty());
  EXPECT_TRUE(saida.empty());
  EXPECT_EQ(textoDeUso().find("integrar"), std::string::npos);
  EXPECT_EQ(textoDeUso().find("tarefa"), std::string::npos);

  passos.clear();
  EXPECT_EQ(rodar({"--integrar", "--tarefa=registrar"}), 0);
  EXPECT_EQ(passos, std::vector<std::string>{"cuidarDaTarefa registrar C:\\Inst\\tocaviso.exe"});

  passos.clear();
  EXPECT_EQ(rodar({"--integrar", "--tarefa=apagar"}), 0);
  EXPECT_EQ(passos, std::vector<std::string>{"cuidarDaTarefa apagar C:\\Inst\\tocaviso.exe"});

  passos.clear();
  resultadoTarefa = Erro("schtasks.exe /create saiu com o código 1");
  EXPECT_EQ(rodar({"--integrar", "--tarefa=conferir"}), 1);

  passos.clear();
  exe = std::nullopt;
  EXPECT_EQ(rodar({"--integrar"}), 1);
  EXPECT_TRUE(passos.empty());
  EXPECT_EQ(log.linhas().back(), "ERRO: o caminho deste executável não foi encontrado");
}

// When the process apart fails, the repair is still done, here; when it hung, doing it here would
// hang the start as well. The task's step comes after the start either way.
TEST_F(Inicio, RegistroAParteQueFalhaEFeitoAquiMasNaoOQueTravou) {
  noArquivo.tenant = "loja";
  resultadoAParte = Erro("tocaviso.exe --integrar saiu com o código 2");
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(std::vector<std::string>(passos.begin() + 3, passos.begin() + 5),
            (std::vector<std::string>{"reparar à parte C:\\Inst\\tocaviso.exe",
                                      "reparar C:\\Inst\\tocaviso.exe"}));
  EXPECT_EQ(log.linhas().front(),
            "aviso: o registro no Windows não rodou à parte (tocaviso.exe --integrar saiu com o "
            "código 2): feito neste processo");

  passos.clear();
  resultadoAParte = Erro(TipoErro::TempoEsgotado, "tocaviso.exe não terminou em 60 s");
  EXPECT_EQ(rodar({}), 0);
  EXPECT_EQ(
      std::vector<std::string>(passos.begin() + 3, passos.end()),
      (std::vector<std::string>{"reparar à parte C:\\Inst\\tocaviso.exe", "despachante", "monitor",
                                "tarefa conferir C:\\Inst\\tocaviso.exe", "rodar"}));
  const auto linhas = log.linhas();
  EXPECT_NE(
      std::find(linhas.begin(), linhas.end(),
                "aviso: o registro no Windows não terminou: tocaviso.exe não terminou em 60 s"),
      linhas.end());
}

// The reopen task is left for after the monitor started (the Task Scheduler may not answer, and the
// start listens first), to the copy that goes on running: one that takes over gets the task's step
// on its command line. A Run value that names another file brings the task anew.
TEST_F(Inicio, ATarefaFicaParaDepoisDeEscutarEVaiParaACopiaQueAssume) {
  const std::string inst = "C:\\Inst\\tocaviso.exe";
  const std::string baixado = "C:\\Users\\loja\\Downloads\\tocaviso.exe";
  struct Caso {
    const char* nome;
    std::vector<std::string> args;
    std::string exe;
    bool haInstalado;
    std::string destino;             // the copy's result; the download itself: it failed
    std::optional<std::string> run;  // the file the Run value starts
    std::vector<std::string> depoisDoSalvar;
  } casos[] = {
      {"aberto pelo usuário",
       {},
       inst,
       true,
       inst,
       inst,
       {"reparar à parte " + inst, "despachante", "monitor", "tarefa conferir " + inst, "rodar"}},
      // Another file in the Run value: the repair writes it again, and the task goes with it.
      {"aberto pelo usuário, o valor Run de outro arquivo",
       {},
       inst,
       true,
       inst,
       std::string("C:\\Programas\\tocaviso.exe"),
       {"reparar à parte " + inst, "despachante", "monitor", "tarefa registrar " + inst, "rodar"}},
      {"subida do Windows",
       {"--segundo-plano"},
       inst,
       true,
       inst,
       inst,
       {"desinstalar " + inst, "despachante", "monitor", "rodar"}},
      {"a que assume com a tarefa por fazer",
       {"--segundo-plano", "--pos-troca", "--tarefa=registrar"},
       inst,
       true,
       inst,
       inst,
       {"desinstalar " + inst, "despachante", "monitor", "tarefa registrar " + inst, "rodar"}},
      {"instalação nova: a cópia instalada registra",
       {},
       baixado,
       false,
       inst,
       inst,
       {"instalar " + baixado, "ligar " + inst,
        "relancar " + inst + " --instalado --tarefa=registrar"}},
      {"a mesma versão instalada: passa com o que falta",
       {},
       baixado,
       true,
       inst,
       inst,
       {"reparar " + inst, "relancar " + inst + " --tarefa=conferir"}},
      {"cópia que falhou sem instalada: registra daqui",
       {},
       baixado,
       false,
       baixado,
       inst,
       {"instalar " + baixado, "ligar " + baixado, "despachante", "monitor",
        "tarefa registrar " + baixado, "pronto", "rodar"}},
  };
  for (const Caso& c : casos) {
    noArquivo.tenant = "loja";
    passos.clear();
    exe = c.exe;
    instalado = inst;
    existentes = c.haInstalado ? std::set<std::string>{inst} : std::set<std::string>{};
    versaoInstalada = Versao{1, 3, 0, 0};
    destinoInstalar = c.destino;
    noRun = c.run;
    EXPECT_EQ(rodar(c.args), 0) << c.nome;
    auto salvar = std::find(passos.begin(), passos.end(), "salvar");
    ASSERT_NE(salvar, passos.end()) << c.nome;
    EXPECT_EQ(std::vector<std::string>(salvar + 1, passos.end()), c.depoisDoSalvar) << c.nome;
  }
}

// The tray ends while the monitor, an alert and a scene still work with the App, the dispatcher and
// the log: start-up must end the process with all of them alive, after the monitor confirmed. A
// return from start-up would destroy them under the threads (ASan: use after free).
TEST_F(Inicio, FimDaBandejaComLinhasDeExecucaoTrabalhandoNaoDestroiNadaSobElas) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  noArquivo.tenant = "loja";
  s.execucao.novoDespachante = [](App& app) {
    return std::make_unique<Despachante>(app, relogioReal(), [](const std::string&) {
      return ResultadoBusca(RespostaLimpa{200, "ok"});
    });
  };
  auto trabalhar = [](App& app, Despachante& d, int i) {
    Chamada c;
    c.numero = "1133330" + std::to_string(100 + i % 800);
    c.origem = "generico";
    d.chamada(c);
    app.definirSituacao(
        {i % 2 == 0 ? Fase::Conectada : Fase::Procurando, "COM3", Modelo::Toptron, {}});
    (void)app.estado();
  };
  s.execucao.iniciarMonitor = [trabalhar](App& app, Despachante& d) {
    std::thread([&app, &d, trabalhar] {
      for (int i = 0; !app.parada().pedida(); ++i) trabalhar(app, d, i);
      app.parada().confirmar();
      // Like the real monitor, it never ends: the process takes it away.
      for (int i = 0;; ++i) trabalhar(app, d, i);
    }).detach();
  };
  // A scene that is still open (the Pronto flow) keeps reading the App.
  s.tela.iniciarPronto = [](App& app, OrigemDoTenant) {
    std::thread([&app] {
      for (;;) (void)app.estado();
    }).detach();
  };
  s.tela.rodar = [](App&, const FonteLigacoes&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  };
  App* rodando = nullptr;
  s.execucao.prepararFim = [&rodando](App& app, std::function<void()>) { rodando = &app; };
  s.execucao.encerrar = [&rodando] {
    rodando->parada().pedir();
    const bool confirmou = rodando->parada().esperarConfirmacao(std::chrono::seconds(1));
    std::_Exit(confirmou ? 0 : 7);
  };
  // Had start-up returned, the threads would go on over what its return destroyed: under ASan a
  // heap-use-after-free in the dispatcher within this second and a half (checked by removing the
  // end from start-up).
  EXPECT_EXIT(
      {
        rodar({"--instalado"});
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tocaviso
