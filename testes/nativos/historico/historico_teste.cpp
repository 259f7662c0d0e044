// The call history: its bounds, its order, outcome updates, the coalesced writes on a fake clock,
// restarts through the real file, damaged files, and a file that decodes whenever the writer dies.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "apoio/apoio.hpp"
#include "base/data.hpp"
#include "historico/arquivo.hpp"
#include "historico/historico.hpp"

namespace tocaviso::historico {
namespace {

using namespace std::chrono_literals;

std::tm inicio() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 30;
  t.tm_hour = 8;
  return t;
}

// Both clocks move together; the local time is normalised the way the system gives it.
class RelogioFalso final : public Relogio {
 public:
  Instante agora() override { return agora_; }
  std::tm horaLocal() override { return hora_; }
  void dormir(std::chrono::milliseconds d) override { avancar(d); }
  bool esperarReinicio(SinalReinicio& sinal, std::chrono::milliseconds) override {
    return sinal.tomar();
  }
  void avancar(std::chrono::milliseconds d) {
    agora_ += d;
    hora_.tm_sec += static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(d).count());
    normalizar();
  }
  void avancarDias(int dias) {
    hora_.tm_mday += dias;
    normalizar();
  }

 private:
  void normalizar() {
    // timegm takes the fields as they are, with no time zone's rules.
    const time_t t = timegm(&hora_);
    gmtime_r(&t, &hora_);
  }
  Instante agora_{};
  std::tm hora_ = inicio();
};

// Every write, in order; the next ones can be made to fail.
struct GravacoesDoHistorico {
  std::vector<std::pair<std::string, std::string>> feitas;
  int falhas = 0;
  Gravar funcao() {
    return [this](const std::string& caminho, std::string_view dados) -> Status {
      if (falhas > 0) {
        --falhas;
        return Erro("disco cheio");
      }
      feitas.emplace_back(caminho, std::string(dados));
      return sucesso();
    };
  }
  std::vector<Ligacao> ultima() const {
    auto r = decodificar(feitas.back().second);
    return r ? r.valor() : std::vector<Ligacao>{};
  }
};

// A call as the App records it, at the clock's local time.
Ligacao chamada(Relogio& r, const std::string& numero) {
  static std::atomic<uint64_t> proximo{1};  // the App's ids
  Ligacao l;
  l.id = proximo++;
  l.numero = numero;
  l.recebido = numero;
  l.hora = r.horaLocal();
  l.porta = "COM3";
  l.modelo = Modelo::Toptron;
  l.aviso.etapa = EtapaAviso::Enviando;
  return l;
}

// Records the call as the App does; its id, for the outcomes.
uint64_t registrar(Historico& h, Ligacao l) {
  const uint64_t id = l.id;
  h.registrar(std::move(l));
  return id;
}

const DestinoAviso kEntregue{EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200};

std::vector<std::string> numeros(const std::vector<Ligacao>& ls) {
  std::vector<std::string> r;
  for (const Ligacao& l : ls) r.push_back(l.numero);
  return r;
}

class HistoricoTeste : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  teste::CapturaLog log;
  RelogioFalso relogio;
  GravacoesDoHistorico gravacoes;
  std::string caminho = pasta.em("ligacoes.json");
};

TEST_F(HistoricoTeste, NoMaximo200MaisNovasPrimeiroENenhumaComMaisDe30Dias) {
  Historico h(caminho, relogio, gravacoes.funcao());
  EXPECT_TRUE(h.ligacoes().empty());
  for (int i = 0; i < 205; ++i) {
    registrar(h, chamada(relogio, std::to_string(5133330000 + i)));
    relogio.avancar(60s);
  }
  std::vector<Ligacao> ls = h.ligacoes();
  ASSERT_EQ(ls.size(), kMaximoLigacoes);
  EXPECT_EQ(ls.front().numero, "5133330204");
  EXPECT_EQ(ls.back().numero, "5133330005");
  EXPECT_TRUE(std::is_sorted(ls.begin(), ls.end(), [](const Ligacao& a, const Ligacao& b) {
    return segundosLocais(a.hora) > segundosLocais(b.hora);
  }));

  // Past 30 days a call leaves the list at once, and the file at the next write.
  relogio.avancarDias(29);
  registrar(h, chamada(relogio, "5199990000"));
  relogio.avancarDias(1);
  ls = h.ligacoes();
  ASSERT_EQ(ls.size(), 1u) << "only the call of a day ago is within 30 days";
  EXPECT_EQ(ls[0].numero, "5199990000");
  EXPECT_EQ(h.gravarSeDevido(), std::nullopt);
  EXPECT_EQ(numeros(gravacoes.ultima()), std::vector<std::string>{"5199990000"});

  // With no call at all, the periodic look takes the last one out of the file too.
  relogio.avancarDias(30);
  relogio.avancar(2s);
  EXPECT_TRUE(h.ligacoes().empty());
  (void)h.gravarSeDevido();
  relogio.avancar(kAtrasoGravacao);
  (void)h.gravarSeDevido();
  EXPECT_TRUE(gravacoes.ultima().empty());
}

