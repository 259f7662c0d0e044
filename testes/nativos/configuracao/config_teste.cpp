/*
 * Checks the configuration from its stored text to its use: decoding, normalizing, saving, and the
 * addresses built from it. The format tests work on strings alone, while the ConfigArquivo tests
 * go through carregarConfig and salvarConfig on a file in a temporary folder. Order matters in
 * those: a load that failed obliges the next save to put the old file aside before replacing it.
 * The last tests cover the other sources of a tenant, the executable's name and the console
 * questions. Many messages are compared whole, so rewording one means changing it here too.
 */
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "apoio/apoio.hpp"
#include "base/produto.hpp"
#include "configuracao/config.hpp"

namespace tocaviso {
namespace {

// Compares the exact text: the six keys are written even at their defaults ("auto", 0, ""), while
// the last port and its speed, unset here, leave no key at all.
TEST(ConfigFormato, GravaSeisChavesNaOrdemComRecuoDeDoisEspacos) {
  Config c;
  c.tenant = "minhaloja";
  c.ddd = "51";
  EXPECT_EQ(codificarConfig(c),
            "{\n"
            "  \"tenant\": \"minhaloja\",\n"
            "  \"porta\": \"auto\",\n"
            "  \"modelo\": \"auto\",\n"
            "  \"baud\": 0,\n"
            "  \"ddd\": \"51\",\n"
            "  \"url\": \"\"\n"
            "}\n");
}

TEST(ConfigFormato, ChavesOpcionaisEEscapesHtml) {
  Config c;
  c.tenant = "x";
  c.url = "http://h/a?b=1&c=<d>\"\\";
  c.ultimaPorta = "COM4";
  c.ultimoBaud = 9600;
  EXPECT_EQ(codificarConfig(c),
            "{\n"
            "  \"tenant\": \"x\",\n"
            "  \"porta\": \"auto\",\n"
            "  \"modelo\": \"auto\",\n"
            "  \"baud\": 0,\n"
            "  \"ddd\": \"\",\n"
            "  \"url\": \"http://h/a?b=1\\u0026c=\\u003cd\\u003e\\\"\\\\\",\n"
            "  \"ultima_porta\": \"COM4\",\n"
            "  \"ultimo_baud\": 9600\n"
            "}\n");
  Config lido;
  // Reading the text back must undo the escapes and restore both optional keys, or each save would
  // alter the settings a little more.
  ASSERT_TRUE(decodificarConfig(codificarConfig(c), "f", lido).ok());
  EXPECT_EQ(lido, c);
}

TEST(ConfigFormato, LeituraIgnoraCaixaDasChavesEChavesDesconhecidas) {
  Config c;
  ASSERT_TRUE(
      decodificarConfig(R"({"TENANT":"Loja","Porta":"COM3","extra":[1,2],"BAUD":4800})", "f", c)
          .ok());
  // Only the keys ignore case. Decoding leaves the value's capital letter alone; lowering it is
  // the work of normalizar.
  EXPECT_EQ(c.tenant, "Loja");
  EXPECT_EQ(c.porta, "COM3");
  // A key absent from the text leaves the field at its default.
  EXPECT_EQ(c.modelo, Modelo::Auto);
  EXPECT_EQ(c.baud, 4800);
}

// Saving the port (the App does it after a search) must not turn a model name it does not know
// into "auto" behind the user's back: the file keeps what was written, and still fails validation.
TEST(ConfigFormato, ModeloDesconhecidoVoltaAoArquivoComoEstava) {
  Config c;
  // The unknown name comes back trimmed and in lower case, " XPTO " as "xpto", so it is kept as
  // text beside the Modelo value, which has no member for it.
  ASSERT_TRUE(decodificarConfig(R"({"tenant":"loja","modelo":" XPTO "})", "f", c).ok());
  c.ultimaPorta = "COM4";
  const std::string gravado = codificarConfig(c);
  EXPECT_NE(gravado.find(R"("modelo": "xpto")"), std::string::npos) << gravado;
  Config relido;
  ASSERT_TRUE(decodificarConfig(gravado, "f", relido).ok());
  EXPECT_EQ(relido, c);
  EXPECT_FALSE(relido.normalizar().ok());
}

TEST(ConfigFormato, JsonInvalidoNomeiaOArquivo) {
  // In order: an object never closed, a root that is no object, text for a number, a fraction for
  // an integer, and a number for a text.
  struct Caso {
    const char* texto;
  } casos[] = {
      {"{"}, {"[1,2]"}, {R"({"baud":"rápido"})"}, {R"({"baud":1.5})"}, {R"({"tenant":3})"}};
  for (const auto& caso : casos) {
    Config c;
    auto r = decodificarConfig(caso.texto, "C:\\dados\\tocaviso.json", c);
    ASSERT_FALSE(r.ok()) << caso.texto;
    // rfind with position 0 can match only at the start, so this is a "starts with" test; what
    // follows the prefix is left open.
    EXPECT_EQ(r.erro().mensagem().rfind("C:\\dados\\tocaviso.json inválido: ", 0), 0u)
        << r.erro().mensagem();
    ASSERT_NE(r.erro().causa(), nullptr);
  }
}

// Each wrongly typed field is named, not only the first; the right ones are still read.
TEST(ConfigFormato, CadaCampoDeTipoErradoENomeado) {
  Config c;
  // The number 51 is refused for ddd rather than turned into "51", and 1.5 is not rounded. One
  // right field stands among the three wrong ones to show that decoding goes on past an error.
  auto r = decodificarConfig(R"({"tenant":"loja","baud":"rápido","ddd":51,"ultimo_baud":1.5})",
                             "tocaviso.json", c);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro().mensagem(),
            "tocaviso.json inválido: o campo \"baud\" deveria ser um número inteiro; o campo "
            "\"ddd\" deveria ser um texto; o campo \"ultimo_baud\" deveria ser um número inteiro");
  EXPECT_EQ(c.tenant, "loja");
  // A refused field keeps its default, so the caller gets a usable Config along with the error.
  EXPECT_EQ(c.baud, 0);
  EXPECT_EQ(c.ddd, "");
}

// Points LOCALAPPDATA at a temporary folder, since carregarConfig and salvarConfig take no path.
// Each test gets a folder of its own.
class ConfigArquivo : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  // Must stay below pasta: members are initialized in declaration order, and this one needs the
  // folder's path. They are destroyed in reverse, so the variable goes before the folder it names.
  teste::VariavelTemporaria local{"LOCALAPPDATA", pasta.caminho()};
  // Creates the folder but not the file, so a test that writes nothing starts as a first run
  // would.
  void SetUp() override { std::filesystem::create_directories(pasta.caminho() + "/Tocaviso"); }
  std::string arquivo() const { return pasta.caminho() + "/Tocaviso/tocaviso.json"; }
};

