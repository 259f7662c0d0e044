// The web alert itself: one GET with its retries, what each attempt came to, and the line the log
// shows of the system's answer. The dispatcher sends every call's alert with it; the command-line
// test sends one without the dispatcher.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "alerta/http.hpp"
#include "base/resultado.hpp"
#include "configuracao/config.hpp"
#include "estado/estado.hpp"

namespace tocaviso {

// At most three attempts: a server restarting or a flaky link usually recovers within seconds, and
// an alert older than that no longer helps the person answering the phone.
inline constexpr std::array<std::chrono::milliseconds, 2> kAtrasosRepeticao{
    std::chrono::seconds(2), std::chrono::seconds(5)};

// One GET: status and the start of the body with white-space runs folded into single blanks.
struct RespostaLimpa {
  int status = 0;
  std::string texto;
};
using ResultadoBusca = Resultado<RespostaLimpa, FalhaHttp>;
[[nodiscard]] ResultadoBusca buscar(ClienteHttp& http, const std::string& url);

// What one attempt came to.
enum class Desfecho { Entregue, Falhou, Repetir };
struct Julgamento {
  Desfecho desfecho;
  std::string erro;      // the log's text, when the attempt did not deliver
  DestinoAviso destino;  // what the user is told when this attempt is the last
  std::string resposta;  // the start of the system's answer, when one came
};
// A success logs itself here, so the command-line test and the dispatcher say the same.
Julgamento julgar(const ResultadoBusca& r, const std::string& url);

// Sends the alert for an already normalised number; blocks through its retries and logs its own
// success. The error is the last attempt's.
[[nodiscard]] Status notificar(const std::string& numero, const Config& cfg);

// The same with the client and the wait between attempts supplied.
using Espera = std::function<void(std::chrono::milliseconds)>;
[[nodiscard]] Status notificarCom(const std::string& numero, const Config& cfg, ClienteHttp& http,
                                  const Espera& esperar);
// The alert with its retries as notificar sends it, and what its last attempt came to: what the
// user is told of a test alert sent from the screen.
Julgamento enviarAviso(const std::string& numero, const Config& cfg);
Julgamento enviarAvisoCom(const std::string& numero, const Config& cfg, ClienteHttp& http,
                          const Espera& esperar);

// Splits at runs of white space and joins with single blanks, without blanks at either end.
std::string juntarEspacos(std::string_view s);

}  // namespace tocaviso