TEST_F(HistoricoTeste, ODesfechoChegaDepoisEAtualizaAEntrada) {
  Historico h(caminho, relogio, gravacoes.funcao());
  const uint64_t a = registrar(h, chamada(relogio, "5133334444"));
  const uint64_t b = registrar(h, chamada(relogio, "5133335555"));
  EXPECT_EQ(h.ligacoes()[1].aviso.etapa, EtapaAviso::Enviando);

  const DestinoAviso erro500{EtapaAviso::Falhou, FalhaAviso::StatusHttp, 500};
  h.atualizar(a, kEntregue);
  h.atualizar(b, erro500);
  h.atualizar(999, kEntregue);  // not in the list: nothing happens
  std::vector<Ligacao> ls = h.ligacoes();
  ASSERT_EQ(ls.size(), 2u);
  EXPECT_EQ(ls[1].aviso, kEntregue);
  EXPECT_EQ(ls[0].aviso, erro500);

  // A resend shows "being sent" again, then its own outcome.
  h.atualizar(b, DestinoAviso{EtapaAviso::Enviando});
  EXPECT_EQ(h.ligacoes()[0].aviso.etapa, EtapaAviso::Enviando);
  h.gravarPendente();
  ASSERT_EQ(gravacoes.feitas.size(), 1u);
  EXPECT_EQ(gravacoes.ultima()[0].aviso.etapa, EtapaAviso::Enviando);
  EXPECT_EQ(gravacoes.ultima()[1].aviso, kEntregue);
}

TEST_F(HistoricoTeste, LigacaoSemNumeroEntraComAMarcaESemAviso) {
  Historico h(caminho, relogio, gravacoes.funcao());
  Ligacao l;
  l.recebido = "P";
  l.hora = relogio.horaLocal();
  l.porta = "COM4";
  l.modelo = Modelo::IcBox;
  l.id = 7;
  const uint64_t id = registrar(h, l);
  h.atualizar(id, kEntregue);  // no alert exists to have an outcome
  // A withheld caller keeps why it came without a number across a restart.
  Ligacao privada = l;
  privada.recebido.clear();
  privada.semNumero = MotivoSemNumero::Privado;
  privada.id = 8;
  (void)registrar(h, privada);
  h.gravarPendente();
  std::vector<Ligacao> lida = gravacoes.ultima();
  ASSERT_EQ(lida.size(), 2u);
  EXPECT_EQ(lida[1].numero, "");
  EXPECT_EQ(lida[1].recebido, "P");
  EXPECT_EQ(lida[1].semNumero, MotivoSemNumero::Nenhum);
  EXPECT_EQ(lida[1].porta, "COM4");
  EXPECT_EQ(lida[1].modelo, Modelo::IcBox);
  EXPECT_EQ(lida[1].aviso.etapa, EtapaAviso::NaoEnviado);
  EXPECT_EQ(lida[0].semNumero, MotivoSemNumero::Privado);
  EXPECT_EQ(lida[0].aviso.etapa, EtapaAviso::NaoEnviado);
}

