#include <iconv.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "alerta/aviso.hpp"
#include "apoio/apoio.hpp"
#include "apoio/serial_falso.hpp"
#include "configuracao/config.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {
namespace {

TEST(RegistroLinha, PrefixoENovaLinhaNoFimESempreUmaLinha) {
  std::tm q{};
  q.tm_year = 126;
  q.tm_mon = 0;
  q.tm_mday = 2;
  q.tm_hour = 3;
  q.tm_min = 4;
  q.tm_sec = 5;
  EXPECT_EQ(linhaDeLog(q, "oi"), "2026/01/02 03:04:05 oi\n");
  EXPECT_EQ(linhaDeLog(q, "já tem\n"), "2026/01/02 03:04:05 já tem\n");
  EXPECT_EQ(linhaDeLog(q, "a\nb\nc"), "2026/01/02 03:04:05 a\\nb\\nc\n");
  EXPECT_EQ(linhaDeLog(q, "fim duplo\n\n"), "2026/01/02 03:04:05 fim duplo\\n\n");
  // Quotes and backslashes are the message's own (a %q already escaped them): left as they are.
  EXPECT_EQ(linhaDeLog(q, "<< \"a\\\"b\""), "2026/01/02 03:04:05 << \"a\\\"b\"\n");
  EXPECT_EQ(linhaDeLog(q, ""), "2026/01/02 03:04:05 \n");
}

TEST(RegistroLinha, LinhasDeVariasThreadsNaoSeMisturam) {
  std::string tudo;
  definirDestinoLog([&](std::string_view l) { tudo += l; });
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([i] {
      for (int k = 0; k < 200; ++k)
        logf("thread %d linha %d com um texto comprido o bastante", i, k);
    });
  for (auto& t : ts) t.join();
  definirDestinoLog(nullptr);
  size_t linhas = 0;
  for (size_t i = 0, j; (j = tudo.find('\n', i)) != std::string::npos; i = j + 1, ++linhas)
    EXPECT_NE(tudo.substr(i, j - i).find("com um texto comprido o bastante"), std::string::npos);
  EXPECT_EQ(linhas, 800u);
}

// Whether glibc's own converter takes the text as UTF-8.
bool utf8Valido(std::string s) {
  iconv_t cd = iconv_open("UTF-8", "UTF-8");
  std::string saida(s.size() + 1, '\0');
  char* entrada = s.data();
  char* destino = saida.data();
  size_t resta = s.size(), livre = saida.size();
  const bool ok = iconv(cd, &entrada, &resta, &destino, &livre) != static_cast<size_t>(-1);
  iconv_close(cd);
  return ok && resta == 0;
}

TEST(RegistroLinha, TextoDeForaSaiSempreEmUtf8Valido) {
  struct Caso {
    std::string mensagem, esperado;
  };
  const Caso casos[] = {
      {"acentos: ligação — ok", "acentos: ligação — ok"},
      {"byte solto: \xff fim", "byte solto: \uFFFD fim"},
      {"Latin-1: Jo\xe3o",
       "Latin-1: Jo\uFFFD"
       "o"},
      {"cortado no fim: \xe2\x82", "cortado no fim: \uFFFD\uFFFD"},
      {"forma longa: \xc0\xaf", "forma longa: \uFFFD\uFFFD"},
      {"metade de par: \xed\xa0\x80", "metade de par: \uFFFD\uFFFD\uFFFD"},
  };
  teste::CapturaLog captura;
  for (const Caso& c : casos) log(c.mensagem);
  ASSERT_EQ(captura.linhas().size(), std::size(casos));
  for (size_t i = 0; i < std::size(casos); ++i) {
    EXPECT_EQ(captura.linhas()[i], casos[i].esperado);
    EXPECT_TRUE(utf8Valido(captura.linhas()[i])) << casos[i].esperado;
  }
}

// The decoder's own message quotes the file's bytes: a configuration saved in Latin-1 used to
// make the log itself invalid UTF-8.
TEST(RegistroLinha, MensagemDoDecodificadorJsonComBytesDoArquivo) {
  Config cfg;
  Status s = decodificarConfig("{\"tenant\": \"Jo\xe3o\"}", "tocaviso.json", cfg);
  ASSERT_FALSE(s.ok());
  teste::CapturaLog captura;
  logf("ERRO: %v", s.erro());
  ASSERT_EQ(captura.linhas().size(), 1u);
  EXPECT_TRUE(utf8Valido(captura.linhas()[0])) << captura.linhas()[0];
  EXPECT_EQ(captura.linhas()[0].rfind("ERRO: tocaviso.json inválido: ", 0), 0u);
}

// A URL template, a server's answer and a port name are text from outside. Each once wrote a
// second, dated, fake line into the log, or a terminal command (ESC), or a NUL that cut the line
// short in viewers.
TEST(RegistroLinha, TextoDeForaComControlesDaUmaLinhaLimpa) {
  const std::string forjada = "\r\n2026/01/01 00:00:00 ERRO: linha forjada";
  const std::string controles[] = {forjada, std::string("nul\0fim", 7), "esc\x1b[2J", "lf\nsozinho",
                                   "cr\rsozinho"};
  struct Origem {
    const char* nome;
    std::function<void(const std::string&)> logar;
    std::function<std::string(const std::string&)> comoChega;  // before the logger sees it
  };
  const auto tal = [](const std::string& c) { return c; };
  class Cliente final : public ClienteHttp {
   public:
    explicit Cliente(std::string corpo) : corpo_(std::move(corpo)) {}
    ResultadoHttp obter(const std::string&) override { return RespostaHttp{200, corpo_}; }

   private:
    std::string corpo_;
  };
  const auto semEspera = [](std::chrono::milliseconds) {};
  const Origem origens[] = {
      {"modelo de URL",
       [&](const std::string& c) {
         Config cfg;
         cfg.tenant = "loja";
         cfg.url = "http://127.0.0.1/{numero}?x=" + c;
         Cliente http("ok");
         (void)notificarCom("1133334444", cfg, http, semEspera);
       },
       tal},
      {"resposta do sistema",
       [&](const std::string& c) {
         Config cfg;
         cfg.tenant = "loja";
         cfg.url = "http://127.0.0.1/{numero}";
         Cliente http("<p>" + c + "</p>");
         (void)notificarCom("1133334444", cfg, http, semEspera);
       },
       [](const std::string& c) { return juntarEspacos(c); }},
      {"nome da porta",
       [&](const std::string& c) {
         Config cfg;
         cfg.porta = "COM9" + c;
         cfg.modelo = Modelo::Generico;
         teste::RelogioFalso relogio;
         teste::SistemaFalso sistema(relogio);
         App app(cfg, [](const Config&) { return sucesso(); });
         Monitor m(Arredores{app, [](const Chamada&) {}, sistema, relogio});
         m.tentativa();  // the port does not open: its name is in the error logged
       },
       tal},
  };
  for (const Origem& o : origens) {
    for (const std::string& c : controles) {
      std::vector<std::string> linhas;
      definirDestinoLog([&](std::string_view l) { linhas.emplace_back(l); });
      o.logar(c);
      definirDestinoLog(nullptr);
      ASSERT_EQ(linhas.size(), 1u) << o.nome;
      const std::string& l = linhas[0];
      EXPECT_EQ(l.find('\n'), l.size() - 1) << o.nome << ": " << l;
      for (unsigned char b : l.substr(0, l.size() - 1))
        EXPECT_TRUE(b >= 0x20 && b != 0x7F) << o.nome << ": byte " << int(b) << " em " << l;
      EXPECT_NE(l.find(escaparControles(o.comoChega(c))), std::string::npos) << o.nome << ": " << l;
    }
  }
}

class RegistroArquivo : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::string log() const { return pasta.em("tocaviso.log"); }
};

