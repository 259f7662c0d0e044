// The call history: every call that led to an alert (or that the device reported without a usable
// number), with what became of its alert, kept in "ligacoes.json" across restarts. The App records
// each call and outcome here. Recording takes a lock for a moment and nothing more: the file is
// written later, coalesced, on a thread the program already has (the one given to
// iniciarGravacao), never on the alerts' way.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.hpp"
#include "estado/estado.hpp"
#include "sistema/relogio.hpp"

namespace tocaviso::historico {

// Client numbers are personal data: only what helps the shop see which calls its system missed.
inline constexpr size_t kMaximoLigacoes = 200;
inline constexpr int64_t kIdadeMaximaSegundos = int64_t{30} * 24 * 60 * 60;
// During a burst of calls and outcomes the file is rewritten at most this often.
inline constexpr std::chrono::milliseconds kIntervaloGravacao{1000};
// A change is written this long after it came, not at once: a call's request is out by then
// (under Wine a file written meanwhile slows it down), and its outcome usually goes in the same
// write.
inline constexpr std::chrono::milliseconds kAtrasoGravacao{300};

// Writes the whole file anew (a new file renamed over the old one).
using Gravar = std::function<Status(const std::string& caminho, std::string_view dados)>;
// How often conferirIdade is meant to run.
inline constexpr std::chrono::hours kIntervaloIdade{1};

class Historico {
 public:
  // `caminho` is the history file; it is read here. A file that cannot be decoded is set aside as
  // caminho + ".invalido" and the history starts empty.
  explicit Historico(std::string caminho, Relogio& relogio = relogioReal(), Gravar gravar = {});
  // Writes what is still pending. A write that `agendar` runs meanwhile is waited for; one that it
  // runs later does nothing.
  ~Historico();
  Historico(const Historico&) = delete;
  Historico& operator=(const Historico&) = delete;

  // A call as the App recorded it, under the App's id (its time, port, model; a call without a
  // usable number has the device's text in `recebido` and no alert). Any thread.
  void registrar(Ligacao ligacao);
  // The alert's outcome became known (or a resend began). An entry no longer kept, or one for
  // which no alert is sent, is left as it is.
  void atualizar(uint64_t id, DestinoAviso aviso);
  // Newest first, none older than the age limit.
  std::vector<Ligacao> ligacoes() const;
  // The entry of that id, if it is still kept.
  std::optional<Ligacao> ligacao(uint64_t id) const;
  // Whether the file is written at all: not when a damaged file could not be set aside, so that it
  // is not replaced.
  bool gravavel() const;

  // From now on the changes are written through `agendar`, at most once per kIntervaloGravacao.
  // Needs the clock that `agendar` waits on.
  void iniciarGravacao(Agendar agendar);
  // Takes the entries past the age limit out of the list and has the file written without them
  // (through `agendar`); whether any went. Called every kIntervaloIdade by a thread that has a
  // timer anyway (the tray's), so they leave the file on a computer that runs for weeks without a
  // call, with no thread kept waiting for that meanwhile. Any thread.
  bool conferirIdade();
  // Writes now if a change is pending, kAtrasoGravacao has passed since it came and the interval
  // since the last write too; when a change remains pending, the instant it becomes due. Entries
  // past the age limit go first, so calling this now and then also keeps them out of the file. What
  // the scheduled task runs; tests call it with a fake clock.
  std::optional<Relogio::Instante> gravarSeDevido();
  // Writes what is pending at once, whatever the interval (at exit).
  void gravarPendente();
  // Nothing is written any more, from this run: the program is being removed and its file goes
  // with it. Returns once a write under way has finished.
  void pararDeGravar();

 private:
  void carregar();
  bool podar();           // under mu_; true when something went
  void marcarPendente();  // under mu_
  // Under mu_: when the pending change is to be written; none when nothing is to be written.
  std::optional<Relogio::Instante> devido() const;
  void gravar(std::unique_lock<std::mutex>& trava);
  // Asks `agendar_` for the next look, unless one is asked for no later than that. Not under mu_.
  void pedirRevisao();
  // The scheduled look of generation `geracao`; an older one, overtaken by an earlier request,
  // does nothing.
  void revisar(uint64_t geracao);

  // What the scheduled tasks hold instead of the history itself: they find it gone once it is.
  struct Vida {
    std::mutex mu;  // held while a task runs, and while the history says it is gone
    Historico* historico = nullptr;
  };

  const std::string caminho_;
  Relogio& relogio_;
  Gravar gravar_;

  // Held while a copy is written, taken before mu_: copies reach the file in the order they were
  // taken, and recording never waits for the disk.
  std::mutex muArquivo_;
  mutable std::mutex mu_;
  std::deque<Ligacao> ligacoes_;  // oldest first
  bool pendente_ = false;
  Relogio::Instante pendenteDesde_{};  // when the oldest change not yet written came
  std::optional<Relogio::Instante> ultimaGravacao_;
  bool gravavel_ = true;
  bool falhando_ = false;  // the last write failed: logged once per run of failures
  Agendar agendar_;
  std::optional<Relogio::Instante> agendado_;  // the next look asked for, when one is
  uint64_t geracao_ = 0;                       // of the look asked for last
  std::shared_ptr<Vida> vida_;
};

}  // namespace tocaviso::historico
