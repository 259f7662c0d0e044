#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "apoio/apoio.hpp"
#include "base/produto.hpp"
#include "cenas/desenho.hpp"
#include "cenas/prontas.hpp"
#include "janelas/cena_disposicao.hpp"
#include "janelas/fluxos.hpp"
#include "sistema/pastas.hpp"

namespace tocaviso {
namespace {

using cenas::MapaTexto;

// A scripted user: each shown scene is recorded with the values it opened with, and answered with
// the next step of the script (which may also type into the fields).
struct Usuario {
  struct Passo {
    std::optional<std::string> id;  // nullopt: no window could be shown
    MapaTexto digitar;
    // While a scene that follows the state is open: what changes, before the answer.
    std::function<void()> mudar;
  };
  std::deque<Passo> roteiro;
  std::vector<std::string> titulos;
  std::vector<bool> comAjuda;  // whether each shown scene had the "?" button
  std::vector<std::string> textos;
  std::vector<MapaTexto> abertos;
  std::vector<std::string> primeirosItens;  // each shown scene's first bullet
  // Each scene given while open, by its first bullet; nullopt: nothing changed.
  std::vector<std::optional<std::string>> renovadas;
  std::vector<std::string> abertosNoShell;
  std::vector<Config> perguntas;
  Status respostaConsole = Erro("tenant não configurado");

  std::optional<std::string> mostrar(MapaTexto& v, const cenas::Cena& c,
                                     const Acompanhamento* acompanhar) {
    titulos.push_back(c.titulo);
    comAjuda.push_back(c.ajuda);
    textos.push_back(c.texto);
    abertos.push_back(v);
    primeirosItens.push_back(c.itens.empty() ? "" : c.itens[0].texto);
    if (roteiro.empty()) return std::nullopt;
    Passo p = roteiro.front();
    roteiro.pop_front();
    for (const auto& [k, t] : p.digitar) v[k] = t;
    // The window asks once it is up (nothing changed since the scene was made, here)...
    if (acompanhar) {
      EXPECT_FALSE((*acompanhar)());
    }
    if (p.mudar) {
      p.mudar();
      // ... and on every change of the state, also when what it shows did not change.
      for (int vez = 0; vez < 2 && acompanhar; ++vez) {
        std::optional<cenas::Cena> nova = (*acompanhar)();
        renovadas.push_back(nova ? std::optional(nova->itens[0].texto) : std::nullopt);
      }
    }
    return p.id;
  }