TEST_F(RegistroArquivo, GiraNaLinhaSeguinteAQuePassaDoLimite) {
  Saida s(log());
  std::string grande(Saida::kLimiteRotacao - 10, 'x');
  grande += '\n';
  EXPECT_EQ(s.escrever(grande), grande.size());
  EXPECT_EQ(s.escrever("passa do limite\n"), 16u);  // still written to the current file
  EXPECT_FALSE(std::filesystem::exists(log() + ".old"));
  s.escrever("primeira do novo\n");
  EXPECT_EQ(teste::ler(log()), "primeira do novo\n");
  EXPECT_EQ(std::filesystem::file_size(log() + ".old"), grande.size() + 16);
}

TEST_F(RegistroArquivo, ArquivoGrandeNoInicioGiraNaSegundaLinha) {
  teste::gravar(log(), std::string(3 * 1024 * 1024, 'y'));
  Saida s(log());
  s.escrever("um\n");
  EXPECT_FALSE(std::filesystem::exists(log() + ".old"));
  s.escrever("dois\n");
  EXPECT_EQ(teste::ler(log()), "dois\n");
  EXPECT_EQ(std::filesystem::file_size(log() + ".old"), 3u * 1024 * 1024 + 3);
}

TEST_F(RegistroArquivo, DuasRotacoesDeixamSoOOldMaisNovo) {
  Saida s(log());
  std::string grande(Saida::kLimiteRotacao + 1, 'a');
  s.escrever(grande);
  s.escrever("b\n");  // rotates: .old holds the a's
  s.escrever(std::string(Saida::kLimiteRotacao + 1, 'c'));
  s.escrever("d\n");  // rotates again
  std::string old = teste::ler(log() + ".old");
  EXPECT_EQ(old.substr(0, 2), "b\n");
  EXPECT_EQ(old.find('a'), std::string::npos);
  EXPECT_EQ(teste::ler(log()), "d\n");
}

