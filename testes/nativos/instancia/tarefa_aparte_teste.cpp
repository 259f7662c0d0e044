#include <deque>

#include <gtest/gtest.h>

#include "apoio/apoio.hpp"
#include "instancia/tarefa_aparte.hpp"

namespace tocaviso {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;
using std::chrono::seconds;

// The processes the registration starts, scripted: each start takes the next outcome.
struct Roteiro {
  struct Saida {
    std::optional<Erro> naoComeca;
    std::optional<int> codigo;  // none: it never ends by itself
  };
  std::deque<Saida> saidas;
  int inicios = 0;
  int encerrados = 0;
  bool terminou = false;  // the running one may report its end

  TarefaAParte::Iniciar iniciar() {
    return [this]() -> Resultado<std::unique_ptr<TarefaAParte::Processo>> {
      ++inicios;
      Saida s = saidas.front();
      saidas.pop_front();
      if (s.naoComeca) return *s.naoComeca;
      return std::unique_ptr<TarefaAParte::Processo>(std::make_unique<Falso>(*this, s.codigo));
    };
  }
  class Falso : public TarefaAParte::Processo {
   public:
    Falso(Roteiro& r, std::optional<int> codigo) : r_(r), codigo_(codigo) {}
    std::optional<int> fim() override { return r_.terminou ? codigo_ : std::nullopt; }
    void encerrar() override { ++r_.encerrados; }

   private:
    Roteiro& r_;
    std::optional<int> codigo_;
  };
};

// A registration that ends well is looked at until it ends, and that is all; one that fails, does
// not answer, hangs or does not even start is tried again later, each wait twice the last, up to
// an hour.
TEST(TarefaAParte, ParaQuandoRegistraETentaDeNovoDepoisDeCadaFalha) {
  teste::CapturaLog log;
  Roteiro r;
  r.saidas = {{Erro("Acesso negado."), {}},
              {{}, kSaidaAgendadorCalado},
              {{}, 1},
              {{}, std::nullopt},
              {{}, 0}};
  TarefaAParte t(r.iniciar());
  TarefaAParte::Instante agora{};
  auto passo = [&](auto depois) {
    agora += depois;
    return t.passo(agora);
  };

  EXPECT_EQ(passo(seconds(0)), milliseconds(minutes(1)));  // it did not start
  EXPECT_EQ(passo(minutes(1)), milliseconds(TarefaAParte::kOlhar));
  r.terminou = true;
  EXPECT_EQ(passo(seconds(1)), milliseconds(minutes(2)));  // the scheduler did not answer
  EXPECT_EQ(passo(minutes(2)), milliseconds(TarefaAParte::kOlhar));
  EXPECT_EQ(passo(seconds(1)), milliseconds(minutes(4)));  // it failed
  // One that never ends is looked at until its time is up, then ended.
  r.terminou = false;
  EXPECT_EQ(passo(minutes(4)), milliseconds(TarefaAParte::kOlhar));
  EXPECT_EQ(passo(TarefaAParte::kPrazo - seconds(1)), milliseconds(TarefaAParte::kOlhar));
  EXPECT_EQ(r.encerrados, 0);
  EXPECT_EQ(passo(seconds(1)), milliseconds(minutes(8)));
  EXPECT_EQ(r.encerrados, 1);
  EXPECT_EQ(passo(minutes(8)), milliseconds(TarefaAParte::kOlhar));
  r.terminou = true;
  EXPECT_EQ(passo(seconds(1)), std::nullopt);
  EXPECT_EQ(r.inicios, 5);
  EXPECT_EQ(log.linhas(),
            (std::vector<std::string>{
                "aviso: a tarefa \"Tocaviso Reabrir\" não foi registrada (o registro não começou: "
                "Acesso negado.): tento de novo daqui a 1 min",
                "aviso: a tarefa \"Tocaviso Reabrir\" não foi registrada (o Agendador de Tarefas "
                "não respondeu): tento de novo daqui a 2 min",
                "aviso: a tarefa \"Tocaviso Reabrir\" não foi registrada (o registro saiu com o "
                "código 1): tento de novo daqui a 4 min",
                "aviso: a tarefa \"Tocaviso Reabrir\" não foi registrada (o registro não terminou "
                "em 40 s): tento de novo daqui a 8 min"}));

  // The waits stop growing at an hour.
  Roteiro sempre;
  for (int i = 0; i < 10; ++i) sempre.saidas.push_back({Erro("x"), {}});
  TarefaAParte u(sempre.iniciar());
  std::optional<milliseconds> espera;
  for (int i = 0; i < 10; ++i) espera = u.passo(agora);
  EXPECT_EQ(espera, milliseconds(minutes(60)));
}

TEST(TarefaAParte, PassoNaLinhaDeComando) {
  for (PassoTarefa p : {PassoTarefa::SeFaltar, PassoTarefa::Registrar, PassoTarefa::Apagar})
    EXPECT_EQ(passoDoTexto(textoDoPasso(p)), p);
  EXPECT_EQ(textoDoPasso(PassoTarefa::Nenhum), "");
  EXPECT_EQ(passoDoTexto(""), PassoTarefa::Nenhum);
  EXPECT_EQ(passoDoTexto("Registrar"), PassoTarefa::Nenhum);
}

}  // namespace
}  // namespace tocaviso
