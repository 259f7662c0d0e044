// The dispatcher (repeats by monotonic time, log lines, the App's last call, the configuration copy
// of each alert), its workers (order, retries on a timer, a hung attempt, the end with alerts
// pending) and the alert's retry schedule, with a fake clock, a scripted HTTP client and waits
// that only record themselves.
#include "alerta/notificar.hpp"
#include "base/produto.hpp"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "bina/parser.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {
namespace {

using namespace std::chrono_literals;

class CapturaLog {
 public:
  CapturaLog() {
    definirDestinoLog([this](std::string_view l) {
      std::lock_guard t(mu_);
      std::string s(l);
      // Drop the "YYYY/MM/DD HH:MM:SS " prefix and the newline: tests compare messages.
      if (s.size() > 20) s = s.substr(20);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      linhas_.push_back(std::move(s));
    });
  }
  ~CapturaLog() { definirDestinoLog(nullptr); }
  std::vector<std::string> linhas() {
    std::lock_guard t(mu_);
    return linhas_;
  }

 private:
  std::mutex mu_;
  std::vector<std::string> linhas_;
};

Config configTeste() {
  Config c;
  c.tenant = "loja";
  c.ddd = "11";
  c.url = "http://127.0.0.1:8080/alertas/ligacao/{numero}";
  return c;
}

// A dispatcher whose repeat clock the test moves and whose attempts are only recorded. `segurar`
// keeps every attempt waiting until the test lets go.
struct Bancada {
  explicit Bancada(AjustesDespachante ajustes = {{1ms, 1ms}, 8}) : ajustes(ajustes) {}

  App app{configTeste(), [](const Config&) { return sucesso(); }};
  Despachante::Instante t0 = Despachante::Instante{} + 1000h;
  Despachante::Instante agora = t0;
  AjustesDespachante ajustes;
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> urls;
  bool segurar = false;
  std::function<Resultado<RespostaLimpa>(const std::string&)> responder = [](const std::string&) {
    return RespostaLimpa{200, "ok"};
  };
  Despachante d{app, [this] { return agora; },
                [this](const std::string& url) {
                  {
                    std::unique_lock t(mu);
                    urls.push_back(url);
                    cv.notify_all();
                    cv.wait(t, [&] { return !segurar; });
                  }
                  return responder(url);
                },
                ajustes};

