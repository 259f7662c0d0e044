// The one shared application state: configuration, status, the record of the calls (the last one
// and, through the call list, every one kept), port list, restart signal. Every method holds the
// lock only while copying; the list, the screen's signal and the saves run after it is released.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "configuracao/config.hpp"
#include "estado/estado.hpp"
#include "historico/historico.hpp"
#include "portas/rastreio.hpp"
#include "sistema/relogio.hpp"

namespace tocaviso {

// The end of the program: the tray's end asks the monitor to stop, the monitor confirms once its
// port is closed, and the process ends after that (or after a bounded wait), with every object the
// threads use still alive.
class Parada {
 public:
  void pedir();
  bool pedida() const;
  void confirmar();
  // True when the monitor confirmed within `prazo`.
  bool esperarConfirmacao(std::chrono::milliseconds prazo);

 private:
  mutable std::mutex mu_;
  std::condition_variable cv_;
  bool pedida_ = false;
  bool confirmada_ = false;
};

struct EstadoApp {
  Config cfg;
  SituacaoBina situacao;
  std::tm situacaoDesde{};  // local time the device's phase or port last changed (or the start)
  std::optional<Ligacao> ultima;  // none until a call came
  // The outcome of the last alert that ended, when it failed: it stands until an alert is
  // delivered, whichever call that is.
  std::optional<DestinoAviso> avisoFalho;
  std::string numeroDoFalho;  // the normalised number of the call whose alert that was
  // kSemNumeroSeguidas calls in a row came without a number: the line's caller-ID service is
  // likely off. Holds until a call with a number comes.
  bool semIdentificacao = false;
  std::optional<TesteDeAviso> teste;  // the last test alert asked for, none before the first
};

// After this many calls in a row without a number the shop is told its line's caller ID is off.
inline constexpr int kSemNumeroSeguidas = 5;

// What a change touched, for the screen to know whether it has anything to show for it.
enum class MudancaDoEstado {
  Bandeja,  // what the tray itself shows: the device status, or a failure standing or gone
  Ligacao,  // a call or an alert's outcome that leaves that as it was: only an open scene shows it
};

// Saves a configuration; the App calls it after releasing its lock. Replaceable for tests.
using GravadorConfig = std::function<Status(const Config&)>;

class App {
 public:
  explicit App(Config cfg, GravadorConfig gravar = salvarConfig);

  // A copy of the configuration in force; later changes do not reach it.
  Config configAtual() const;
  Status trocarConfig(const std::function<void(Config&)>& mudanca);
  EstadoApp estado() const;
  void definirSituacao(SituacaoBina situacao);

  // The record of the calls. Each call of this run gets its id here, and the call list keeps it
  // under that id; the calls the list read from its file have ids of their own (kPrimeiroIdLido
  // on). Records a call as the last one, with the time, the port and the model in use; its alert is
  // being sent when it has a number.
  // A call the device gave without any number (`semNumero` says why) is recorded the same way,
  // with no alert.
  std::uint64_t registrarLigacao(const std::string& numero, const std::string& recebido = {},
                                 MotivoSemNumero semNumero = MotivoSemNumero::Nenhum);
  // A call the device gave without a usable number: no alert and not the last call (that one
  // says whom the shop's system was told about), but the call list shows that the phone rang.
  void anotarSemNumero(const std::string& recebido);
  // What became of the alert of call `id`, this run's or a listed one's: the last call and the list
  // follow it, and the failure state follows every alert that ends.
  void definirAviso(std::uint64_t id, DestinoAviso aviso);
  // A resend of call `id`: when its alert failed and it has a number, it is being sent again from
  // now on, and this is its number; nothing otherwise.
  std::optional<std::string> reenviar(std::uint64_t id);
  // A test alert: `iniciarTeste` says one is being sent to `numero` and returns which it is;
  // `definirTeste` gives its outcome (one for an older test than the last asked for is dropped).
  std::uint64_t iniciarTeste(const std::string& numero);
  void definirTeste(const TesteDeAviso& teste);
  // The list that keeps the calls across runs. Set once at the start, before the monitor runs;
  // without one only the last call is kept.
  void definirLista(historico::Historico* lista);

  void definirCandidatas(std::optional<std::vector<Candidata>> lista, const std::string& escutando);
  std::pair<std::vector<Candidata>, std::string> portas() const;
  void lembrarPorta(const std::string& porta, int baud);
  // Called after every change of the status, of a call or of an alert, outside the lock, on the
  // thread that made it: the screen's signal, which only posts (the screen reads the state on its
  // own thread). Set by the tray before it starts reading the status.
  void definirAoMudar(std::function<void(MudancaDoEstado)> aoMudar);

  SinalReinicio& reiniciar() { return reiniciar_; }
  Parada& parada() { return parada_; }

 private:
  void avisarMudanca(MudancaDoEstado m);

  mutable std::mutex mu_;
  Config cfg_;
  SituacaoBina situacao_;
  std::tm situacaoDesde_;
  std::optional<Ligacao> ultima_;
  std::optional<DestinoAviso> avisoFalho_;
  std::string numeroDoFalho_;
  std::uint64_t ligacoes_ = 0;
  int semNumeroSeguidas_ = 0;
  bool semIdentificacao_ = false;
  std::optional<TesteDeAviso> teste_;
  std::vector<Candidata> portas_;
  std::string escutando_;
  SinalReinicio reiniciar_;
  Parada parada_;
  std::function<void(MudancaDoEstado)> aoMudar_;
  historico::Historico* lista_ = nullptr;
  GravadorConfig gravar_;
};

}  // namespace tocaviso
