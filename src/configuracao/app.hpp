// The one shared application state: configuration, status, last call, port list, restart signal.
// Every method holds the lock only while copying; callbacks and saves run after it is released.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "configuracao/config.hpp"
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

struct OpcaoPorta {
  std::string texto;
  bool marcada = false;
  std::string porta;

  bool operator==(const OpcaoPorta&) const = default;
};

struct EstadoApp {
  Config cfg;
  bool conectada = false;
  std::string bina;
  std::string situacao;
  std::string ultima;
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
  void definirSituacao(bool conectada, const std::string& bina, const std::string& situacao);
  void registrarLigacao(const std::string& numero);
  void definirCandidatas(std::optional<std::vector<Candidata>> lista, const std::string& escutando);
  std::pair<std::vector<Candidata>, std::string> portas() const;
  void lembrarPorta(const std::string& porta, int baud);
  std::vector<OpcaoPorta> opcoesDePorta() const;
  // Set once by the tray, before it starts reading the status.
  void definirAoMudar(std::function<void()> aoMudar);

  SinalReinicio& reiniciar() { return reiniciar_; }
  Parada& parada() { return parada_; }

 private:
  mutable std::mutex mu_;
  Config cfg_;
  bool conectada_ = false;
  std::string bina_;
  std::string situacao_ = "Procurando a bina…";
  std::string ultima_;
  std::vector<Candidata> portas_;
  std::string escutando_;
  SinalReinicio reiniciar_;
  Parada parada_;
  std::function<void()> aoMudar_;
  GravadorConfig gravar_;
};

// The number as shown to the user: "51 99988-7766". The App appends ", às HH:MM".
std::string formatarTelefone(const std::string& numero);

}  // namespace tocaviso
