// The dispatcher (repeats by monotonic time, log lines, the record of each call and of its outcome
// in the App and the call list, a resend, the configuration copy of each alert) and its workers
// (order, retries on a timer, a hung attempt, a call list that is slow to write, the end with
// alerts pending), with a fake clock and a scripted HTTP client.
#include <gtest/gtest.h>

#include "alerta/despachante.hpp"

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "apoio/apoio.hpp"
#include "apoio/tarefas.hpp"
#include "bina/parser.hpp"
#include "historico/historico.hpp"

namespace tocaviso {
namespace {

using namespace std::chrono_literals;
using teste::CapturaLog;

// The repeat window's clock, moved by the test.
class RelogioAjustavel final : public Relogio {
 public:
  Instante agora() override {
    std::lock_guard t(mu_);
    return agora_;
  }
  void dormir(std::chrono::milliseconds d) override { definir(agora() + d); }
  std::tm horaLocal() override { return std::tm{}; }
  bool esperarReinicio(SinalReinicio& sinal, std::chrono::milliseconds) override {
    return sinal.tomar();
  }
  void definir(Instante instante) {
    std::lock_guard t(mu_);
    agora_ = instante;
  }

 private:
  std::mutex mu_;
  Instante agora_ = Instante{} + 1000h;
};

// A dispatcher whose repeat clock the test moves and whose attempts are only recorded; the App it
// records the calls in keeps a call list that never touches the disk. `segurar` keeps every
// attempt waiting until the test lets go.
struct Bancada {
  explicit Bancada(AjustesDespachante ajustes = {{1ms, 1ms}, 8}) : ajustes(ajustes) {
    app.definirLista(&lista);
  }