// A missing file is the normal first run and no error, unlike the unreadable file further down,
// which gives the same defaults but reports why.
TEST_F(ConfigArquivo, SemArquivoDaOPadraoSemErro) {
  auto [c, erro] = carregarConfig();
  EXPECT_FALSE(erro.has_value());
  EXPECT_EQ(c, Config{});
}

TEST_F(ConfigArquivo, MarcaDeOrdemDeBytesEIgnorada) {
  // The bytes EF BB BF are the UTF-8 byte order mark. The brace after \xBF also ends the escape; a
  // hexadecimal digit there would be taken as part of it.
  teste::gravar(arquivo(), "\xEF\xBB\xBF{\"tenant\": \"loja\", \"ddd\": \"11\"}");
  auto [c, erro] = carregarConfig();
  EXPECT_FALSE(erro.has_value());
  EXPECT_EQ(c.tenant, "loja");
  EXPECT_EQ(c.ddd, "11");
}

TEST_F(ConfigArquivo, ArquivoIlegivelDaOPadraoComOErro) {
  std::filesystem::create_directories(arquivo());  // a folder where the file should be
  auto [c, erro] = carregarConfig();
  ASSERT_TRUE(erro.has_value());
  EXPECT_EQ(c, Config{});
}

// A file that failed to decode is kept beside it, once, before the first save replaces it: the
// shop's other settings in it are not lost with it.
TEST_F(ConfigArquivo, ArquivoInvalidoEGuardadoUmaVezAntesDeSerSubstituido) {
  // The text ends after a comma with the object still open, so decoding fails although the
  // settings in it are readable to a person.
  const std::string ruim = "{\"tenant\": \"loja\", \"url\": \"https://meu.sistema/{numero}\",";
  teste::gravar(arquivo(), ruim);
  auto [c, erro] = carregarConfig();
  ASSERT_TRUE(erro.has_value());
  // Starts after the load, so that the lines counted below come from the saves alone.
  teste::CapturaLog captura;
  c.tenant = "loja";
  ASSERT_TRUE(salvarConfig(c).ok());
  EXPECT_EQ(teste::ler(arquivo() + ".invalido"), ruim);
  EXPECT_EQ(teste::ler(arquivo()), codificarConfig(c));
  EXPECT_EQ(captura.linhas(),
            std::vector<std::string>{"aviso: " + arquivo() +
                                     " não pôde ser lido; o original foi guardado em " + arquivo() +
                                     ".invalido"});

  // Only the file that failed is kept: later saves replace a valid file as always.
  c.ddd = "51";
  // The first save has settled the failed load. If it were still pending, this save would copy the
  // now valid file over the kept original.
  ASSERT_TRUE(salvarConfig(c).ok());
  EXPECT_EQ(teste::ler(arquivo() + ".invalido"), ruim);
  EXPECT_EQ(captura.linhas().size(), 1u);
}