// A burst of calls and outcomes: the first change is written a moment later (not while its call's
// request goes out), the rest together one interval after that; at the end whatever is pending is
// written without waiting.
TEST_F(HistoricoTeste, GravacaoAgrupadaNumaRajadaENoFim) {
  {
    Historico h(caminho, relogio, gravacoes.funcao());
    EXPECT_EQ(h.gravarSeDevido(), std::nullopt);  // nothing to write
    EXPECT_TRUE(gravacoes.feitas.empty());

    const uint64_t id = registrar(h, chamada(relogio, "5133330001"));
    EXPECT_EQ(h.gravarSeDevido(), relogio.agora() + kAtrasoGravacao);
    EXPECT_TRUE(gravacoes.feitas.empty());
    relogio.avancar(kAtrasoGravacao);
    EXPECT_EQ(h.gravarSeDevido(), std::nullopt);
    ASSERT_EQ(gravacoes.feitas.size(), 1u);
    EXPECT_EQ(gravacoes.feitas[0].first, caminho);
    const Relogio::Instante primeira = relogio.agora();

    for (int i = 2; i <= 6; ++i) {
      relogio.avancar(150ms);
      registrar(h, chamada(relogio, "513333000" + std::to_string(i)));
      h.atualizar(id, DestinoAviso{EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200 + i});
      EXPECT_EQ(h.gravarSeDevido(), primeira + kIntervaloGravacao);
    }
    EXPECT_EQ(gravacoes.feitas.size(), 1u);
    relogio.avancar(250ms);
    EXPECT_EQ(h.gravarSeDevido(), std::nullopt);
    ASSERT_EQ(gravacoes.feitas.size(), 2u);
    EXPECT_EQ(gravacoes.ultima().size(), 6u);
    EXPECT_EQ(gravacoes.ultima().back().aviso.statusHttp, 206);

    relogio.avancar(100ms);
    registrar(h, chamada(relogio, "5133330007"));
  }
  ASSERT_EQ(gravacoes.feitas.size(), 3u) << "the last call is written at the end";
  EXPECT_EQ(gravacoes.ultima().front().numero, "5133330007");
}

TEST_F(HistoricoTeste, FalhaAoGravarVaiAoLogUmaVezEOTodoEGravadoDepois) {
  Historico h(caminho, relogio, gravacoes.funcao());
  gravacoes.falhas = 2;
  registrar(h, chamada(relogio, "5133330001"));
  relogio.avancar(kAtrasoGravacao);
  auto deNovo = h.gravarSeDevido();
  ASSERT_TRUE(deNovo.has_value());
  relogio.avancar(1s);
  registrar(h, chamada(relogio, "5133330002"));
  EXPECT_EQ(h.gravarSeDevido(), deNovo) << "after a failure the next try waits longer";
  relogio.avancar(60s);
  EXPECT_TRUE(h.gravarSeDevido().has_value());  // the second failure
  relogio.avancar(60s);
  EXPECT_EQ(h.gravarSeDevido(), std::nullopt);
  ASSERT_EQ(gravacoes.feitas.size(), 1u);
  EXPECT_EQ(gravacoes.ultima().size(), 2u);
  const std::vector<std::string> linhas = log.linhas();
  EXPECT_EQ(std::count(linhas.begin(), linhas.end(),
                       "aviso: não foi possível gravar " + caminho + ": disco cheio"),
            1);
}

// Through the real file: what one run recorded, the next one shows. An alert that was in flight
// when the program ended is lost, and is shown as such.
TEST_F(HistoricoTeste, AListaVoltaIgualDepoisDeReiniciar) {
  {
    Historico h(caminho, relogio);
    h.atualizar(registrar(h, chamada(relogio, "5133330001")), kEntregue);
    relogio.avancar(90s);
    h.atualizar(registrar(h, chamada(relogio, "5133330002")),
                DestinoAviso{EtapaAviso::Falhou, FalhaAviso::TempoEsgotado, 0});
    registrar(h, chamada(relogio, "5133330003"));
  }
  Historico h(caminho, relogio);
  std::vector<Ligacao> ls = h.ligacoes();
  EXPECT_EQ(numeros(ls), (std::vector<std::string>{"5133330003", "5133330002", "5133330001"}));
  ASSERT_EQ(ls.size(), 3u);
  EXPECT_EQ(ls[0].aviso, (DestinoAviso{EtapaAviso::Falhou, FalhaAviso::Interrompido, 0}));
  EXPECT_EQ(ls[1].aviso, (DestinoAviso{EtapaAviso::Falhou, FalhaAviso::TempoEsgotado, 0}));
  EXPECT_EQ(ls[2].aviso, kEntregue);
  EXPECT_EQ(segundosLocais(ls[2].hora), segundosLocais(inicio()));
  EXPECT_EQ(segundosLocais(ls[1].hora), segundosLocais(inicio()) + 90);
  EXPECT_EQ(ls[2].porta, "COM3");
  EXPECT_EQ(ls[2].modelo, Modelo::Toptron);
  EXPECT_TRUE(log.linhas().empty());
  // The calls read have ids of the list's own, apart from the App's: an outcome for one of them
  // (a resend) finds it, and this run's calls keep theirs.
  for (const Ligacao& l : ls) EXPECT_GE(l.id, kPrimeiroIdLido);
  ASSERT_TRUE(h.ligacao(ls[1].id));
  EXPECT_EQ(h.ligacao(ls[1].id)->numero, "5133330002");
  h.atualizar(ls[1].id, kEntregue);
  EXPECT_EQ(h.ligacoes()[1].aviso, kEntregue);
  Ligacao nova = chamada(relogio, "5133330004");
  const uint64_t id = registrar(h, nova);
  EXPECT_EQ(h.ligacoes()[0].id, id);
  EXPECT_FALSE(h.ligacao(12345));
}