  App app{teste::configTeste(), [](const Config&) { return sucesso(); }};
  historico::Historico lista{"/nao/existe/ligacoes.json", relogioReal(),
                             [](const std::string&, std::string_view) { return sucesso(); }};
  RelogioAjustavel relogio;
  const Relogio::Instante t0 = relogio.agora();
  AjustesDespachante ajustes;
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> urls;
  bool segurar = false;
  std::function<ResultadoBusca(const std::string&)> responder = [](const std::string&) {
    return RespostaLimpa{200, "ok"};
  };
  Despachante d{app, relogio,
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
    relogio.definir(t0 + t);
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
  std::vector<ResultadoBusca> respostas;
  size_t tentativas;
  const char* ultimaLinha;
};

TEST(Despachante, TentativasEDesfechoNoLog) {
  const std::string url = "http://127.0.0.1:8080/alertas/ligacao/1133334444";
  const std::string e404 = "ERRO ao avisar ligação de 1133334444: HTTP 404 em " + url;
  const std::string e503 = "ERRO ao avisar ligação de 1133334444: HTTP 503 em " + url;
  const std::string ok = "ok 200 " + url + " — resposta do sistema: Fulano";
  const FalhaHttp recusada{FalhaAviso::SemConexao, "GET x: recusada"};
  const std::vector<CasoDesfecho> casos = {
      {"404 falha sem repetir", {RespostaLimpa{404, ""}}, 1, e404.c_str()},
      {"503 três vezes",
       {RespostaLimpa{503, ""}, RespostaLimpa{503, ""}, RespostaLimpa{503, ""}},
       3,
       e503.c_str()},
      {"rede e depois 200", {recusada, RespostaLimpa{200, "Fulano"}}, 2, ok.c_str()},
      {"rede três vezes",
       {recusada, recusada, recusada},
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

// What the client says of a failure is what the user is told, in the last call and in the call
// list alike: the outcome reaches the record by one path, under the call's one id.
TEST(Despachante, DesfechoDoAvisoChegaAoAppEALista) {
  struct Caso {
    ResultadoBusca resposta;
    DestinoAviso esperado;
  } casos[] = {
      {RespostaLimpa{200, "ok"}, {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200}},
      {FalhaHttp{FalhaAviso::SemConexao, "GET x: nome não encontrado"},
       {EtapaAviso::Falhou, FalhaAviso::SemConexao, 0}},
      {FalhaHttp{FalhaAviso::TempoEsgotado, "GET x: tempo esgotado"},
       {EtapaAviso::Falhou, FalhaAviso::TempoEsgotado, 0}},
      {RespostaLimpa{503, ""}, {EtapaAviso::Falhou, FalhaAviso::StatusHttp, 503}},
      {RespostaLimpa{404, ""}, {EtapaAviso::Falhou, FalhaAviso::StatusHttp, 404}},
      {FalhaHttp{FalhaAviso::Certificado, "GET x: certificado"},
       {EtapaAviso::Falhou, FalhaAviso::Certificado, 0}},
      {FalhaHttp{FalhaAviso::EnderecoInvalido, "GET x: endereço inválido"},
       {EtapaAviso::Falhou, FalhaAviso::EnderecoInvalido, 0}},
      {FalhaHttp{FalhaAviso::Outra, "algo"}, {EtapaAviso::Falhou, FalhaAviso::Outra, 0}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.esperado.falha));
    CapturaLog log;
    Bancada b;
    b.responder = [&](const std::string&) { return c.resposta; };
    b.em(0s, "1133334444");
    ASSERT_TRUE(b.d.esperarSemPendencias(10s));
    const std::optional<Ligacao> ultima = b.app.estado().ultima;
    ASSERT_TRUE(ultima);
    EXPECT_EQ(ultima->aviso, c.esperado);
    EXPECT_EQ(b.app.estado().avisoFalho.has_value(), c.esperado.etapa == EtapaAviso::Falhou);
    const std::vector<Ligacao> l = b.lista.ligacoes();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].id, ultima->id);
    EXPECT_EQ(l[0].aviso, c.esperado);
  }
}

// Every call goes into the list with the port and model in use, the calls without a usable number
// too (nothing sent for them), repeats never.
TEST(Despachante, CadaLigacaoNaListaComPortaModeloEODesfecho) {
  Bancada b;
  b.app.definirSituacao({Fase::Conectada, "COM4", Modelo::Toptron, MotivoSemBina::Nenhum});
  b.responder = [](const std::string& url) {
    // A client error is not retried: it stays one.
    return RespostaLimpa{url.ends_with("1133334444") ? 404 : 200, ""};
  };
  b.em(0s, "33334444");
  b.em(1s, "1155556666");
  b.em(2s, "1155556666");  // a repeat inside the window is no new entry
  b.em(3s, "123");         // right after a call: that call's ring reported again
  b.em(30s, "123");        // no phone number: listed, nothing sent
  ASSERT_TRUE(b.d.esperarSemPendencias(10s));
  const std::vector<Ligacao> l = b.lista.ligacoes();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].numero, "");
  EXPECT_EQ(l[0].recebido, "123");
  EXPECT_EQ(l[0].aviso.etapa, EtapaAviso::NaoEnviado);
  EXPECT_EQ(l[1].numero, "1155556666");
  EXPECT_EQ(l[1].aviso, (DestinoAviso{EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200}));
  EXPECT_EQ(l[2].numero, "1133334444");
  EXPECT_EQ(l[2].aviso, (DestinoAviso{EtapaAviso::Falhou, FalhaAviso::StatusHttp, 404}));
  for (const Ligacao& x : l) {
    EXPECT_EQ(x.porta, "COM4");
    EXPECT_EQ(x.modelo, Modelo::Toptron);
  }
  // The App's ids: 1, 2, and the call without a number 3.
  EXPECT_EQ((std::vector<uint64_t>{l[0].id, l[1].id, l[2].id}), (std::vector<uint64_t>{3, 2, 1}));
  // The status scene's last call stays the last alerted one.
  ASSERT_TRUE(b.app.estado().ultima);
  EXPECT_EQ(b.app.estado().ultima->numero, "1155556666");
}

// A call the device gave without a number is a call: listed, the last call, logged, no alert.
// Only the same frame again is a repeat; the rule for stray text right after a call is not for it.
TEST(Despachante, LigacaoSemNumeroListadaSemAvisoRepeticaoSoDoMesmoQuadro) {
  CapturaLog log;
  Bancada b;
  auto semNumero = [&b](std::chrono::milliseconds t, MotivoSemNumero m, std::string linha,
                        std::string hora, std::string origem = "fsk") {
    b.relogio.definir(b.t0 + t);
    b.d.chamada(tocaviso::Chamada{"", std::move(linha), std::move(origem), m, std::move(hora)});
  };
  b.em(0s, "1133334444");
  semNumero(2s, MotivoSemNumero::Privado, "", "03151412");    // right after a call: its own ring
  semNumero(3s, MotivoSemNumero::Privado, "", "03151412");    // the same frame: a repeat
  semNumero(10s, MotivoSemNumero::Privado, "", "03151413");   // another time: another call
  semNumero(11s, MotivoSemNumero::Privado, "2", "03151413");  // another line: another call
  semNumero(12s, MotivoSemNumero::Indisponivel, "2", "03151413", "modem");
  EXPECT_EQ(b.enviados(), (std::vector<std::string>{"1133334444"}));
  const std::vector<Ligacao> l = b.lista.ligacoes();
  ASSERT_EQ(l.size(), 5u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l[i].numero, "");
    EXPECT_EQ(l[i].aviso.etapa, EtapaAviso::NaoEnviado);
  }
  EXPECT_EQ(l[0].semNumero, MotivoSemNumero::Indisponivel);
  EXPECT_EQ(l[1].semNumero, MotivoSemNumero::Privado);
  ASSERT_TRUE(b.app.estado().ultima);
  EXPECT_EQ(b.app.estado().ultima->id, l[0].id);
  EXPECT_EQ(b.app.estado().ultima->semNumero, MotivoSemNumero::Indisponivel);
  std::vector<std::string> linhas;
  for (const std::string& x : log.linhas())
    if (x.rfind("LIGAÇÃO", 0) == 0) linhas.push_back(x);
  const std::string semAviso = " — sem aviso: a bina não mandou o número";
  EXPECT_EQ(linhas, (std::vector<std::string>{
                        "LIGAÇÃO de 1133334444 (modem)",
                        "LIGAÇÃO de número privado (fsk)" + semAviso,
                        "LIGAÇÃO de número privado (fsk)" + semAviso,
                        "LIGAÇÃO de número privado (fsk linha 2)" + semAviso,
                        "LIGAÇÃO de número não identificado (modem linha 2)" + semAviso,
                    }));
}