// A file that could not be read at the load (held by another program, here a folder in its place)
// and can be by the first save is kept too: the defaults in use never saw its settings.
TEST_F(ConfigArquivo, ArquivoIlegivelNaCargaEGuardadoAntesDeSerSubstituido) {
  std::filesystem::create_directories(arquivo());
  auto [c, erro] = carregarConfig();
  ASSERT_TRUE(erro.has_value());
  // The folder is empty, so remove can delete it and a real file can take its place.
  std::filesystem::remove(arquivo());
  // This text is valid JSON: what makes the save keep a copy is the load that failed, not the
  // content found at saving time.
  const std::string original = "{\"tenant\": \"loja\", \"url\": \"https://meu.sistema/{numero}\"}";
  teste::gravar(arquivo(), original);
  teste::CapturaLog captura;
  c.ddd = "51";
  ASSERT_TRUE(salvarConfig(c).ok());
  EXPECT_EQ(teste::ler(arquivo() + ".invalido"), original);
  EXPECT_EQ(teste::ler(arquivo()), codificarConfig(c));
}

TEST_F(ConfigArquivo, SemComoGuardarOInvalidoNaoOSubstitui) {
  const std::string ruim = "tenant=loja\n";
  teste::gravar(arquivo(), ruim);
  auto [c, erro] = carregarConfig();
  ASSERT_TRUE(erro.has_value());
  // A folder in the copy's place stands for a disk with no room for it.
  std::filesystem::create_directories(arquivo() + ".invalido/ocupado");
  teste::CapturaLog captura;
  c.tenant = "loja";
  // The copy comes first and its failure stops the save, because writing anyway would destroy the
  // only text holding the user's settings.
  Status s = salvarConfig(c);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(teste::ler(arquivo()), ruim);
  ASSERT_EQ(captura.linhas().size(), 1u);
  EXPECT_EQ(
      captura.linhas()[0].rfind("aviso: não foi possível guardar uma cópia de " + arquivo(), 0), 0u)
      << captura.linhas()[0];

  // Once there is room, the next save keeps it and goes on.
  std::filesystem::remove_all(arquivo() + ".invalido");
  // The failed save must leave the need for a copy pending, or this one would replace the file
  // without keeping it.
  ASSERT_TRUE(salvarConfig(c).ok());
  EXPECT_EQ(teste::ler(arquivo() + ".invalido"), ruim);
  EXPECT_EQ(teste::ler(arquivo()), codificarConfig(c));
}

