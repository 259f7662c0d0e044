// Calls become web alerts: the dispatcher drops non-phones and repeats, then each alert runs on a
// thread of its own with retries, so the serial reading never waits for the network.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "configuracao/app.hpp"
#include "configuracao/config.hpp"
#include "alerta/http.hpp"
#include "base/resultado.hpp"

namespace tocaviso {

struct Chamada;  // parser.hpp

// A number seen again sooner than this is the same call reported twice (or the device repeating
// it).
inline constexpr std::chrono::seconds kJanelaRepeticao{15};

class Despachante {
 public:
  using Instante = std::chrono::steady_clock::time_point;
  // The seams, so tests control time and run alerts inline; the defaults are the real ones.
  using Relogio = std::function<Instante()>;
  using Avisador = std::function<Status(const std::string& numero, const Config& cfg)>;
  using Lancador = std::function<void(std::function<void()> tarefa)>;

  explicit Despachante(App& app, Relogio agora = {}, Avisador avisar = {}, Lancador lancar = {});
  Despachante(const Despachante&) = delete;
  Despachante& operator=(const Despachante&) = delete;

  // Normalises, drops repeats, logs, records the call in the App and starts the alert. Never blocks
  // on the network; may be called from any thread.
  void chamada(const tocaviso::Chamada& c);

 private:
  App& app_;
  std::mutex mu_;  // guards ultimo only; never held while logging or touching the App
  std::unordered_map<std::string, Instante> ultimo_;
  Relogio agora_;
  Avisador avisar_;
  Lancador lancar_;
};

std::unique_ptr<Despachante> novoDespachante(App& app);

// Sends the alert for an already normalised number; blocks through its retries and logs its own
// success. The error is the last attempt's.
[[nodiscard]] Status notificar(const std::string& numero, const Config& cfg);

// The same with the client and the wait between attempts supplied.
using Espera = std::function<void(std::chrono::milliseconds)>;
[[nodiscard]] Status notificarCom(const std::string& numero, const Config& cfg, ClienteHttp& http,
                                  const Espera& esperar);

// One GET: status and the start of the body with white-space runs folded into single blanks.
struct RespostaLimpa {
  int status = 0;
  std::string texto;
};
[[nodiscard]] Resultado<RespostaLimpa> get(ClienteHttp& http, const std::string& url);

// Splits at runs of white space and joins with single blanks, without blanks at either end.
std::string juntarEspacos(std::string_view s);

}  // namespace tocaviso