  AreaDeTrabalho area() {
    AreaDeTrabalho a;
    a.mostrarCena = [this](MapaTexto& v, const cenas::Cena& c) { return mostrar(v, c, nullptr); };
    a.mostrarCenaQueSegue = [this](MapaTexto& v, const cenas::Cena& c,
                                   const Acompanhamento& acompanhar) {
      return mostrar(v, c, &acompanhar);
    };
    a.abrirArquivo = [this](const std::string& c) { abertosNoShell.push_back(c); };
    a.perguntarConsole = [this](Config& c) {
      perguntas.push_back(c);
      if (respostaConsole) {
        c.tenant = "doconsole";
        c.ddd = "21";
      }
      return respostaConsole;
    };
    return a;
  }
};

const std::string kTituloConfigurar = "Conectar a bina ao seu sistema";
const std::string kTituloAjuda = "Como o Tocaviso funciona";

class Fluxos : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  teste::VariavelTemporaria local{"LOCALAPPDATA", pasta.caminho()};
  teste::CapturaLog log;
  std::vector<Config> salvas;
  Status resultadoSalvar;
  Usuario u;
  App app{Config{}, [this](const Config& c) {
            salvas.push_back(c);
            return resultadoSalvar;
          }};
};

TEST_F(Fluxos, ConfigurarGuardaOsValoresComSim) {
  app.trocarConfig([](Config& c) { c.tenant = "antiga"; }).ok();
  salvas.clear();
  u.roteiro = {{"sim", {{"tenant", "minhaloja"}, {"ddd", "51"}}}};
  EXPECT_TRUE(configurar(u.area(), app));
  EXPECT_EQ(u.titulos, std::vector<std::string>{kTituloConfigurar});
  EXPECT_EQ(u.abertos[0], (MapaTexto{{"tenant", "antiga"}, {"ddd", ""}}));
  ASSERT_EQ(salvas.size(), 1u);
  EXPECT_EQ(salvas[0].tenant, "minhaloja");
  EXPECT_EQ(salvas[0].ddd, "51");
  EXPECT_TRUE(app.reiniciar().tomar());  // the device search starts over
  EXPECT_EQ(log.linhas(), std::vector<std::string>{"configurado: tenant=minhaloja ddd=51"});
}

TEST_F(Fluxos, ConfigurarComNaoOuFecharNaoGuardaNada) {
  for (const char* id : {"nao", "fechar"}) {
    u.roteiro = {{id, {{"tenant", "digitada"}}}};
    EXPECT_FALSE(configurar(u.area(), app)) << id;
  }
  EXPECT_TRUE(salvas.empty());
  EXPECT_EQ(app.configAtual().tenant, "");
  EXPECT_TRUE(log.linhas().empty());
}

TEST_F(Fluxos, AjudaNoMeioVoltaParaAMesmaCenaComOQueFoiDigitado) {
  u.roteiro = {{"ajuda", {{"tenant", "meio"}}}, {"ok", {}}, {"sim", {{"ddd", "11"}}}};
  EXPECT_TRUE(configurar(u.area(), app));
  EXPECT_EQ(u.titulos,
            (std::vector<std::string>{kTituloConfigurar, kTituloAjuda, kTituloConfigurar}));
  EXPECT_EQ(cenas::valorDe(u.abertos[2], "tenant"), "meio");
  EXPECT_EQ(app.configAtual().tenant, "meio");
  EXPECT_EQ(app.configAtual().ddd, "11");
}

TEST_F(Fluxos, SemJanelaConfigurarPerguntaNoConsole) {
  u.respostaConsole = sucesso();
  EXPECT_TRUE(configurar(u.area(), app));
  ASSERT_EQ(u.perguntas.size(), 1u);
  EXPECT_EQ(app.configAtual().tenant, "doconsole");
  EXPECT_EQ(app.configAtual().ddd, "21");
  EXPECT_EQ(log.linhas(), std::vector<std::string>{"configurado: tenant=doconsole ddd=21"});
}

TEST_F(Fluxos, SemJanelaESemConsoleConfigurarFalhaEDizOndePreencher) {
  EXPECT_FALSE(configurar(u.area(), app));
  EXPECT_TRUE(salvas.empty());
  EXPECT_EQ(log.linhas(),
            std::vector<std::string>{"ERRO: tenant não configurado — preencha " + caminhoConfig()});
}

TEST_F(Fluxos, GravarQueFalhaMantemACenaComOsValoresEOMotivo) {
  struct Caso {
    const char* nome;
    std::deque<Usuario::Passo> roteiro;
    bool configurado;
  } casos[] = {
      {"desiste", {{"sim", {{"tenant", "loja"}, {"ddd", "51"}}}, {"nao", {}}}, false},
      {"tenta de novo", {{"sim", {{"tenant", "loja"}, {"ddd", "51"}}}, {"sim", {}}}, true},
  };
  for (const Caso& c : casos) {
    Usuario usuario;
    usuario.roteiro = c.roteiro;
    int falhas = 1;
    App a{Config{},
          [&](const Config&) { return falhas-- > 0 ? Status(Erro("disco cheio")) : sucesso(); }};
    teste::CapturaLog registro;
    EXPECT_EQ(configurar(usuario.area(), a), c.configurado) << c.nome;
    ASSERT_EQ(usuario.abertos.size(), 2u) << c.nome;
    EXPECT_EQ(usuario.abertos[1], (MapaTexto{{"tenant", "loja"}, {"ddd", "51"}})) << c.nome;
    ASSERT_EQ(usuario.textos.size(), 2u);
    // The reason's own words are the log's: the system's text may be in another language.
    EXPECT_EQ(usuario.textos[1],
              "Não consegui guardar a configuração. O motivo está no registro do Tocaviso.")
        << c.nome;
    EXPECT_EQ(registro.linhas().front(),
              "aviso: não foi possível gravar " + caminhoConfig() + ": disco cheio");
    EXPECT_EQ(registro.linhas().back() == "configurado: tenant=loja ddd=51", c.configurado)
        << c.nome;
  }
}

TEST_F(Fluxos, ConsoleQueNaoGravaNaoDaComoConfigurado) {
  resultadoSalvar = Erro("disco cheio");
  u.respostaConsole = sucesso();
  u.roteiro = {{std::nullopt, {}}};
  EXPECT_FALSE(configurar(u.area(), app));
  EXPECT_EQ(log.linhas(), (std::vector<std::string>{"aviso: não foi possível gravar " +
                                                    caminhoConfig() + ": disco cheio"}));
}

TEST_F(Fluxos, SituacaoComTrocarAbreAConfiguracaoPreenchida) {
  app.trocarConfig([](Config& c) {
       c.tenant = "loja";
       c.ddd = "51";
     })
      .ok();
  u.roteiro = {{"trocar", {}}, {"sim", {{"tenant", "nova"}}}};
  mostrarSituacao(u.area(), app);
  EXPECT_EQ(u.titulos, (std::vector<std::string>{"Tocaviso está ligado", kTituloConfigurar}));
  EXPECT_EQ(u.abertos[1], (MapaTexto{{"tenant", "loja"}, {"ddd", "51"}}));
  EXPECT_EQ(app.configAtual().tenant, "nova");

  u.titulos.clear();
  u.roteiro = {{"ok", {}}};
  mostrarSituacao(u.area(), app);
  EXPECT_EQ(u.titulos, std::vector<std::string>{"Tocaviso está ligado"});
}

TEST_F(Fluxos, SituacaoSoDaCenaNovaQuandoOQueElaDizMuda) {
  app.trocarConfig([](Config& c) { c.tenant = "loja"; }).ok();
  const Acompanhamento renovar = seguirSituacao(app);
  std::optional<cenas::Cena> primeira = renovar();
  ASSERT_TRUE(primeira);
  EXPECT_EQ(primeira->itens[0].texto, "Procurando a bina…");
  std::uint64_t id = 0;
  const SituacaoBina com7{Fase::Conectada, "COM7", Modelo::Toptron};
  struct Passo {
    const char* nome;
    std::function<void()> mudar;
    std::vector<std::string> itens;  // the bullets' texts but the fixed last one; empty: no scene
    std::vector<std::string> marcas;
  } passos[] = {
      {"nada", [] {}, {}, {}},
      {"conectada",
       [&] { app.definirSituacao(com7); },
       {"A bina está conectada na COM7 (Toptron) e pronta para avisar.",
        "Avisa o sistema loja.tocaviso.brevanta.com.br"},
       {"telefone", "check"}},
      {"a mesma situação", [&] { app.definirSituacao(com7); }, {}, {}},
      {"portas da lista", [&] { app.definirCandidatas(std::vector<Candidata>{}, "COM7"); }, {}, {}},
      {"ligação",
       [&] { id = app.registrarLigacao("1133336666"); },
       {"A bina está conectada na COM7 (Toptron) e pronta para avisar.",
        "Avisa o sistema loja.tocaviso.brevanta.com.br",
        "Última ligação: 11 3333-6666, às HH:MM — enviando o aviso…"},
       {"telefone", "check", "olho"}},
      {"aviso falhou",
       [&] {
         app.definirAviso(id, {EtapaAviso::Falhou, FalhaAviso::SemConexao});
       },
       {"A bina está conectada na COM7 (Toptron) e pronta para avisar.",
        "Avisa o sistema loja.tocaviso.brevanta.com.br",
        "Última ligação: 11 3333-6666, às HH:MM — o aviso não chegou ao sistema (sem conexão com "
        "a internet ou com o sistema)"},
       {"telefone", "aviso", "aviso"}},
      {"desconectada",
       [&] {
         app.definirSituacao({Fase::Desconectada, "COM7", Modelo::Toptron});
       },
       {"A bina foi desconectada. Confira o cabo USB.",
        "Avisa o sistema loja.tocaviso.brevanta.com.br",
        "Última ligação: 11 3333-6666, às HH:MM — o aviso não chegou ao sistema (sem conexão com "
        "a internet ou com o sistema)"},
       {"aviso", "aviso", "aviso"}},
      {"endereço",
       [&] { app.trocarConfig([](Config& c) { c.tenant = "nova"; }).ok(); },
       {"A bina foi desconectada. Confira o cabo USB.",
        "Avisa o sistema nova.tocaviso.brevanta.com.br",
        "Última ligação: 11 3333-6666, às HH:MM — o aviso não chegou ao sistema (sem conexão com "
        "a internet ou com o sistema)"},
       {"aviso", "aviso", "aviso"}},
  };
  for (const Passo& p : passos) {
    p.mudar();
    std::optional<cenas::Cena> nova = renovar();
    ASSERT_EQ(nova.has_value(), !p.itens.empty()) << p.nome;
    if (!nova) continue;
    std::vector<std::string> itens, marcas;
    for (size_t i = 0; i + 1 < nova->itens.size(); ++i) {
      std::string texto = nova->itens[i].texto;
      if (const size_t as = texto.find(", às "); as != std::string::npos)
        texto.replace(as + 6, 5, "HH:MM");
      itens.push_back(texto);
      marcas.push_back(nova->itens[i].icone);
    }
    EXPECT_EQ(itens, p.itens) << p.nome;
    EXPECT_EQ(marcas, p.marcas) << p.nome;
    EXPECT_FALSE(renovar()) << p.nome;  // told once
  }
  // The failure says so from the headline down, and its line can send the alert again; until a
  // later alert is delivered.
  const Acompanhamento comReenvio = seguirSituacao(app, false, true);
  std::optional<cenas::Cena> falha = comReenvio();
  ASSERT_TRUE(falha);
  EXPECT_EQ(falha->titulo, "O último aviso não chegou ao sistema");
  EXPECT_TRUE(falha->itens[1].atencao);
  EXPECT_TRUE(falha->itens[2].atencao);
  ASSERT_TRUE(falha->itens[2].acao);
  EXPECT_EQ(falha->itens[2].acao->id, cenas::kLinkReenviar);
  EXPECT_EQ(falha->itens[2].acao->rotulo, "Reenviar");
  app.definirAviso(id, {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200});
  std::optional<cenas::Cena> entregue = comReenvio();
  ASSERT_TRUE(entregue);
  EXPECT_EQ(entregue->titulo, "Tocaviso está ligado");
  EXPECT_EQ(entregue->itens[1].icone, "check");
  EXPECT_FALSE(entregue->itens[1].atencao);
  EXPECT_FALSE(entregue->itens[2].acao);
}

TEST_F(Fluxos, SituacaoAbertaSegueOEstadoEVoltaDaAjudaComoEstaAgora) {
  app.definirSituacao({Fase::Conectada, "COM7", Modelo::Toptron});
  const std::string conectada = "A bina está conectada na COM7 (Toptron) e pronta para avisar.";
  const std::string desconectada = "A bina foi desconectada. Confira o cabo USB.";
  u.roteiro = {
      {"ajuda",
       {},
       [this] {
         app.definirSituacao({Fase::Desconectada, "COM7", Modelo::Toptron});
       }},
      {"ok", {}},
      {"ok", {}, [] {}},
  };
  mostrarSituacao(u.area(), app);
  EXPECT_EQ(u.titulos, (std::vector<std::string>{"Tocaviso está ligado", kTituloAjuda,
                                                 "Tocaviso está ligado"}));
  EXPECT_EQ(u.primeirosItens[0], conectada);
  EXPECT_EQ(u.primeirosItens[2], desconectada);
  EXPECT_EQ(u.renovadas, (std::vector<std::optional<std::string>>{desconectada, std::nullopt,
                                                                  std::nullopt, std::nullopt}));
  // Other scenes do not follow anything.
  u.renovadas.clear();
  u.roteiro = {{"ok", {}, [] {}}};
  mostrarAjuda(u.area());
  EXPECT_TRUE(u.renovadas.empty());
}

TEST_F(Fluxos, AjudaAbreOSiteSoComOSegundoBotao) {
  u.roteiro = {{"site", {}}, {"ok", {}}, {"fechar", {}}};
  for (int i = 0; i < 3; ++i) mostrarAjuda(u.area());
  mostrarAjuda(u.area());  // no window
  EXPECT_EQ(u.abertosNoShell, std::vector<std::string>{std::string(kEnderecoAjuda)});
}

TEST_F(Fluxos, RemoverSoComORemoverDaPerguntaEDepoisSeDespede) {
  const std::string pergunta = "Remover o Tocaviso deste computador?";
  struct Caso {
    std::optional<std::string> resposta;  // nullopt: no window
    bool remove;
  } casos[] = {{"cancelar", false},
               {"fechar", false},
               {"ajuda", false},
               {std::nullopt, false},
               {"remover", true}};
  for (const Caso& caso : casos) {
    Usuario usuario;
    usuario.roteiro = {{caso.resposta, {}}, {"ok", {}}, {"ok", {}}, {"ok", {}}};
    int removido = 0;
    EXPECT_EQ(removerComConfirmacao(usuario.area(), [&] { ++removido; }), caso.remove);
    EXPECT_EQ(removido, caso.remove ? 1 : 0) << caso.resposta.value_or("sem janela");
    if (caso.remove) {
      EXPECT_EQ(usuario.titulos, (std::vector<std::string>{pergunta, "Tocaviso"}));
      EXPECT_EQ(usuario.comAjuda, (std::vector<bool>{false, false}));
    } else {
      ASSERT_FALSE(usuario.titulos.empty());
      EXPECT_EQ(usuario.titulos[0], pergunta);
      EXPECT_EQ(std::count(usuario.titulos.begin(), usuario.titulos.end(), "Tocaviso"), 0);
    }
  }
  const std::vector<std::string> linhas = log.linhas();
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(), "O Tocaviso foi removido deste computador."),
            1);
}