// A resend goes the way the first send went, whichever call it is: the newest (also the status
// scene's last call), an older one of this run, or one the list read from its file. Only a failed
// call with a number is sent again, past the repeat window.
TEST(Despachante, ReenviarUmaFalhaSegueOMesmoCaminhoDoPrimeiroEnvio) {
  teste::PastaTemporaria pasta;
  teste::gravar(pasta.em("ligacoes.json"), R"({"ligacoes": [{"hora": "2099-01-01 10:00:00",
      "numero": "1122223333", "porta": "COM7", "modelo": "toptron", "aviso": "falhou",
      "falha": "http", "http": 500}]})");
  Bancada b;
  historico::Historico lista(pasta.em("ligacoes.json"), relogioReal(),
                             [](const std::string&, std::string_view) { return sucesso(); });
  b.app.definirLista(&lista);
  std::atomic<bool> fora{true};
  b.responder = [&](const std::string&) { return RespostaLimpa{fora ? 500 : 200, ""}; };
  b.em(0s, "1133334444");
  b.em(1s, "1155556666");
  ASSERT_TRUE(b.d.esperarSemPendencias(10s));
  std::vector<Ligacao> l = lista.ligacoes();
  ASSERT_EQ(l.size(), 3u);
  const uint64_t nova = l[0].id, antiga = l[1].id, lida = l[2].id;
  EXPECT_GE(lida, kPrimeiroIdLido);
  for (const Ligacao& x : l) ASSERT_EQ(x.aviso.etapa, EtapaAviso::Falhou) << x.numero;

  fora = false;  // the system is back
  for (uint64_t id : {antiga, lida, nova}) ASSERT_TRUE(b.d.reenviar(id)) << id;
  ASSERT_TRUE(b.d.esperarSemPendencias(10s));
  l = lista.ligacoes();
  ASSERT_EQ(l.size(), 3u);  // the same entries, no new calls
  for (const Ligacao& x : l)
    EXPECT_EQ(x.aviso, (DestinoAviso{EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200})) << x.numero;
  // The newest was the App's last call: the status scene says so too, and no failure stands.
  EXPECT_EQ(b.app.estado().ultima->aviso.etapa, EtapaAviso::Entregue);
  EXPECT_FALSE(b.app.estado().avisoFalho);
  {
    std::lock_guard t(b.mu);
    ASSERT_EQ(b.urls.size(), 2u * 3 + 3);
    std::vector<std::string> reenvios(b.urls.begin() + 6, b.urls.end());
    std::sort(reenvios.begin(), reenvios.end());
    EXPECT_EQ(reenvios,
              (std::vector<std::string>{"http://127.0.0.1:8080/alertas/ligacao/1122223333",
                                        "http://127.0.0.1:8080/alertas/ligacao/1133334444",
                                        "http://127.0.0.1:8080/alertas/ligacao/1155556666"}));
  }

  // Delivered, unknown, or without a number: nothing to resend.
  EXPECT_FALSE(b.d.reenviar(antiga));
  EXPECT_FALSE(b.d.reenviar(9999));
  b.em(30s, "12");
  ASSERT_TRUE(b.d.esperarSemPendencias(10s));
  EXPECT_FALSE(b.d.reenviar(lista.ligacoes().at(0).id));
  ASSERT_TRUE(b.d.esperarSemPendencias(10s));
  std::lock_guard t(b.mu);
  EXPECT_EQ(b.urls.size(), 9u);
  b.app.definirLista(&b.lista);
}