// The second tenant is much shorter than the first: a write over the old bytes without truncating
// would leave the tail of the longer text and fail the comparison.
TEST_F(ConfigArquivo, GravacaoSubstituiInteiroENaoDeixaTemporario) {
  Config c;
  c.tenant = "um-nome-bem-comprido-para-o-arquivo";
  ASSERT_TRUE(salvarConfig(c).ok());
  c.tenant = "b";
  ASSERT_TRUE(salvarConfig(c).ok());
  EXPECT_EQ(teste::ler(arquivo()), codificarConfig(c));
  EXPECT_FALSE(std::filesystem::exists(arquivo() + ".tmp"));
}

// Eight threads make 25 saves each, every one with its own Config, so the file and what
// salvarConfig shares inside are all they contend for.
TEST_F(ConfigArquivo, GravacoesDeVariasThreadsNuncaSeMisturam) {
  std::vector<std::thread> ts;
  for (int i = 0; i < 8; ++i)
    ts.emplace_back([i] {
      for (int k = 0; k < 25; ++k) {
        Config c;
        c.tenant = "loja" + std::to_string(i);
        c.ultimoBaud = k;
        (void)salvarConfig(c);
      }
    });
  for (auto& t : ts) t.join();
  Config lido;
  ASSERT_TRUE(decodificarConfig(teste::ler(arquivo()), "f", lido).ok());
  // Whichever save comes last overall is also the last of its own thread, so it carries k = 24.
  // The tenant depends on scheduling and is not checked.
  EXPECT_EQ(lido.ultimoBaud, 24);
}

TEST(ConfigNormalizar, LimpaCaixaEEspacosEPreencheOPadrao) {
  Config c;
  c.tenant = "  MinhaLoja ";
  c.porta = "  com3 ";
  // The model is set from text through definirModelo, which accepts any name; normalizar is what
  // reports a bad one.
  c.definirModelo(" TopTron");
  c.ddd = " 51 ";
  ASSERT_TRUE(c.normalizar().ok());
  EXPECT_EQ(c.tenant, "minhaloja");
  // The port is trimmed but keeps its case, unlike the tenant and the model.
  EXPECT_EQ(c.porta, "com3");
  EXPECT_EQ(c.modelo, Modelo::Toptron);
  EXPECT_EQ(c.ddd, "51");
  Config vazio;
  // The tenant has no default to fall back on, so one is given here to let the empty port and
  // model reach theirs.
  vazio.tenant = "a";
  vazio.porta = "";
  vazio.definirModelo("");
  ASSERT_TRUE(vazio.normalizar().ok());
  EXPECT_EQ(vazio.porta, "auto");
  EXPECT_EQ(vazio.modelo, Modelo::Auto);
}

TEST(ConfigNormalizar, MensagensDeValidacao) {
  // The longest tenant allowed and the first one too long.
  const std::string t63(63, 'a'), t64(64, 'a');
  // An empty erro means the values must pass. The rows also fix the order of the checks: "051" is
  // told of its zero, not its length, and a bad DDD is reported before a bad model.
  struct Caso {
    std::string tenant, ddd, modelo, erro;
  } casos[] = {
      {t63, "", "auto", ""},
      {"a", "51", "auto", ""},
      {"loja-2", "", "generico", ""},
      {t64, "", "auto", "tenant inválido: \"" + t64 + "\" (use o subdomínio do cliente, ex.: dev)"},
      {"", "", "auto", "tenant inválido: \"\" (use o subdomínio do cliente, ex.: dev)"},
      {"-loja", "", "auto", "tenant inválido: \"-loja\" (use o subdomínio do cliente, ex.: dev)"},
      {"loja-", "", "auto", "tenant inválido: \"loja-\" (use o subdomínio do cliente, ex.: dev)"},
      {"mi_loja", "", "auto",
       "tenant inválido: \"mi_loja\" (use o subdomínio do cliente, ex.: dev)"},
      {"mi.loja", "", "auto",
       "tenant inválido: \"mi.loja\" (use o subdomínio do cliente, ex.: dev)"},
      {"loja", "5", "auto", "ddd inválido: \"5\" (use 2 dígitos, ex.: 51)"},
      {"loja", "5a", "auto", "ddd inválido: \"5a\" (use 2 dígitos, ex.: 51)"},
      {"loja", "051", "auto", "ddd inválido: \"051\" (o DDD não começa com 0)"},
      {"loja", "05", "auto", "ddd inválido: \"05\" (o DDD não começa com 0)"},
      {"loja", "05", "xyz", "ddd inválido: \"05\" (o DDD não começa com 0)"},  // first failed check
      // A stored code with the shape but not in use still loads (start-up warns of it).
      {"loja", "20", "auto", ""},
      {"loja", "", "bina",
       "modelo inválido: \"bina\" (use auto, toptron, icbox, modem ou generico)"},
  };
  for (const auto& caso : casos) {
    Config c;
    c.tenant = caso.tenant;
    c.ddd = caso.ddd;
    c.definirModelo(caso.modelo);
    auto r = c.normalizar();
    EXPECT_EQ(r.ok() ? "" : r.erro().mensagem(), caso.erro) << caso.tenant << "/" << caso.ddd;
  }
}