TEST_F(Fluxos, FalhaDeUmaAcaoDoMenuApareceComOMotivoAmigavel) {
  u.roteiro = {{"ok", {}}};
  avisarFalha(u.area(), "Não consegui abrir o registro",
              Erro("ShellExecuteW C:\\x\\tocaviso.log: O arquivo não existe.")
                  .comAmigavel("O arquivo não existe."));
  EXPECT_EQ(u.titulos, std::vector<std::string>{"Não consegui abrir o registro"});
  EXPECT_EQ(u.textos, std::vector<std::string>{"O arquivo não existe."});
}

TEST_F(Fluxos, AvisoVaiParaORegistroTambemSemJanela) {
  u.roteiro = {{"ok", {}}};
  Resposta r = avisar(u.area(), "", "O Tocaviso já está ligado neste computador.");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.id, "ok");
  EXPECT_EQ(u.titulos, std::vector<std::string>{"Tocaviso"});
  Resposta semJanela = avisar(u.area(), "Título", "Sem janela.");
  EXPECT_FALSE(semJanela.ok);
  EXPECT_EQ(log.linhas(), (std::vector<std::string>{"O Tocaviso já está ligado neste computador.",
                                                    "Sem janela."}));
}

// The Pronto flow as the tray runs it on its timer (a step, then a look, until the wait is over,
// then the scene), on a fake clock that lets the test change the App at a given time.
struct RelogioPronto {
  std::chrono::milliseconds agora{0};
  std::function<void(std::chrono::milliseconds)> aos;

