// The reopen task registered by a process of its own ("--integrar") that the resident copy never
// waits for: the Task Scheduler may not answer at all (its service stopped or hung), a start must
// listen at once whatever it does, and under Wine its COM server stays loaded in the process that
// used it. The resident copy looks at that process on a timer and tries again later when it
// failed or did not end.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/resultado.hpp"
#include "instalacao/tarefa.hpp"

namespace tocaviso {

// The registering process gives up on a Task Scheduler that has not answered by then and ends
// with kSaidaAgendadorCalado; registering takes well under a second.
inline constexpr std::chrono::seconds kPrazoAgendador{30};
inline constexpr int kSaidaAgendadorCalado = 2;

class TarefaAParte {
 public:
  using Instante = std::chrono::steady_clock::time_point;
  // The process started for the registration.
  class Processo {
   public:
    virtual ~Processo() = default;
    // Its exit status, once it ended.
    virtual std::optional<int> fim() = 0;
    // Ends it: it did not end by itself.
    virtual void encerrar() = 0;
  };
  using Iniciar = std::function<Resultado<std::unique_ptr<Processo>>()>;

  // A process still there this long after its start is ended from here.
  static constexpr std::chrono::seconds kPrazo = kPrazoAgendador + std::chrono::seconds(10);
  // How often a running process is looked at.
  static constexpr std::chrono::seconds kOlhar{1};
  // The wait before the first try again, doubled after each failure up to the longest.
  static constexpr std::chrono::minutes kPrimeiraEspera{1};
  static constexpr std::chrono::minutes kMaiorEspera{60};

  explicit TarefaAParte(Iniciar iniciar);

  // One look, at `agora`: starts the process, or sees how it ended. The time until the next look,
  // or none once the task is registered or parar was called (then nothing is left to do).
  std::optional<std::chrono::milliseconds> passo(Instante agora);
  // Ends a process under way and gives up on the task: the program ends, or is being removed (a
  // task registered after the removal would reopen a program that is gone). Any thread.
  void parar();

 private:
  std::chrono::milliseconds falhou(const std::string& motivo);

  std::mutex mu_;  // passo runs on the thread of the message loop, parar on any
  bool parado_ = false;
  Iniciar iniciar_;
  std::unique_ptr<Processo> processo_;
  Instante inicio_{};
  std::chrono::minutes espera_ = kPrimeiraEspera;
};

// The registration of `exe`'s task as `passo` says, by `exe --integrar --tarefa=...`, started
// hidden (Windows build). It is this process's registration under way from then on, for
// pararTarefaAParte.
std::shared_ptr<TarefaAParte> tarefaAParte(const std::string& exe, PassoTarefa passo);
// `parar` of the registration under way in this process, if any.
void pararTarefaAParte();

// How `passo` is written on the command line ("--tarefa=registrar"), and read back; Nenhum for
// no text or one that is none of them.
std::string textoDoPasso(PassoTarefa passo);
PassoTarefa passoDoTexto(std::string_view texto);

}  // namespace tocaviso
