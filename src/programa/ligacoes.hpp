// The call list wired to the rest of the program: every call the App records and every outcome the
// dispatcher reports reach the history, and a resend the user asks for goes through the
// dispatcher.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include "alerta/notificar.hpp"
#include "configuracao/app.hpp"
#include "historico/historico.hpp"
#include "janelas/fluxos.hpp"

namespace tocaviso {

class RegistroLigacoes {
 public:
  // Listens to the App from now on; lives as long as the App, the history and the dispatcher.
  RegistroLigacoes(historico::Historico& historico, App& app, Despachante& despachante);
  ~RegistroLigacoes();
  RegistroLigacoes(const RegistroLigacoes&) = delete;
  RegistroLigacoes& operator=(const RegistroLigacoes&) = delete;

  // A failed entry's alert again; false (and nothing sent) for an entry that is not failed or
  // has no number.
  bool reenviar(std::uint64_t idHistorico);
  // What the scenes read and ask of the list.
  FonteLigacoes fonte();

 private:
  void registrada(const Ligacao& ligacao);
  void avisada(std::uint64_t idApp, DestinoAviso aviso);

  historico::Historico& historico_;
  App& app_;
  Despachante& despachante_;
  std::mutex mu_;
  // App's id → history's id, while the alert is on its way.
  std::unordered_map<std::uint64_t, std::uint64_t> emCurso_;
  // The App's last call: a resend of it also shows in the status scene.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> ultima_;
};

}  // namespace tocaviso