  Descoberta esperar(const App& app) {
    EsperaDaBusca espera;
    do {
      agora += kPassoPronto;
      if (aos) aos(agora);
    } while (!espera.acabou(app));
    return descobertaAgora(app);
  }
  void pronto(const AreaDeTrabalho& area, const App& app,
              OrigemDoTenant origem = OrigemDoTenant::Guardado) {
    mostrarPronto(area, esperar(app), sistemaDoPronto(app, origem));
  }
};

TEST_F(Fluxos, ProntoEsperaABinaNoRelogioFalso) {
  RelogioPronto r;
  r.aos = [this](std::chrono::milliseconds t) {
    if (t == std::chrono::milliseconds(1500))
      app.definirSituacao({Fase::Conectada, "COM7", Modelo::Toptron});
  };
  Descoberta d = r.esperar(app);
  EXPECT_EQ(r.agora, std::chrono::milliseconds(1500));
  EXPECT_EQ(d.bina, "COM7, Toptron");
  EXPECT_EQ(d.porta, "");
}

TEST_F(Fluxos, ProntoSemNadaDesisteEm8Segundos) {
  RelogioPronto r;
  u.roteiro = {{"ok", {}}};
  r.pronto(u.area(), app);
  EXPECT_EQ(r.agora, std::chrono::milliseconds(8000));
  EXPECT_EQ(u.titulos, std::vector<std::string>{"Falta achar a bina"});
}

TEST_F(Fluxos, ProntoComAPortaSendoEscutada) {
  RelogioPronto r;
  r.aos = [this](std::chrono::milliseconds t) {
    if (t == std::chrono::milliseconds(300)) app.definirCandidatas(std::nullopt, "COM4");
    if (t == std::chrono::milliseconds(600))
      app.definirSituacao({Fase::Escutando, "COM4", Modelo::Auto});
  };
  u.roteiro = {{"ok", {}}};
  r.pronto(u.area(), app);
  EXPECT_EQ(r.agora, std::chrono::milliseconds(600));
  EXPECT_EQ(u.titulos, std::vector<std::string>{"Agora faça uma ligação de teste"});
}

