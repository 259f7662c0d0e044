// The one shared application state: configuration, status, last call, port list, restart signal.
// Every method holds the lock only while copying; callbacks and saves run after it is released.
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
#include "portas/rastreio.hpp"

namespace tocaviso {

// A one-slot queue without data: posting never blocks, a second post before the first is taken is
// absorbed, and the taker can poll it or wait for it with a time-out.
class SinalReinicio {
 public:
  void postar();
  // Takes a pending signal; false when none was pending.
  bool tomar();
  // Waits up to `prazo` for a signal and takes it; false on time-out.
  bool esperar(std::chrono::milliseconds prazo);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool pendente_ = false;
};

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
  std::optional<Ligacao> ultima;  // none until a call came
  // The outcome of the last alert that ended, when it failed: it stands until an alert is
  // delivered, whichever call that is.
  std::optional<DestinoAviso> avisoFalho;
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
  // Records a call as the last one, with the time, the port and the model in use; its alert is
  // being sent when it has a number. The id names it to definirAviso.
  std::uint64_t registrarLigacao(const std::string& numero, const std::string& recebido = {});
  // A call the device gave without a usable number: no alert and not the last call (that one
  // says whom the shop's system was told about), but the call list shows that the phone rang.
  void anotarSemNumero(const std::string& recebido);
  // What became of the alert of call `id`; the last call keeps it only when it is that call, the
  // failure state follows every alert that ends.
  void definirAviso(std::uint64_t id, DestinoAviso aviso);
  void definirCandidatas(std::optional<std::vector<Candidata>> lista, const std::string& escutando);
  std::pair<std::vector<Candidata>, std::string> portas() const;
  void lembrarPorta(const std::string& porta, int baud);
  // Set once by the tray, before it starts reading the status.
  void definirAoMudar(std::function<void()> aoMudar);
  // Every call recorded and every outcome, also of calls no longer the last one (the call list
  // keeps them all). Set once at the start, before the monitor runs; called outside the lock.
  void definirOuvinte(std::function<void(const Ligacao&)> aoRegistrar,
                      std::function<void(std::uint64_t id, DestinoAviso aviso)> aoAvisar);

  SinalReinicio& reiniciar() { return reiniciar_; }
  Parada& parada() { return parada_; }

 private:
  mutable std::mutex mu_;
  Config cfg_;
  SituacaoBina situacao_;
  std::optional<Ligacao> ultima_;
  std::optional<DestinoAviso> avisoFalho_;
  std::uint64_t ligacoes_ = 0;
  std::vector<Candidata> portas_;
  std::string escutando_;
  SinalReinicio reiniciar_;
  Parada parada_;
  std::function<void()> aoMudar_;
  std::function<void(const Ligacao&)> aoRegistrar_;
  std::function<void(std::uint64_t, DestinoAviso)> aoAvisar_;
  GravadorConfig gravar_;
};

}  // namespace tocaviso