TEST_F(HistoricoTeste, ArquivoDanificadoFicaAParteEAListaComecaVazia) {
  // One good entry, then each way of spoiling it.
  auto com = [](const std::string& campos) {
    return "{\"ligacoes\": [{\"hora\": \"2026-12-30 08:00:00\", \"numero\": \"5133330001\", "
           "\"porta\": \"COM3\", \"modelo\": \"toptron\", \"aviso\": \"entregue\"}, " +
           campos + "]}";
  };
  const std::string casos[] = {
      "{\"ligacoes\": [{\"hora\": \"2026-12-30 08:00:00\", \"numero\": \"5133",  // cut
      "não é JSON",
      "[]",
      "{\"ligacoes\": {}}",
      com("{\"hora\": \"2026-12-30 08:00:00\", \"numero\": \"5133334444\", \"porta\": "
          "\"COM3\", \"modelo\": \"toptron\", \"aviso\": \"talvez\"}"),
      com("{\"hora\": \"ontem\", \"numero\": \"5133334444\", \"porta\": \"COM3\", "
          "\"modelo\": \"toptron\", \"aviso\": \"entregue\"}"),
      com("{\"hora\": \"2026-12-30 08:00:00\", \"numero\": \"5133334444\", \"porta\": "
          "\"COM3\", \"modelo\": \"toptron\", \"aviso\": \"falhou\"}"),
      com("{\"hora\": \"2026-12-30 08:00:00\", \"numero\": \"5133334444\", \"porta\": "
          "\"COM3\", \"modelo\": \"fax\", \"aviso\": \"entregue\"}"),
      com("{\"hora\": \"2026-12-30 08:00:00\", \"numero\": 5133334444, \"porta\": "
          "\"COM3\", \"modelo\": \"toptron\", \"aviso\": \"entregue\"}"),
      com("\"5133334444\""),
  };
  ASSERT_TRUE(
      decodificar(com("{\"hora\": \"2026-12-30 08:00:00\", \"numero\": \"\", "
                      "\"porta\": \"COM3\", \"modelo\": \"auto\"}")))
      << "the spoiling is in each case's second entry only";
  for (const std::string& conteudo : casos) {
    teste::gravar(caminho, conteudo);
    std::filesystem::remove(caminho + ".invalido");
    const size_t linhasAntes = log.linhas().size();
    {
      Historico h(caminho, relogio);
      EXPECT_TRUE(h.ligacoes().empty()) << conteudo;
      EXPECT_EQ(teste::ler(caminho + ".invalido"), conteudo);
      ASSERT_EQ(log.linhas().size(), linhasAntes + 1) << conteudo;
      const std::string linha = log.linhas().back();
      EXPECT_EQ(linha.rfind("aviso: " + caminho + " não pôde ser lido (", 0), 0u) << linha;
      EXPECT_NE(linha.find("o original foi guardado em " + caminho + ".invalido"),
                std::string::npos)
          << linha;
    }
    // Replaced by the empty list once, so the next start does not set it aside again.
    auto lido = decodificar(teste::ler(caminho));
    ASSERT_TRUE(lido) << conteudo;
    EXPECT_TRUE(lido.valor().empty());
  }
}