// A tenant the shop typed gives the Pronto scene as it always was; one from the executable's name
// or the command line is named first, with the host the alerts go to.
TEST_F(Fluxos, ProntoNomeiaOSistemaQuandoNinguemDigitouOTenant) {
  (void)app.trocarConfig([](Config& c) { c.tenant = "minhaloja"; });
  const std::string nomeado = "Avisando o sistema minhaloja." + std::string(kDominioServico);
  struct Caso {
    OrigemDoTenant origem;
    std::string url, primeiro;
  } casos[] = {
      {OrigemDoTenant::Perguntado, "",
       "Eu continuo procurando sozinho: assim que a bina aparecer, "
       "começo a avisar o seu sistema."},
      {OrigemDoTenant::Guardado, "",
       "Eu continuo procurando sozinho: assim que a bina aparecer, "
       "começo a avisar o seu sistema."},
      {OrigemDoTenant::NomeDoArquivo, "", nomeado},
      {OrigemDoTenant::LinhaDeComando, "", nomeado},
      {OrigemDoTenant::LinhaDeComando, "http://127.0.0.1:8080/alertas/{numero}",
       "Avisando o sistema 127.0.0.1:8080"},
  };
  for (const Caso& c : casos) {
    (void)app.trocarConfig([&](Config& cfg) { cfg.url = c.url; });
    std::vector<cenas::Item> itens;
    AreaDeTrabalho area;
    area.mostrarCena = [&](MapaTexto&, const cenas::Cena& cena) -> std::optional<std::string> {
      itens = cena.itens;
      return "ok";
    };
    RelogioPronto r;
    r.pronto(area, app, c.origem);
    ASSERT_FALSE(itens.empty());
    EXPECT_EQ(itens.front().texto, c.primeiro) << static_cast<int>(c.origem);
    EXPECT_EQ(itens.size(), c.primeiro.starts_with("Avisando") ? 3u : 2u);
  }
}

}  // namespace
}  // namespace tocaviso

namespace tocaviso {
namespace {

std::tm hojeTeste() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 30;
  t.tm_hour = 15;
  return t;
}

Ligacao ligacaoTeste(uint64_t id, const std::string& numero, EtapaAviso etapa, int minuto = 0) {
  Ligacao l;
  l.id = id;
  l.numero = numero;
  l.recebido = numero;
  l.hora = hojeTeste();
  l.hora.tm_hour = 14;
  l.hora.tm_min = minuto;
  l.aviso.etapa = etapa;
  if (etapa == EtapaAviso::Falhou) {
    l.aviso.falha = FalhaAviso::StatusHttp;
    l.aviso.statusHttp = 500;
  }
  if (etapa == EtapaAviso::Entregue) l.aviso.statusHttp = 200;
  return l;
}

// The list flow against a scripted user: each scene it opens is kept whole as the window shows it
// once up, and the list, the clipboard and the resends are the test's.
struct Lista {
  std::deque<std::string> respostas;
  std::vector<cenas::Cena> cenas;
  std::vector<Ligacao> ligacoes;
  std::vector<std::string> copiados;
  std::vector<uint64_t> reenviados;
  std::function<void(Lista&)> depoisDeLer;  // runs right after the list is read (once)
  std::function<void(Lista&)> aoAbrir;      // runs while a scene is open (a call arriving)
  std::vector<cenas::Cena> renovadas;       // what an open window was given to show instead
  double altura = 1000;

  std::optional<std::string> responder() {
    if (respostas.empty()) return std::nullopt;
    std::string r = respostas.front();
    respostas.pop_front();
    return r;
  }
  AreaDeTrabalho area() {
    AreaDeTrabalho a;
    a.mostrarCena = [this](MapaTexto&, const cenas::Cena& c) {
      cenas.push_back(c);
      return responder();
    };
    a.mostrarCenaQueSegue = [this](MapaTexto&, const cenas::Cena& c,
                                   const Acompanhamento& acompanhar) {
      // The window looks at the state once it is up: what changed while it was being made shows.
      std::optional<cenas::Cena> agora = acompanhar();
      cenas.push_back(agora ? *agora : c);
      if (aoAbrir) {
        aoAbrir(*this);
        if (std::optional<cenas::Cena> nova = acompanhar()) renovadas.push_back(*nova);
      }
      return responder();
    };
    a.copiar = [this](const std::string& t) {
      copiados.push_back(t);
      return true;
    };
    a.alturaUtil = [this] { return altura; };
    return a;
  }
  FonteLigacoes fonte() {
    FonteLigacoes f;
    f.listar = [this] {
      std::vector<Ligacao> lida = ligacoes;
      if (depoisDeLer) std::exchange(depoisDeLer, nullptr)(*this);
      return lida;
    };
    f.reenviar = [this](uint64_t id) {
      reenviados.push_back(id);
      for (Ligacao& l : ligacoes)
        if (l.id == id) l.aviso = {EtapaAviso::Enviando, FalhaAviso::Nenhuma, 0};
    };
    f.hoje = hojeTeste;
    return f;
  }
  std::vector<std::string> titulosDasLinhas(const cenas::Cena& cena) const {
    std::vector<std::string> r;
    for (const auto& l : cena.linhas) r.push_back(l.titulo);
    return r;
  }
};

TEST(FluxoLigacoes, VaziaDizQueNaoHaLigacoesEFechaComEsc) {
  Lista l;
  l.respostas = {cenas::kIdFechar};
  mostrarLigacoes(l.area(), l.fonte());
  ASSERT_EQ(l.cenas.size(), 1u);
  EXPECT_EQ(l.cenas[0].titulo, "Últimas ligações");
  EXPECT_EQ(l.cenas[0].texto, "Nenhuma ligação ainda.");
  EXPECT_TRUE(l.cenas[0].linhas.empty());
  EXPECT_TRUE(l.cenas[0].links.empty());
}

TEST(FluxoLigacoes, LinhasDaMaisNovaComOsTextosEReenviarSoNaFalha) {
  Lista l;
  l.ligacoes = {ligacaoTeste(3, "1155556666", EtapaAviso::Entregue, 30),
                ligacaoTeste(2, "1133334444", EtapaAviso::Falhou, 20),
                ligacaoTeste(1, "", EtapaAviso::NaoEnviado, 10)};
  l.ligacoes[2].recebido = "P";
  l.respostas = {cenas::kBotaoOk};
  mostrarLigacoes(l.area(), l.fonte());
  ASSERT_EQ(l.cenas.size(), 1u);
  const auto& linhas = l.cenas[0].linhas;
  ASSERT_EQ(linhas.size(), 3u);
  struct {
    const char* id;
    const char* icone;
    const char* titulo;
    const char* lateral;
    const char* detalhe;
    const char* acao;
  } esperadas[] = {
      {"3", "check", "11 5555-6666", "hoje às 14:30", "aviso entregue", ""},
      {"2", "aviso", "11 3333-4444", "hoje às 14:20",
       "o aviso não chegou ao sistema (o sistema respondeu com erro 500)", "Reenviar"},
      {"1", "telefone", "Número não identificado (P)", "hoje às 14:10", "", ""},
  };
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(linhas[i].id, esperadas[i].id) << i;
    EXPECT_EQ(linhas[i].icone, esperadas[i].icone) << i;
    EXPECT_EQ(linhas[i].titulo, esperadas[i].titulo) << i;
    EXPECT_EQ(linhas[i].lateral, esperadas[i].lateral) << i;
    EXPECT_EQ(linhas[i].detalhe, esperadas[i].detalhe) << i;
    EXPECT_EQ(linhas[i].acao, esperadas[i].acao) << i;
  }
}