TEST_F(RegistroArquivo, OldTravadoSegueNoMesmoArquivoETentaDeNovo) {
  std::filesystem::create_directories(log() +
                                      ".old/ocupado");  // rename over a non-empty folder fails
  Saida s(log());
  s.escrever(std::string(Saida::kLimiteRotacao + 1, 'a'));
  s.escrever("b\n");
  s.escrever("c\n");
  EXPECT_EQ(std::filesystem::file_size(log()), Saida::kLimiteRotacao + 5);
  std::filesystem::remove_all(log() + ".old");
  s.escrever("d\n");
  EXPECT_EQ(teste::ler(log()), "d\n");
}

// A full disk lets a write stop part-way. The line is then cut off again, so the next line does not
// start glued to a fragment ("…51522026/12/30 06:55:31 [COM5] << …"). The limit on file size of
// this process makes the kernel stop the write part-way, as a full disk does.
// The same when another process appended to the log meanwhile (the one that registers the reopen
// task, a one-shot job): the cut goes back to where this line began, not to the size this writer
// counted, which left a fragment (or cut the other process's line).
TEST_F(RegistroArquivo, DiscoCheioNaoDeixaPedacoDeLinha) {
  for (const std::string& outro :
       {std::string(),
        std::string("2026/12/30 06:55:31 tarefa \"Tocaviso Reabrir\" registrada\n")}) {
    SCOPED_TRACE(outro);
    std::filesystem::remove(log());
    Saida s(log());
    s.escrever("2026/12/30 06:55:30 antes\n");
    if (!outro.empty()) std::ofstream(log(), std::ios::app | std::ios::binary) << outro;
    const auto tamanho = std::filesystem::file_size(log());

    auto sinal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit antigo{};
    getrlimit(RLIMIT_FSIZE, &antigo);
    rlimit apertado = antigo;
    apertado.rlim_cur = tamanho + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &apertado), 0);
    const std::string cortada = "2026/12/30 06:55:32 [COM5] << \"1130000515\"\n";
    EXPECT_EQ(s.escrever(cortada), cortada.size());  // never fails for the caller
    setrlimit(RLIMIT_FSIZE, &antigo);
    std::signal(SIGXFSZ, sinal);

    s.escrever("2026/12/30 06:55:33 depois\n");
    EXPECT_EQ(teste::ler(log()),
              "2026/12/30 06:55:30 antes\n" + outro + "2026/12/30 06:55:33 depois\n");
  }
}

TEST_F(RegistroArquivo, LogQueNaoAbreNuncaFalhaParaQuemChama) {
  Saida s(pasta.em("nao-existe/tocaviso.log"));
  EXPECT_EQ(s.escrever("perdida\n"), 8u);
  std::filesystem::create_directories(pasta.em("nao-existe"));
  s.escrever("achada\n");  // the next line tries again
  EXPECT_EQ(teste::ler(pasta.em("nao-existe/tocaviso.log")), "achada\n");
}

}  // namespace
}  // namespace tocaviso