TEST_F(HistoricoTeste, ArquivoQueNaoSePodeGuardarNaoESubstituido) {
  teste::gravar(caminho, "estragado");
  gravacoes.falhas = 1;  // the copy aside fails
  {
    Historico h(caminho, relogio, gravacoes.funcao());
    EXPECT_FALSE(h.gravavel());
    registrar(h, chamada(relogio, "5133334444"));
    EXPECT_EQ(h.ligacoes().size(), 1u);  // still listed for this run
    EXPECT_EQ(h.gravarSeDevido(), std::nullopt);
  }
  EXPECT_TRUE(gravacoes.feitas.empty());
  EXPECT_EQ(teste::ler(caminho), "estragado");
  EXPECT_NE(log.linhas().back().find("as ligações desta execução não serão gravadas"),
            std::string::npos);

  // A path that cannot be read (a folder in its place) is not replaced either.
  const std::string pastaNoLugar = pasta.em("pasta");
  std::filesystem::create_directory(pastaNoLugar);
  Historico h(pastaNoLugar, relogio, gravacoes.funcao());
  EXPECT_FALSE(h.gravavel());
}

// What the history asked to be run, and when; the test runs them as their time comes.
struct AgendaFalsa {
  std::vector<std::pair<Relogio::Instante, std::function<void()>>> pedidos;
  Agendar funcao() {
    return [this](Relogio::Instante quando, std::function<void()> tarefa) {
      pedidos.emplace_back(quando, std::move(tarefa));
    };
  }
  // Runs, in order, what is due by `agora` and was asked for before this call.
  void rodarAte(Relogio::Instante agora) {
    std::vector<std::pair<Relogio::Instante, std::function<void()>>> devidos;
    std::erase_if(pedidos, [&](auto& p) {
      if (p.first > agora) return false;
      devidos.push_back(std::move(p));
      return true;
    });
    for (auto& [quando, tarefa] : devidos) tarefa();
  }
};

// The writes come through the scheduler the program lends: one request per pending change, no
// earlier than the change's delay, and nothing asked for while nothing is pending (a thread kept
// waiting costs memory). The age rule's look, run from outside, takes entries past the age limit
// out of the file even when no call comes.
TEST_F(HistoricoTeste, GravacaoPeloAgendadorEmprestado) {
  AgendaFalsa agenda;
  Historico h(caminho, relogio, gravacoes.funcao());
  h.iniciarGravacao(agenda.funcao());
  EXPECT_TRUE(agenda.pedidos.empty()) << "a lista vazia não precisa de revisão";

  const Relogio::Instante t0 = relogio.agora();
  const uint64_t id = registrar(h, chamada(relogio, "5133334444"));
  h.atualizar(id, kEntregue);
  ASSERT_EQ(agenda.pedidos.size(), 1u) << "um pedido só por gravação pendente";
  EXPECT_EQ(agenda.pedidos[0].first, t0 + kAtrasoGravacao);
  relogio.avancar(kAtrasoGravacao);
  agenda.rodarAte(relogio.agora());
  ASSERT_EQ(gravacoes.feitas.size(), 1u);
  EXPECT_EQ(gravacoes.ultima().front().aviso.etapa, EtapaAviso::Entregue);
  EXPECT_TRUE(agenda.pedidos.empty()) << "nada pendente, nada pedido";

  // A second call within the interval: its write waits for the interval since the first.
  relogio.avancar(100ms);
  registrar(h, chamada(relogio, "5133335555"));
  ASSERT_EQ(agenda.pedidos.size(), 1u);
  EXPECT_EQ(agenda.pedidos[0].first, t0 + kAtrasoGravacao + kIntervaloGravacao);
  relogio.avancar(kIntervaloGravacao);
  agenda.rodarAte(relogio.agora());
  EXPECT_EQ(gravacoes.feitas.size(), 2u);
  EXPECT_TRUE(agenda.pedidos.empty());

  // Within the age: the look finds nothing to do.
  relogio.avancarDias(29);
  EXPECT_FALSE(h.conferirIdade());
  EXPECT_TRUE(agenda.pedidos.empty());

  // Thirty days later, without a call: the look takes both entries out of the list, and the file
  // is written without them.
  relogio.avancarDias(2);
  EXPECT_TRUE(h.conferirIdade());  // the open list shows it
  EXPECT_TRUE(h.ligacoes().empty());
  ASSERT_EQ(agenda.pedidos.size(), 1u);
  relogio.avancar(kIntervaloGravacao);  // the fake's days leave the monotonic clock alone
  agenda.rodarAte(relogio.agora());
  ASSERT_EQ(gravacoes.feitas.size(), 3u);
  EXPECT_TRUE(gravacoes.ultima().empty());
  EXPECT_TRUE(agenda.pedidos.empty()) << "a lista vazia não pede mais nada";
  h.conferirIdade();
  EXPECT_TRUE(agenda.pedidos.empty());
}

