// Calls become web alerts: the dispatcher drops non-phones and repeats, records each call in the
// App, and a few long-lived workers send the alerts, so the serial reading never waits for the
// network.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "alerta/aviso.hpp"
#include "configuracao/app.hpp"
#include "sistema/relogio.hpp"

namespace tocaviso {

struct Chamada;  // parser.hpp

// A number seen again sooner than this is the same call reported twice (or the device repeating
// it).
inline constexpr std::chrono::seconds kJanelaRepeticao{15};

// How the dispatcher paces its alerts; tests shorten the waits and limit the workers.
struct AjustesDespachante {
  // The waits before the second and the third attempt.
  std::array<std::chrono::milliseconds, 2> atrasos = kAtrasosRepeticao;
  // Enough for a burst of calls against a slow server. The permanent worker, started with the
  // first alert and kept from then on, sends one alert after another over one kept-alive
  // connection, which beats several connections opened for a burst. When alerts are queued and no
  // worker is idle, one more worker is started; it takes work only after `carencia`, so it helps
  // only when the others are stuck (a slow server), and ends after `folga` without work, so no
  // thread is left behind.
  size_t trabalhadores = 8;
  size_t permanentes = 1;
  std::chrono::milliseconds carencia{200};
  std::chrono::milliseconds folga{100};
};

// The call goes one way: the device's session hands it here, the dispatcher records it in the App
// (which keeps the record of the calls) and sends its alert, and every outcome, of the first send
// and of a resend alike, goes to the App by the same path. The workers do nothing but alerts: an
// alert never waits behind another chore.
class Despachante {
 public:
  // One attempt of an alert: the GET of its URL.
  using Tentativa = std::function<ResultadoBusca(const std::string& url)>;

  explicit Despachante(App& app);
  // `relogio` measures the repeat window; `tentar` stands for the web request.
  Despachante(App& app, Relogio& relogio, Tentativa tentar, AjustesDespachante ajustes = {});
  // Alerts still queued or waiting for a retry are dropped, as when the process ends; an attempt
  // in flight finishes on its worker, which then ends.
  ~Despachante();
  Despachante(const Despachante&) = delete;
  Despachante& operator=(const Despachante&) = delete;

  // Normalises, drops repeats, logs, records the call in the App and queues the alert. Never blocks
  // on the network; may be called from any thread.
  void chamada(const tocaviso::Chamada& c);
  // Sends the alert of call `id` again, as the user asked: only for a call whose alert failed and
  // that has a number, with no repeat check. Whether it was queued. Any thread.
  bool reenviar(std::uint64_t id);

  // Waits until no alert is queued, running or waiting for a retry; false when `prazo` passed
  // first. For tests and measurements.
  bool esperarSemPendencias(std::chrono::milliseconds prazo);
  // Numbers remembered for the repeat check; none older than the repeat window survives long.
  size_t numerosLembrados();

 private:
  // Whether the call under `chave` is a repeat, with the table updated. `textoSemNumero`: text that
  // is no phone number, a repeat too right after a call; `comNumero`: a call with a number.
  bool repetida(const std::string& chave, bool textoSemNumero, bool comNumero);

  struct Estado;  // shared with the workers, which may outlive the dispatcher by one attempt
  App& app_;
  Relogio& relogio_;
  // Guards the repeat table (ultimo_, ultimaLimpeza_, ultimaLigacao_) only; never held while
  // logging or touching the App.
  std::mutex mu_;
  std::unordered_map<std::string, Relogio::Instante> ultimo_;
  Relogio::Instante ultimaLimpeza_{};
  std::optional<Relogio::Instante> ultimaLigacao_;  // the last call with a number
  std::shared_ptr<Estado> estado_;
};

}  // namespace tocaviso