TEST(FluxoLigacoes, EscolherCopiaOsDigitosEReenviarMandaDeNovo) {
  Lista l;
  l.ligacoes = {ligacaoTeste(2, "1133334444", EtapaAviso::Falhou),
                ligacaoTeste(1, "", EtapaAviso::NaoEnviado)};
  l.respostas = {"linha:2", "linha:1", "acao:2", cenas::kIdFechar};
  mostrarLigacoes(l.area(), l.fonte());
  ASSERT_EQ(l.cenas.size(), 4u);
  EXPECT_EQ(l.copiados, std::vector<std::string>{"1133334444"});  // nothing to copy without one
  EXPECT_EQ(l.cenas[1].nota, "Número copiado");
  EXPECT_EQ(l.cenas[1].linhaInicial, "2");  // the keyboard stays on the chosen row
  EXPECT_EQ(l.cenas[2].nota, "");
  EXPECT_EQ(l.reenviados, std::vector<uint64_t>{2});
  EXPECT_EQ(l.cenas[3].linhas[0].detalhe, "enviando o aviso…");
  EXPECT_EQ(l.cenas[3].linhas[0].acao, "");
}

TEST(FluxoLigacoes, PaginasPelaAlturaDaTelaSemEncolher) {
  Lista l;
  for (uint64_t i = 30; i >= 1; --i)
    l.ligacoes.push_back(
        ligacaoTeste(i, "11333344" + std::to_string(10 + i), EtapaAviso::Entregue));
  l.altura = 900;
  const size_t n = linhasPorPagina(l.altura);
  ASSERT_GE(n, 3u);
  ASSERT_LT(n, 15u);
  // Every page, with both links, fits in the height unshrunk; one row more would not.
  const auto cabe = [&](size_t linhas) {
    std::vector<cenas::LinhaLista> v(linhas,
                                     {"1", "check", "11 3333-4444", "hoje às 14:00", "", ""});
    return desenhoQueCabe(cenas::cenaLigacoes("1", v, true, true), 1.0, static_cast<int>(l.altura))
               .escala() == 1;
  };
  EXPECT_TRUE(cabe(n));
  EXPECT_FALSE(cabe(n + 1));

  l.respostas = {cenas::kLinkMaisAntigas, cenas::kLinkMaisAntigas, cenas::kLinkMaisRecentes,
                 cenas::kIdFechar};
  mostrarLigacoes(l.area(), l.fonte());
  ASSERT_EQ(l.cenas.size(), 4u);
  EXPECT_EQ(l.cenas[0].linhas.size(), n);
  EXPECT_EQ(l.cenas[0].linhas[0].id, "30");
  EXPECT_EQ(l.cenas[1].linhas[0].id, std::to_string(30 - n));
  EXPECT_EQ(l.cenas[2].linhas[0].id, std::to_string(30 - 2 * n));
  EXPECT_EQ(l.cenas[3].linhas[0].id, std::to_string(30 - n));
  // The first page has no newer one, the last no older one.
  EXPECT_EQ(l.cenas[0].links.at(0).rotulo, "");
  EXPECT_EQ(l.cenas[0].links.at(1).rotulo, "Mais antigas");
  EXPECT_EQ(l.cenas[1].links.at(0).rotulo, "Mais recentes");
  // A tiny screen still shows one row.
  EXPECT_EQ(linhasPorPagina(100), 1u);
}