// conferirDddDado is stricter than normalizar: "20" has the right shape and passes when loaded
// from a file, but is refused when someone gives it now.
TEST(ConfigNormalizar, DddDadoSoComCodigoEmUso) {
  struct Caso {
    const char* ddd;
    const char* erro;
  } casos[] = {
      {"51", ""},
      {"20", "ddd inválido: \"20\" (esse DDD não existe)"},
      {"00", "ddd inválido: \"00\" (o DDD não começa com 0)"},
      {"051", "ddd inválido: \"051\" (o DDD não começa com 0)"},
      {"5", "ddd inválido: \"5\" (use 2 dígitos, ex.: 51)"},
  };
  for (const Caso& c : casos) {
    Status r = conferirDddDado(c.ddd);
    EXPECT_EQ(r.ok() ? "" : r.erro().mensagem(), c.erro) << c.ddd;
  }
}

TEST(ConfigUrl, ModeloPadraoEModeloProprio) {
  Config c;
  c.tenant = "loja";
  // An empty url selects the built-in address, with the tenant as subdomain and the number at the
  // end of the path.
  EXPECT_EQ(c.urlChamada("51999887766"),
            "https://loja." + std::string(kDominioServico) + "/alertas/ligacao/51999887766");
  // Both occurrences of {numero} must be replaced, not just the first.
  c.url = "http://127.0.0.1:8080/{tenant}/{numero}?n={numero}";
  EXPECT_EQ(c.urlChamada("1133334444"), "http://127.0.0.1:8080/loja/1133334444?n=1133334444");
  // A template without markers is used as it stands; the number is not appended.
  c.url = "http://fixo/";
  EXPECT_EQ(c.urlChamada("1133334444"), "http://fixo/");
}

// The address is meant for showing, so scheme, credentials, path and query go while the port
// stays. In the row with credentials, the path has an @ too: cutting at the last @ of the whole
// url would leave "b/…" instead of the host.
TEST(ConfigUrl, EnderecoDoSistemaSemCaminhoNemCredenciais) {
  struct Caso {
    const char* url;
    std::string endereco;
  } casos[] = {
      {"", "loja." + std::string(kDominioServico)},
      {"http://127.0.0.1:8080/{tenant}/{numero}", "127.0.0.1:8080"},
      {"https://{tenant}.meusistema.com.br?n={numero}", "loja.meusistema.com.br"},
      {"https://usuario:senha@{tenant}.exemplo.com/a@b/{numero}", "loja.exemplo.com"},
      {"sistema.local/{numero}", "sistema.local"},
  };
  for (const Caso& c : casos) {
    Config cfg;
    cfg.tenant = "loja";
    cfg.url = c.url;
    EXPECT_EQ(cfg.enderecoDoSistema(), c.endereco) << c.url;
  }
}

