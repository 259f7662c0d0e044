// Calls become web alerts: the dispatcher drops non-phones and repeats, then a few long-lived
// workers send the alerts, so the serial reading never waits for the network.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "alerta/http.hpp"
#include "base/resultado.hpp"
#include "configuracao/app.hpp"
#include "configuracao/config.hpp"

namespace tocaviso {

struct Chamada;  // parser.hpp

// A number seen again sooner than this is the same call reported twice (or the device repeating
// it).
inline constexpr std::chrono::seconds kJanelaRepeticao{15};

// At most three attempts: a server restarting or a flaky link usually recovers within seconds, and
// an alert older than that no longer helps the person answering the phone.
inline constexpr std::array<std::chrono::milliseconds, 2> kAtrasosRepeticao{
    std::chrono::seconds(2), std::chrono::seconds(5)};

// One GET: status and the start of the body with white-space runs folded into single blanks.
struct RespostaLimpa {
  int status = 0;
  std::string texto;
};
[[nodiscard]] Resultado<RespostaLimpa> buscar(ClienteHttp& http, const std::string& url);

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

class Despachante {
 public:
  using Instante = std::chrono::steady_clock::time_point;
  // The seams, so tests control the repeat clock and the attempts; the defaults are the real ones.
  using Relogio = std::function<Instante()>;
  // One attempt of an alert: the GET of its URL.
  using Tentativa = std::function<Resultado<RespostaLimpa>(const std::string& url)>;

  explicit Despachante(App& app);
  Despachante(App& app, Relogio agora, Tentativa tentar, AjustesDespachante ajustes = {});
  // Alerts still queued or waiting for a retry are dropped, as when the process ends; an attempt
  // in flight finishes on its worker, which then ends.
  ~Despachante();
  Despachante(const Despachante&) = delete;
  Despachante& operator=(const Despachante&) = delete;

  // Normalises, drops repeats, logs, records the call in the App and queues the alert. Never blocks
  // on the network; may be called from any thread.
  void chamada(const tocaviso::Chamada& c);
  // Sends an already normalised number's alert again, as the user asked: no repeat check, and the
  // outcome goes to `fim` (not to the App). Any thread.
  void reenviar(const std::string& numero, std::function<void(DestinoAviso)> fim);

  // What runs `tarefa` on a worker once `quando` has come, when no alert is ready to go: the
  // program's other slow chores (the call list's writes) share the worker instead of keeping a
  // thread of their own. It starts the permanent worker if that is not there yet. Any thread; it
  // may outlive the dispatcher, whose tasks still waiting when it goes are dropped, as are those
  // given after.
  using Agendar = std::function<void(Instante quando, std::function<void()> tarefa)>;
  Agendar agendador();

  // Waits until no alert is queued, running or waiting for a retry; false when `prazo` passed
  // first. For tests and measurements.
  bool esperarSemPendencias(std::chrono::milliseconds prazo);
  // Numbers remembered for the repeat check; none older than the repeat window survives long.
  size_t numerosLembrados();

 private:
  struct Estado;  // shared with the workers, which may outlive the dispatcher by one attempt
  App& app_;
  Relogio agora_;
  std::mutex mu_;  // guards ultimo and ultimaLimpeza only; never held while logging or touching App
  std::unordered_map<std::string, Instante> ultimo_;
  Instante ultimaLimpeza_{};
  std::optional<Instante> ultimaLigacao_;  // the last call with a number
  std::shared_ptr<Estado> estado_;
};

// Sends the alert for an already normalised number; blocks through its retries and logs its own
// success. The error is the last attempt's.
[[nodiscard]] Status notificar(const std::string& numero, const Config& cfg);

// The same with the client and the wait between attempts supplied.
using Espera = std::function<void(std::chrono::milliseconds)>;
[[nodiscard]] Status notificarCom(const std::string& numero, const Config& cfg, ClienteHttp& http,
                                  const Espera& esperar);

// Splits at runs of white space and joins with single blanks, without blanks at either end.
std::string juntarEspacos(std::string_view s);

}  // namespace tocaviso