// On a short screen the list showed one call a page at 600 pixels and three at 760: its rows are
// compact now, and a page is laid out as the window lays it out (compact where the card does not
// fit), never made smaller, its text at least 11 pixels high.
TEST(FluxoLigacoes, LinhasCompactasCabemNaTelaBaixa) {
  struct Caso {
    int altura;
    size_t minimo;
  } casos[] = {{560, 4}, {600, 5}, {700, 7}, {760, 8}, {1000, 11}};
  for (const Caso& c : casos) {
    const size_t n = linhasPorPagina(c.altura);
    EXPECT_GE(n, c.minimo) << c.altura;
    std::vector<cenas::LinhaLista> v(
        n, {"1", "aviso", "11 3333-4444", "hoje às 14:00",
            "o aviso não chegou ao sistema (sem conexão com a internet ou com o sistema)",
            "Reenviar"});
    const cenas::Desenho d =
        desenhoQueCabe(cenas::cenaLigacoes("1", v, true, true, {}, {}, n), 1, c.altura);
    EXPECT_EQ(d.escala(), 1) << c.altura;
    EXPECT_LE(d.tamanho().second, kFracaoAlturaUtil * c.altura) << c.altura;
    EXPECT_FALSE(d.disposicao().enxuta) << c.altura << ": the text under the title stays";
    // Each row's two lines stay inside it, its detail wrapped at most twice.
    const cenas::Area linha = *std::find_if(d.areas().begin(), d.areas().end(),
                                            [](const cenas::Area& a) { return a.id == "linha:1"; });
    EXPECT_EQ(linha.h, cenas::kAltLinhaLista);
  }
}

// Pages of one size: the last page, with fewer rows, keeps the window's size; a call that comes
// while an older page is read leaves its rows where they are and is told at its top until the
// first page is shown again.
TEST(FluxoLigacoes, PaginaLidaNaoAndaComUmaLigacaoNova) {
  Lista l;
  const size_t n = linhasPorPagina(l.altura);
  const uint64_t total = 2 * n + 2;
  for (uint64_t i = total; i >= 1; --i)
    l.ligacoes.push_back(
        ligacaoTeste(i, "1133334" + std::to_string(100 + i), EtapaAviso::Entregue));
  int aberturas = 0;
  l.aoAbrir = [&aberturas](Lista& x) {
    if (++aberturas != 2) return;  // on the second page, a call comes
    x.ligacoes.insert(x.ligacoes.begin(), ligacaoTeste(100, "1199998888", EtapaAviso::Enviando));
  };
  l.respostas = {cenas::kLinkMaisAntigas, cenas::kLinkMaisAntigas, cenas::kLinkMaisRecentes,
                 cenas::kLinkMaisRecentes, cenas::kIdFechar};
  mostrarLigacoes(l.area(), l.fonte());
  ASSERT_EQ(l.cenas.size(), 5u);
  ASSERT_EQ(l.renovadas.size(), 1u);
  const std::string segunda = std::to_string(total - n);
  EXPECT_EQ(l.cenas[1].linhas.at(0).id, segunda);
  EXPECT_EQ(l.renovadas[0].linhas.at(0).id, segunda) << "the page read does not move";
  EXPECT_EQ(l.renovadas[0].texto, "1 ligação nova, em Mais recentes.");
  EXPECT_EQ(l.cenas[2].linhas.at(0).id, std::to_string(total - 2 * n));
  EXPECT_EQ(l.cenas[2].texto, "1 ligação nova, em Mais recentes.");
  EXPECT_EQ(l.cenas[3].linhas.at(0).id, segunda);
  EXPECT_EQ(l.cenas[4].linhas.at(0).id, "100") << "the first page has it";
  EXPECT_EQ(l.cenas[4].texto, "Escolha uma ligação para copiar o número de quem ligou.");
  // The last page holds two rows and the room of a whole page.
  EXPECT_EQ(l.cenas[2].linhas.size(), 2u);
  const auto altura = [](const cenas::Cena& c) { return cenas::Desenho(c, 1).altura(); };
  EXPECT_EQ(altura(l.cenas[2]), altura(l.cenas[0]));
  EXPECT_EQ(altura(l.cenas[1]), altura(l.cenas[0]));
}

TEST(FluxoLigacoes, ACenaAbertaSegueAsLigacoesNovas) {
  Lista l;
  l.ligacoes = {ligacaoTeste(1, "1133334444", EtapaAviso::Enviando)};
  // The scene is open when the outcome and a new call come: the same window shows them.
  l.aoAbrir = [](Lista& x) {
    x.ligacoes.insert(x.ligacoes.begin(), ligacaoTeste(2, "1155556666", EtapaAviso::Enviando));
    x.ligacoes[1].aviso = {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200};
  };
  l.respostas = {cenas::kIdFechar};
  mostrarLigacoes(l.area(), l.fonte());
  ASSERT_EQ(l.cenas.size(), 1u);
  ASSERT_EQ(l.renovadas.size(), 1u);
  EXPECT_EQ(l.titulosDasLinhas(l.renovadas[0]),
            (std::vector<std::string>{"11 5555-6666", "11 3333-4444"}));
  EXPECT_EQ(l.renovadas[0].linhas[1].detalhe, "aviso entregue");
}

// Regression: an outcome that came while the window was being made (after the list was read, before
// the window counted as open) was dropped, and the row said "enviando o aviso…" for good.
TEST(FluxoLigacoes, ODesfechoQueChegaLogoDepoisDaLeituraApareceQuandoACenaSobe) {
  Lista l;
  l.ligacoes = {ligacaoTeste(2, "1155556666", EtapaAviso::Entregue),
                ligacaoTeste(1, "1133334444", EtapaAviso::Enviando)};
  l.depoisDeLer = [](Lista& x) {
    x.ligacoes[1].aviso = {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200};
  };
  l.respostas = {cenas::kIdFechar};
  mostrarLigacoes(l.area(), l.fonte());
  ASSERT_EQ(l.cenas.size(), 1u);
  EXPECT_EQ(l.cenas[0].linhas.at(1).detalhe, "aviso entregue");
}