// The name needs the product prefix in any case, then - or _, then a tenant that runs up to the
// extension, if there is one. A space, a dot or the " (1)" of a repeated download gives no tenant
// instead of a shortened one.
TEST(ConfigNomeExe, TenantNoNomeDoExecutavel) {
  struct Caso {
    const char* caminho;
    const char* tenant;
  } casos[] = {
      {"/home/usuário/Downloads/tocaviso.exe", ""},
      {"/home/usuário/Downloads/Tocaviso-MinhaLoja.exe", "minhaloja"},
      {"/d/TOCAVISO_loja-2.exe", "loja-2"},
      {"/d/tocaviso-loja (1).exe", ""},
      {"/d/tocaviso-loja .exe", ""},
      {"/d/tocaviso-loja.v2.exe", ""},
      {"/tmp/tocaviso-dev", "dev"},
      {"tocaviso-.exe", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(tenantDoNome(c.caminho), c.tenant) << c.caminho;
}

// These names have the right form but break the tenant rule by a hyphen at either end or by 64
// characters, so the user gets a log line saying why the name was not used.
TEST(ConfigNomeExe, TenantQueARegraRecusaViraNenhumComLinhaNoLog) {
  const std::string longo(64, 'a');
  for (const std::string& nome :
       std::vector<std::string>{"Tocaviso--loja.exe", "tocaviso-loja-.exe", "tocaviso_" + longo}) {
    // A new capture for each name keeps the count of one line from adding up over the loop.
    teste::CapturaLog log;
    EXPECT_EQ(tenantDoNome("/d/" + nome), "") << nome;
    ASSERT_EQ(log.linhas().size(), 1u) << nome;
    EXPECT_NE(log.linhas()[0].find("não é válido"), std::string::npos) << log.linhas()[0];
  }
  teste::CapturaLog log;
  // substr(1) drops one of the 64 letters, and the 63 left are accepted without a log line.
  EXPECT_EQ(tenantDoNome("/d/tocaviso_" + longo.substr(1) + ".exe"), longo.substr(1));
  EXPECT_TRUE(log.linhas().empty());
}

// A refused answer is asked again until a good one comes or the input ends. In the third row,
// "loja" is taken, "5" and "xx" are refused and "11" is kept.
TEST(ConfigConsole, PerguntasComEntradaRedirecionada) {
  struct Caso {
    std::string entrada, ddd0, tenant, ddd;
    bool ok;
  } casos[] = {
      {"MinhaLoja\n51\n", "", "minhaloja", "51", true},
      {"-ruim\nboa\n\n", "", "boa", "", true},
      {"loja\n5\nxx\n11", "", "loja", "11", true},  // last line without newline still counts
      {"loja\n", "21", "loja", "21", true},         // a set DDD is not asked for
      {"loja\n20\n00\n11\n", "", "loja", "11", true},
      {"loja\n\n", "20", "loja", "", true},  // a set code not in use is asked for again
      {"loja\n51\n", "20", "loja", "51", true},
      {"", "", "", "", false},
      {"-x\n", "", "", "", false},
  };
  for (const auto& caso : casos) {
    Config c;
    c.ddd = caso.ddd0;
    std::string saida;
    auto r = perguntarConfig(c, teste::terminalDeTexto(caso.entrada, saida));
    EXPECT_EQ(r.ok(), caso.ok) << caso.entrada;
    // Input that ends before a valid tenant is an error, and the refused "-x" must not stay in the
    // Config.
    if (!r.ok()) {
      EXPECT_EQ(r.erro().mensagem(), "tenant não configurado");
    }
    EXPECT_EQ(c.tenant, caso.tenant);
    EXPECT_EQ(c.ddd, caso.ddd);
  }
  Config c;
  std::string saida;
  // Five refusals and answers in one run: "-ruim" is refused and "loja" taken, then "5", "05" and
  // "20" each draw a different message, and the empty line ends with no DDD.
  ASSERT_TRUE(perguntarConfig(c, teste::terminalDeTexto("-ruim\nloja\n5\n05\n20\n\n", saida)).ok());
  const std::string pergunta =
      "DDD padrão para ligações locais sem DDD (ex.: 51, Enter para nenhum): ";
  // Typed answers are not part of the output, so each refusal follows its question on the same
  // line.
  EXPECT_EQ(saida,
            "Tenant (subdomínio do cliente, ex.: dev):   Tenant inválido.\n"
            "Tenant (subdomínio do cliente, ex.: dev): " +
                pergunta + "  DDD inválido.\n" + pergunta + "  O DDD não começa com 0.\n" +
                pergunta + "  Esse DDD não existe.\n" + pergunta);
}

}  // namespace
}  // namespace tocaviso