// The call list's writes never run on the alerts' way: with a write that hangs (a disk under
// load), the calls that come meanwhile are sent all the same.
TEST(Despachante, AvisoNaoEsperaAGravacaoDaLista) {
  Bancada b;
  std::promise<void> soltar;
  std::shared_future<void> solto = soltar.get_future().share();
  std::atomic<int> gravacoes{0};
  teste::Tarefas tarefas;
  {
    historico::Historico lista("/nao/existe/ligacoes.json", relogioReal(),
                               [&](const std::string&, std::string_view) {
                                 ++gravacoes;
                                 solto.wait();
                                 return sucesso();
                               });
    lista.iniciarGravacao(tarefas.agendar());
    b.app.definirLista(&lista);
    b.em(0s, "1111110000");
    for (int i = 0; i < 500 && gravacoes == 0; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(gravacoes.load(), 1) << "a gravação devia estar presa";
    b.em(1s, "1122220000");
    b.em(2s, "1133330000");
    EXPECT_TRUE(b.esperarTentativas(3));
    soltar.set_value();
    EXPECT_TRUE(b.d.esperarSemPendencias(10s));
    b.app.definirLista(&b.lista);
  }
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

// Ending the dispatcher drops what is queued or waiting for a retry, does not wait for the attempt
// in flight, and that attempt's worker ends after it without sending anything more.
TEST(Despachante, FimComAvisosPendentes) {
  std::mutex mu;
  std::condition_variable cv;
  std::vector<std::string> urls;
  bool soltar = false;
  std::promise<void> fimDoTrabalhador;
  std::shared_ptr<void> marca(nullptr, [&](void*) { fimDoTrabalhador.set_value(); });
  App app{teste::configTeste(), [](const Config&) { return sucesso(); }};
  RelogioAjustavel relogio;
  auto d = std::make_unique<Despachante>(
      app, relogio,
      [&, marca](const std::string& url) {
        std::unique_lock t(mu);
        urls.push_back(url);
        cv.notify_all();
        cv.wait(t, [&] { return soltar; });
        return ResultadoBusca(RespostaLimpa{503, ""});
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

}  // namespace
}  // namespace tocaviso