// A list read with entries asks for nothing until something changes.
TEST_F(HistoricoTeste, ListaLidaComEntradasNaoPedeNada) {
  {
    Historico h(caminho, relogio, gravacoes.funcao());
    h.atualizar(registrar(h, chamada(relogio, "5133334444")), kEntregue);
  }
  ASSERT_EQ(gravacoes.feitas.size(), 1u);
  teste::gravar(caminho, gravacoes.feitas.back().second);
  AgendaFalsa agenda;
  Historico h(caminho, relogio, gravacoes.funcao());
  h.iniciarGravacao(agenda.funcao());
  EXPECT_EQ(h.ligacoes().size(), 1u);
  EXPECT_TRUE(agenda.pedidos.empty());
}

// A task the scheduler runs after the history went does nothing (the history said it is gone);
// what was pending was written by the history's end.
TEST_F(HistoricoTeste, TarefaQueChegaDepoisDoFimNaoFazNada) {
  AgendaFalsa agenda;
  {
    Historico h(caminho, relogio, gravacoes.funcao());
    h.iniciarGravacao(agenda.funcao());
    registrar(h, chamada(relogio, "5133334444"));
  }
  ASSERT_EQ(gravacoes.feitas.size(), 1u);
  relogio.avancar(1h);
  agenda.rodarAte(relogio.agora());
  EXPECT_EQ(gravacoes.feitas.size(), 1u);
}

// A writer killed at any moment leaves a file that decodes: the old list or the new one. The
// child records and writes without pause and reports each write; it dies after a random number.
TEST_F(HistoricoTeste, MortoAQualquerMomentoDeixaUmArquivoQueDecodifica) {
  std::mt19937 sorte(20261230);
  for (int rodada = 0; rodada < 30; ++rodada) {
    int canal[2];
    ASSERT_EQ(pipe(canal), 0);
    const pid_t filho = fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
      close(canal[0]);
      RelogioFalso r;
      Historico h(caminho, r);
      for (int i = 0;; ++i) {
        const uint64_t id = registrar(h, chamada(r, std::to_string(5133330000 + i % 10000)));
        h.atualizar(id, kEntregue);
        r.avancar(1s);
        (void)h.gravarSeDevido();
        if (write(canal[1], "g", 1) != 1) _exit(1);
      }
    }
    close(canal[1]);
    const int escritas = std::uniform_int_distribution<int>(1, 40)(sorte);
    char c;
    for (int i = 0; i < escritas; ++i) ASSERT_EQ(read(canal[0], &c, 1), 1);
    // Then a random moment within the next write or two, not just right after one.
    const auto ate = std::chrono::steady_clock::now() +
                     std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(sorte));
    while (std::chrono::steady_clock::now() < ate) {
    }
    kill(filho, SIGKILL);
    int status = 0;
    waitpid(filho, &status, 0);
    close(canal[0]);
    auto lido = decodificar(teste::ler(caminho));
    ASSERT_TRUE(lido) << "rodada " << rodada << ": " << lido.erro().mensagem();
    EXPECT_FALSE(lido.valor().empty());
  }
}

}  // namespace
}  // namespace tocaviso::historico

namespace tocaviso::historico {
namespace {

TEST_F(HistoricoTeste, DepoisDePararDeGravarNadaMaisVaiAoArquivoNemNoFim) {
  {
    Historico h(caminho, relogio, gravacoes.funcao());
    registrar(h, chamada(relogio, "5133334444"));
    relogio.avancar(kAtrasoGravacao);
    (void)h.gravarSeDevido();  // the first write is due
    const size_t antes = gravacoes.feitas.size();
    ASSERT_EQ(antes, 1u);
    // The program is being removed: the file goes, and nothing may make it again.
    h.pararDeGravar();
    registrar(h, chamada(relogio, "5133335555"));
    relogio.avancar(5s);
    EXPECT_EQ(h.gravarSeDevido(), std::nullopt);
    h.gravarPendente();
    EXPECT_EQ(gravacoes.feitas.size(), antes);
    EXPECT_EQ(h.ligacoes().size(), 2u);  // the open list still shows them
  }
  EXPECT_EQ(gravacoes.feitas.size(), 1u);  // nor at the end
}

}  // namespace
}  // namespace tocaviso::historico