TEST(FluxoLigacoes, OTextoDeUmaBinaSemNumeroEhCortado) {
  Lista l;
  l.ligacoes = {ligacaoTeste(1, "", EtapaAviso::NaoEnviado)};
  // Characters, not bytes: the 48th is the "o" after the "çã".
  l.ligacoes[0].recebido = std::string(20, 'x') + "ção" + std::string(4000, 'y');
  l.respostas = {cenas::kIdFechar};
  mostrarLigacoes(l.area(), l.fonte());
  const std::string& t = l.cenas.at(0).linhas.at(0).titulo;
  EXPECT_EQ(t, "Número não identificado (" + std::string(20, 'x') + "ção…");
}

TEST(FluxoLigacoes, ASituacaoLevaALista) {
  Lista l;
  App app(Config{}, nullptr);
  (void)app.registrarLigacao("1133334444");
  AreaDeTrabalho a = l.area();
  l.respostas = {cenas::kLinkLigacoes, cenas::kIdFechar};
  mostrarSituacao(a, app, l.fonte());
  ASSERT_EQ(l.cenas.size(), 2u);
  const auto& itens = l.cenas[0].itens;
  auto it = std::find_if(itens.begin(), itens.end(), [](const cenas::Item& i) { return i.link; });
  ASSERT_NE(it, itens.end());
  EXPECT_EQ(it->texto.rfind("Última ligação: ", 0), 0u);
  EXPECT_EQ(it->link->rotulo, "Ver as últimas ligações");
  EXPECT_EQ(l.cenas[1].titulo, "Últimas ligações");
  // Without a list, no link.
  l.cenas.clear();
  l.respostas = {cenas::kIdFechar};
  mostrarSituacao(a, app);
  ASSERT_EQ(l.cenas.size(), 1u);
  for (const auto& i : l.cenas[0].itens) EXPECT_FALSE(i.link);
}

// The test alert: the scene says it is sending until the outcome, which the same window then
// shows (the system's answer, or a failed call's words); "Enviar de novo" sends another at once
// (no repeat window), and neither test is a call.
TEST(FluxoTeste, EnviandoDepoisODesfechoNaMesmaJanelaENovoEnvio) {
  using namespace std::chrono_literals;
  Config cfg;
  cfg.tenant = "loja";
  cfg.ddd = "51";
  App app(cfg, nullptr);
  std::mutex mu;
  std::condition_variable cv;
  int liberados = 0;  // sends the scene let through: each waits until its scene is up
  std::vector<std::string> enviados;
  std::deque<TesteDeAviso> desfechos = {
      {0, "", {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200}, "Cliente: Fulano"},
      {0, "", {EtapaAviso::Falhou, FalhaAviso::StatusHttp, 404}, "erro 404"}};
  Ferramentas f;
  f.enviarTeste = [&](const std::string& numero, const Config&) {
    std::unique_lock t(mu);
    const size_t vez = enviados.size();
    enviados.push_back(numero);
    cv.wait(t, [&] { return liberados > static_cast<int>(vez); });
    TesteDeAviso r = desfechos.front();
    desfechos.pop_front();
    return r;
  };
  std::vector<std::vector<std::string>> janelas;  // the titles each window showed, in order
  std::vector<std::string> ultimosItens;
  std::deque<std::string> respostas = {cenas::kBotaoDeNovo, cenas::kBotaoOk};
  AreaDeTrabalho a;
  a.mostrarCena = [](MapaTexto&, const cenas::Cena&) { return std::optional<std::string>(); };
  a.mostrarCenaQueSegue = [&](MapaTexto&, const cenas::Cena& c, const Acompanhamento& seguir) {
    std::vector<std::string> titulos{c.titulo};
    cenas::Cena ultima = c;
    {
      std::lock_guard t(mu);
      ++liberados;
    }
    cv.notify_all();
    // The window asks again at every change the tray posts; here, until the outcome came.
    for (int i = 0; i < 5000 && titulos.back() == "Enviando um aviso de teste…"; ++i) {
      if (std::optional<cenas::Cena> nova = seguir()) {
        titulos.push_back(nova->titulo);
        ultima = *nova;
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
    janelas.push_back(titulos);
    ultimosItens.push_back(ultima.itens.empty() ? "" : ultima.itens[0].texto);
    const std::string id = respostas.front();
    respostas.pop_front();
    return std::optional<std::string>(id);
  };
  mostrarAvisoDeTeste(a, app, f);
  EXPECT_EQ(enviados, (std::vector<std::string>{"5100000000", "5100000000"}));
  ASSERT_EQ(janelas.size(), 2u);
  EXPECT_EQ(janelas[0], (std::vector<std::string>{"Enviando um aviso de teste…",
                                                  "O aviso de teste chegou ao sistema"}));
  EXPECT_EQ(janelas[1], (std::vector<std::string>{"Enviando um aviso de teste…",
                                                  "O aviso de teste não chegou ao sistema"}));
  EXPECT_EQ(ultimosItens,
            (std::vector<std::string>{
                "Resposta do sistema: Cliente: Fulano",
                "O aviso não chegou ao sistema (o sistema respondeu com erro 404)."}));
  EXPECT_FALSE(app.estado().ultima);
  EXPECT_FALSE(app.estado().avisoFalho);
  // Without a DDD the test number still is one the dispatcher would send.
  EXPECT_EQ(numeroDeTeste(""), "1100000000");
}

}  // namespace
}  // namespace tocaviso