  void em(std::chrono::milliseconds t, const std::string& numero, const std::string& linha = "",
          const std::string& origem = "modem") {
    agora = t0 + t;
    d.chamada(tocaviso::Chamada{numero, linha, origem});
  }
  void soltar() {
    std::lock_guard t(mu);
    segurar = false;
    cv.notify_all();
  }
  bool esperarTentativas(size_t n) {
    std::unique_lock t(mu);
    return cv.wait_for(t, 10s, [&] { return urls.size() >= n; });
  }
  // The numbers of every attempt, once nothing is pending any more.
  std::vector<std::string> enviados() {
    EXPECT_TRUE(d.esperarSemPendencias(10s));
    std::lock_guard t(mu);
    std::vector<std::string> r;
    for (const std::string& u : urls) r.push_back(u.substr(u.rfind('/') + 1));
    return r;
  }
};

struct CasoRepeticao {
  const char* nome;
  std::vector<std::pair<std::chrono::milliseconds, std::string>> vistas;
  std::vector<std::string> esperados;
};

TEST(Despachante, RepeticoesPorTempoMonotonico) {
  const std::vector<CasoRepeticao> casos = {
      {"mesmo número no mesmo segundo",
       {{0ms, "1133334444"}, {400ms, "1133334444"}},
       {"1133334444"}},
      {"cada vista renova o prazo",
       {{0s, "1133334444"}, {10s, "1133334444"}, {20s, "1133334444"}, {30s, "1133334444"}},
       {"1133334444"}},
      {"15,1 s depois é outra ligação",
       {{0ms, "1133334444"}, {15100ms, "1133334444"}},
       {"1133334444", "1133334444"}},
      {"exatamente 15 s já não é repetição",
       {{0ms, "1133334444"}, {15000ms, "1133334444"}},
       {"1133334444", "1133334444"}},
      {"14,999 s ainda é repetição",
       {{0ms, "1133334444"}, {14999ms, "1133334444"}},
       {"1133334444"}},
      {"números diferentes no mesmo segundo",
       {{0ms, "1133334444"}, {200ms, "1155556666"}},
       {"1133334444", "1155556666"}},
      {"textos diferentes, mesmo número normalizado",
       {{0ms, "33334444"}, {1s, "+55 (11) 3333-4444"}, {2s, "01133334444"}},
       {"1133334444"}},
      {"uma repetição não atrasa os outros números",
       {{0s, "1133334444"}, {5s, "1155556666"}, {10s, "1133334444"}, {16s, "1155556666"}},
       {"1133334444", "1155556666"}},
      // The table forgets numbers older than the window; one still inside it is kept.
      {"limpeza da tabela guarda quem ainda está na janela",
       {{0s, "1111112222"},
        {10s, "1133334444"},
        {16s, "1155556666"},
        {20s, "1133334444"},
        {24s, "1111112222"}},
       {"1111112222", "1133334444", "1155556666", "1111112222"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Bancada b;
    for (const auto& [t, n] : c.vistas) b.em(t, n);
    // Several workers may send at once; what counts here is which alerts are sent.
    std::vector<std::string> enviados = b.enviados(), esperados = c.esperados;
    std::sort(enviados.begin(), enviados.end());
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(enviados, esperados);
  }
}

// Regression: the table grew by one entry per distinct number for the whole run.
TEST(Despachante, TabelaDeRepeticaoNaoCresceComOsNumeros) {
  Bancada b;
  for (int i = 0; i < 1000; ++i) b.em(std::chrono::milliseconds(i), std::to_string(1130000000 + i));
  EXPECT_EQ(b.d.numerosLembrados(), 1000u);
  b.em(16s, "1199998888");
  EXPECT_EQ(b.d.numerosLembrados(), 1u);
  EXPECT_EQ(b.enviados().size(), 1001u);
}

TEST(Despachante, LinhasDeLogERegistroNoApp) {
  CapturaLog log;
  Bancada b;
  b.em(0s, "33334444", "", "modem");
  b.em(1s, "1155556666", "2", "toptron");
  b.em(2s, "1155556666", "2", "toptron");  // repeat: no line at all
  b.em(3s, "123", "", "generico");
  ASSERT_TRUE(b.d.esperarSemPendencias(10s));
  std::vector<std::string> doDespachante;
  for (const std::string& l : log.linhas())
    if (l.rfind("ok ", 0) != 0) doDespachante.push_back(l);
  EXPECT_EQ(doDespachante, (std::vector<std::string>{
                               "LIGAÇÃO de 1133334444 (modem)",
                               "LIGAÇÃO de 1155556666 (toptron linha 2)",
                               "ignorado: \"123\" não parece um telefone",
                           }));
  ASSERT_TRUE(b.app.estado().ultima);
  EXPECT_EQ(b.app.estado().ultima->numero, "1155556666");
}

TEST(Despachante, NaoTelefoneNaoRegistraNadaNoApp) {
  CapturaLog log;
  Bancada b;
  b.em(0s, "12\"3", "", "generico");
  EXPECT_TRUE(b.enviados().empty());
  EXPECT_FALSE(b.app.estado().ultima);
  ASSERT_EQ(log.linhas().size(), 1u);
  EXPECT_EQ(log.linhas()[0], "ignorado: \"12\\\"3\" não parece um telefone");
}

TEST(Despachante, AvisoLevaCopiaDaConfigDoMomentoDaLigacao) {
  Bancada b;
  b.segurar = true;
  b.em(0s, "33334444");
  ASSERT_TRUE(b.esperarTentativas(1));
  // A change made while the alert is under way must not reach it.
  ASSERT_TRUE(b.app.trocarConfig([](Config& c) {
    c.url = "http://127.0.0.1:9/outro/{numero}";
    c.ddd = "21";
  }));
  b.soltar();
  b.em(1s, "33334444");
  ASSERT_TRUE(b.d.esperarSemPendencias(10s));
  EXPECT_EQ(b.urls, (std::vector<std::string>{"http://127.0.0.1:8080/alertas/ligacao/1133334444",
                                              "http://127.0.0.1:9/outro/2133334444"}));
}

struct CasoDesfecho {
  const char* nome;
  std::vector<Resultado<RespostaLimpa>> respostas;
  size_t tentativas;
  const char* ultimaLinha;
};

TEST(Despachante, TentativasEDesfechoNoLog) {
  const std::string url = "http://127.0.0.1:8080/alertas/ligacao/1133334444";
  const std::string e404 = "ERRO ao avisar ligação de 1133334444: HTTP 404 em " + url;
  const std::string e503 = "ERRO ao avisar ligação de 1133334444: HTTP 503 em " + url;
  const std::string ok = "ok 200 " + url + " — resposta do sistema: Fulano";
  const std::vector<CasoDesfecho> casos = {
      {"404 falha sem repetir", {RespostaLimpa{404, ""}}, 1, e404.c_str()},
      {"503 três vezes",
       {RespostaLimpa{503, ""}, RespostaLimpa{503, ""}, RespostaLimpa{503, ""}},
       3,
       e503.c_str()},
      {"rede e depois 200", {Erro("GET x: recusada"), RespostaLimpa{200, "Fulano"}}, 2, ok.c_str()},
      {"rede três vezes",
       {Erro("GET x: recusada"), Erro("GET x: recusada"), Erro("GET x: recusada")},
       3,
       "ERRO ao avisar ligação de 1133334444: GET x: recusada"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    CapturaLog log;
    Bancada b;
    size_t i = 0;
    b.responder = [&](const std::string&) { return c.respostas.at(i++); };
    b.em(0s, "1133334444");
    EXPECT_EQ(b.enviados().size(), c.tentativas);
    EXPECT_EQ(log.linhas().back(), c.ultimaLinha);
  }
}

TEST(Despachante, DesfechoDoAvisoChegaAoAppComOMotivo) {
  struct Caso {
    Resultado<RespostaLimpa> resposta;
    DestinoAviso esperado;
  } casos[] = {
      {RespostaLimpa{200, "ok"}, {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200}},
      {Erro(TipoErro::SemConexao, "GET x: nome não encontrado"),
       {EtapaAviso::Falhou, FalhaAviso::SemConexao, 0}},
      {Erro("GET x: tempo esgotado", Erro(TipoErro::TempoEsgotado, "tempo esgotado")),
       {EtapaAviso::Falhou, FalhaAviso::TempoEsgotado, 0}},
      {RespostaLimpa{503, ""}, {EtapaAviso::Falhou, FalhaAviso::StatusHttp, 503}},
      {RespostaLimpa{404, ""}, {EtapaAviso::Falhou, FalhaAviso::StatusHttp, 404}},
      {Erro(TipoErro::Certificado, "GET x: certificado"),
       {EtapaAviso::Falhou, FalhaAviso::Certificado, 0}},
      {Erro(TipoErro::EnderecoInvalido, "GET x: endereço inválido"),
       {EtapaAviso::Falhou, FalhaAviso::EnderecoInvalido, 0}},
      {Erro("algo"), {EtapaAviso::Falhou, FalhaAviso::Outra, 0}},
  };
  for (const Caso& c : casos) {
    CapturaLog log;
    Bancada b;
    b.responder = [&](const std::string&) { return c.resposta; };
    b.em(0s, "1133334444");
    ASSERT_TRUE(b.d.esperarSemPendencias(10s));
    ASSERT_TRUE(b.app.estado().ultima);
    EXPECT_EQ(b.app.estado().ultima->aviso, c.esperado) << static_cast<int>(c.esperado.falha);
    EXPECT_EQ(b.app.estado().avisoFalho.has_value(), c.esperado.etapa == EtapaAviso::Falhou);
  }
}

TEST(Notificar, StatusDeErroDoSistemaLevaOCodigo) {
  struct Http : ClienteHttp {
    Resultado<RespostaHttp> obter(const std::string&) override { return RespostaHttp{404, ""}; }
  } http;
  Status s = notificarCom("1133334444", configTeste(), http, [](std::chrono::milliseconds) {});
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.erro().eh(TipoErro::RespostaHttp));
  EXPECT_EQ(s.erro().codigo(), 404);
}

TEST(Despachante, ChamadasSimultaneasDeVariasThreadsDaoUmAviso) {
  Bancada b;
  std::vector<std::thread> ts;
  for (int i = 0; i < 8; ++i)
    ts.emplace_back([&] {
      for (int k = 0; k < 50; ++k) b.d.chamada(tocaviso::Chamada{"1133334444", "", "modem"});
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(b.enviados().size(), 1u);
}

TEST(Despachante, ChamadaNaoEsperaOAviso) {
  Bancada b;
  b.segurar = true;
  b.em(0s, "1133334444");  // returns while the attempt is held
  ASSERT_TRUE(b.esperarTentativas(1));
  b.soltar();
  EXPECT_EQ(b.enviados().size(), 1u);
}

#ifndef _WIN32
size_t threadsDoProcesso() {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.exists();
  return n;
}

// A program rests most of the day: until its first call the dispatcher keeps no thread, and that
// call is sent all the same. (Threads of earlier tests may end meanwhile, never start.)
TEST(Despachante, SemLigacaoNenhumTrabalhador) {
  const size_t antes = threadsDoProcesso();
  auto b = std::make_unique<Bancada>();
  EXPECT_LE(threadsDoProcesso(), antes);
  b->em(0s, "1133334444");
  EXPECT_EQ(b->enviados(), std::vector<std::string>{"1133334444"});
}

// An alert that comes while the worker runs a task (a write of the call list) waits for it, a
// moment, instead of starting a helper that would come and go at every such meeting.
TEST(Despachante, AvisoDuranteUmaTarefaNaoSobeOutroTrabalhador) {
  Bancada b;
  std::promise<void> comecou;
  std::promise<void> soltar;
  std::shared_future<void> solto = soltar.get_future().share();
  b.d.agendador()(std::chrono::steady_clock::now(), [&] {
    comecou.set_value();
    solto.wait();
  });
  ASSERT_EQ(comecou.get_future().wait_for(10s), std::future_status::ready);
  const size_t durante = threadsDoProcesso();
  b.em(0s, "1133334444");
  EXPECT_LE(threadsDoProcesso(), durante);
  soltar.set_value();
  EXPECT_EQ(b.enviados(), std::vector<std::string>{"1133334444"});
}
#endif

// With one worker the alerts go out in the order the calls came.
TEST(Despachante, UmTrabalhadorMandaNaOrdemDasLigacoes) {
  Bancada b({{1ms, 1ms}, 1});
  b.segurar = true;
  b.em(0s, "1111110000");
  ASSERT_TRUE(b.esperarTentativas(1));
  for (const char* n : {"1122220000", "1133330000", "1144440000"}) b.em(1s, n);
  b.soltar();
  EXPECT_EQ(b.enviados(),
            (std::vector<std::string>{"1111110000", "1122220000", "1133330000", "1144440000"}));
}

// An alert waiting for its retry holds no worker: the next call is sent at once, long before the
// retry is due.
TEST(Despachante, RepeticaoAgendadaNaoSeguraONovoAviso) {
  Bancada b({{1h, 1h}, 1});
  b.responder = [](const std::string& url) {
    return RespostaLimpa{url.ends_with("1111110000") ? 503 : 200, ""};
  };
  b.em(0s, "1111110000");
  ASSERT_TRUE(b.esperarTentativas(1));
  b.em(1s, "1122220000");
  ASSERT_TRUE(b.esperarTentativas(2));
  EXPECT_FALSE(b.d.esperarSemPendencias(0ms)) << "a repetição continua agendada";
}

// An attempt that hangs (until the client's deadline) does not hold back the next call: another
// worker takes it.
TEST(Despachante, TentativaPresaNaoAtrasaAProximaLigacao) {
  Bancada b;
  b.responder = [&b](const std::string& url) {
    if (url.ends_with("1111110000")) {
      std::unique_lock t(b.mu);
      b.cv.wait(t, [&] { return b.urls.size() >= 2; });
    }
    return RespostaLimpa{200, ""};
  };
  b.em(0s, "1111110000");
  ASSERT_TRUE(b.esperarTentativas(1));
  b.em(1s, "1122220000");
  EXPECT_EQ(b.enviados(), (std::vector<std::string>{"1111110000", "1122220000"}));
}

// The worker lends itself to other chores: a task runs once its time has come, after the alerts
// that are ready, and one asked for later does not run early. Asking starts the worker when there
// is none yet, and asking a dispatcher that is gone drops the task.
TEST(Despachante, TarefaAgendadaDepoisDosAvisosProntosENaSuaHora) {
  Despachante::Agendar agendar;
  std::vector<std::string> ordem;
  {
    Bancada b({{1ms, 1ms}, 1});
    agendar = b.d.agendador();
    std::promise<void> primeira;
    agendar(std::chrono::steady_clock::now(), [&] { primeira.set_value(); });
    ASSERT_EQ(primeira.get_future().wait_for(10s), std::future_status::ready)
        << "sem ligação nenhuma, a tarefa sobe o trabalhador";

    b.segurar = true;
    b.em(0s, "1111110000");
    ASSERT_TRUE(b.esperarTentativas(1));
    b.em(1s, "1122220000");
    bool tardiaRodou = false;
    agendar(std::chrono::steady_clock::now(), [&] {
      std::lock_guard t(b.mu);
      ordem.push_back("tarefa depois de " + std::to_string(b.urls.size()) + " avisos");
    });
    agendar(std::chrono::steady_clock::now() + 1h, [&] { tardiaRodou = true; });
    b.soltar();
    EXPECT_EQ(b.enviados(), (std::vector<std::string>{"1111110000", "1122220000"}));
    std::promise<void> depois;
    agendar(std::chrono::steady_clock::now(), [&] { depois.set_value(); });
    ASSERT_EQ(depois.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(tardiaRodou);
  }
  EXPECT_EQ(ordem, std::vector<std::string>{"tarefa depois de 2 avisos"});
  bool rodou = false;
  agendar(std::chrono::steady_clock::now(), [&] { rodou = true; });
  EXPECT_FALSE(rodou);
}

// Ending the dispatcher drops what is queued or waiting for a retry, does not wait for the attempt
// in flight, and that attempt's worker ends after it without sending anything more.
TEST(Despachante, FimComAvisosPendentes) {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> urls;
  bool soltar = false;
  std::promise<void> fimDoTrabalhador;
  std::shared_ptr<void> marca(nullptr, [&](void*) { fimDoTrabalhador.set_value(); });
  App app{configTeste(), [](const Config&) { return sucesso(); }};
  auto d = std::make_unique<Despachante>(
      app, [] { return Despachante::Instante{}; },
      [&, marca](const std::string& url) {
        std::unique_lock t(mu);
        urls.push_back(url);
        cv.notify_all();
        cv.wait(t, [&] { return soltar; });
        return Resultado<RespostaLimpa>(RespostaLimpa{503, ""});
      },
      AjustesDespachante{{1ms, 1ms}, 1});
  marca.reset();
  d->chamada(tocaviso::Chamada{"1111110000", "", "modem"});
  {
    std::unique_lock t(mu);
    ASSERT_TRUE(cv.wait_for(t, 10s, [&] { return !urls.empty(); }));
  }
  d->chamada(tocaviso::Chamada{"1122220000", "", "modem"});
  d->chamada(tocaviso::Chamada{"1133330000", "", "modem"});
  d.reset();  // returns with the attempt still held
  {
    std::lock_guard t(mu);
    soltar = true;
    cv.notify_all();
  }
  ASSERT_EQ(fimDoTrabalhador.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_EQ(urls, (std::vector<std::string>{"http://127.0.0.1:8080/alertas/ligacao/1111110000"}));
}

// A client that answers from a script and records the URLs asked for.
class ClienteRoteiro : public ClienteHttp {
 public:
  explicit ClienteRoteiro(std::deque<Resultado<RespostaHttp>> r) : roteiro(std::move(r)) {}
  Resultado<RespostaHttp> obter(const std::string& url) override {
    pedidos.push_back(url);
    if (roteiro.empty()) return Erro("roteiro acabou");
    auto r = roteiro.front();
    roteiro.pop_front();
    return r;
  }
  std::deque<Resultado<RespostaHttp>> roteiro;
  std::vector<std::string> pedidos;
};

Resultado<RespostaHttp> st(int s, std::string corpo = "") {
  return RespostaHttp{s, std::move(corpo)};
}
Resultado<RespostaHttp> rede() { return Erro("GET x: conexão: recusada"); }

struct CasoTentativas {
  const char* nome;
  std::deque<Resultado<RespostaHttp>> roteiro;
  size_t pedidos;
  std::vector<std::chrono::milliseconds> esperas;
  const char* erro;  // nullptr: success
};

TEST(Notificar, AgendaDeTentativasEStatusFinais) {
  const std::string url = "http://127.0.0.1:8080/alertas/ligacao/1133334444";
  const std::string e404 = "HTTP 404 em " + url, e503 = "HTTP 503 em " + url,
                    e301 = "HTTP 301 em " + url;
  const std::vector<CasoTentativas> casos = {
      {"200 de primeira", {st(200)}, 1, {}, nullptr},
      {"204 também é sucesso", {st(204)}, 1, {}, nullptr},
      {"404 falha sem repetir", {st(404)}, 1, {}, e404.c_str()},
      {"redirecionamento não seguido falha sem repetir", {st(301)}, 1, {}, e301.c_str()},
      {"503 e depois 200", {st(503), st(200)}, 2, {2s}, nullptr},
      {"503 três vezes", {st(503), st(503), st(503)}, 3, {2s, 5s}, e503.c_str()},
      {"erro de rede, erro de rede, 200", {rede(), rede(), st(200)}, 3, {2s, 5s}, nullptr},
      {"rede três vezes: o último erro",
       {rede(), rede(), rede()},
       3,
       {2s, 5s},
       "GET x: conexão: recusada"},
      {"500 e depois 404 para ali", {st(500), st(404), st(200)}, 2, {2s}, e404.c_str()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ClienteRoteiro cli(c.roteiro);
    std::vector<std::chrono::milliseconds> esperas;
    Status s = notificarCom("1133334444", configTeste(), cli,
                            [&](std::chrono::milliseconds d) { esperas.push_back(d); });
    EXPECT_EQ(cli.pedidos.size(), c.pedidos);
    for (const auto& p : cli.pedidos) EXPECT_EQ(p, url);
    EXPECT_EQ(esperas, c.esperas);
    if (c.erro) {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.erro().mensagem(), c.erro);
    } else {
      EXPECT_TRUE(s.ok());
    }
  }
}

TEST(Notificar, SucessoLogaStatusURLERespostaEmUmaLinha) {
  CapturaLog log;
  std::string corpo = "  <html>\n\t<body>\r\n    Cliente   Fulano\n  </body>\n";
  corpo += std::string(2000, 'x');  // the client hands over at most 300 bytes; cleaning keeps them
  corpo.resize(300);
  ClienteRoteiro cli({st(200, corpo)});
  Config c = configTeste();
  c.url = "";  // the default address, from the tenant
  ASSERT_TRUE(notificarCom("51999887766", c, cli, [](auto) {}));
  ASSERT_EQ(cli.pedidos.size(), 1u);
  EXPECT_EQ(cli.pedidos[0],
            "https://loja." + std::string(kDominioServico) + "/alertas/ligacao/51999887766");
  ASSERT_EQ(log.linhas().size(), 1u);
  const std::string esperado = "ok 200 " + cli.pedidos[0] +
                               " — resposta do sistema: <html> <body> Cliente Fulano </body> " +
                               std::string(300 - corpo.find("xx"), 'x');
  EXPECT_EQ(log.linhas()[0], esperado);
}

TEST(Notificar, JuntarEspacos) {
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"", ""},           {" \t\r\n ", ""},  {"ok", "ok"}, {"  a  b\n\nc\t", "a b c"},
      {"\vx\fy ", "x y"}, {"çã  é", "çã é"},
  };
  for (const auto& [de, para] : casos) EXPECT_EQ(juntarEspacos(de), para) << de;
}

// The native build's client against a real socket: redirect followed, the User-Agent sent, and only
// the start of a long body kept.
TEST(ClientePosix, SegueRedirecionamentoEGuardaSoOInicio) {
  int escuta = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(escuta, 0);
  sockaddr_in end{};
  end.sin_family = AF_INET;
  end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(escuta, reinterpret_cast<sockaddr*>(&end), sizeof end), 0);
  ASSERT_EQ(listen(escuta, 4), 0);
  socklen_t n = sizeof end;
  getsockname(escuta, reinterpret_cast<sockaddr*>(&end), &n);
  const int porta = ntohs(end.sin_port);
  std::vector<std::string> pedidos;
  std::thread servidor([&] {
    for (int i = 0; i < 2; ++i) {
      int c = accept(escuta, nullptr, nullptr);
      std::string pedido;
      char buf[1024];
      while (pedido.find("\r\n\r\n") == std::string::npos) {
        ssize_t r = recv(c, buf, sizeof buf, 0);
        if (r <= 0) break;
        pedido.append(buf, static_cast<size_t>(r));
      }
      pedidos.push_back(pedido);
      std::string resposta =
          i == 0 ? "HTTP/1.1 302 Found\r\nLocation: /fim\r\nContent-Length: 0\r\n\r\n"
                 : "HTTP/1.1 200 OK\r\n\r\n" + std::string(5000, 'a');
      send(c, resposta.data(), resposta.size(), MSG_NOSIGNAL);
      close(c);
    }
  });
  auto r = clientePrograma().obter("http://127.0.0.1:" + std::to_string(porta) +
                                   "/alertas/ligacao/1133334444");
  servidor.join();
  close(escuta);
  ASSERT_TRUE(r.ok()) << r.erro().mensagem();
  EXPECT_EQ(r.valor().status, 200);
  EXPECT_EQ(r.valor().inicio, std::string(kLimiteCorpoGuardado, 'a'));
  ASSERT_EQ(pedidos.size(), 2u);
  EXPECT_EQ(pedidos[0].rfind("GET /alertas/ligacao/1133334444 HTTP/1.0\r\n", 0), 0u) << pedidos[0];
  EXPECT_NE(pedidos[0].find("\r\nUser-Agent: tocaviso/1.3.0\r\n"), std::string::npos);
  EXPECT_EQ(pedidos[1].rfind("GET /fim ", 0), 0u) << pedidos[1];
}

TEST(ClientePosix, EnderecoInvalidoEConexaoRecusadaSaoErros) {
  EXPECT_FALSE(clientePrograma().obter("ftp://127.0.0.1/x").ok());
  EXPECT_FALSE(clientePrograma().obter("http:///x").ok());
  // Port 1 on loopback: nothing listens there on a test machine.
  auto r = clientePrograma().obter("http://127.0.0.1:1/x");
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.erro().mensagem().find("http://127.0.0.1:1/x"), std::string::npos);
}

}  // namespace
}  // namespace tocaviso
