// Talking to the caller-ID device: identification of the model and speed on one port, the search
// over the scored ports, the serial session that reads the port into the parser, and the monitor
// loop that runs session after session. The port and the port list come in through
// portas/porta.hpp, the clock through Relogio below, so tests run these loops against scripted
// devices.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configuracao/app.hpp"
#include "configuracao/config.hpp"
#include "bina/dispositivos.hpp"
#include "bina/parser.hpp"
#include "portas/porta.hpp"
#include "portas/rastreio.hpp"
#include "base/resultado.hpp"

namespace tocaviso {

class Despachante;  // notificar.hpp

// Time as the session sees it: `agora` is the steady instant that intervals and silences are
// measured with, `horaLocal` the wall-clock time the Toptron clock command sends. Tests bring a
// fake that jumps instead of sleeping.
class Relogio {
 public:
  using Instante = std::chrono::steady_clock::time_point;
  virtual ~Relogio() = default;
  virtual Instante agora() = 0;
  virtual void dormir(std::chrono::milliseconds d) = 0;
  virtual std::tm horaLocal() = 0;
  // Waits for the restart signal at most `prazo`; true when it came, and then it is taken.
  virtual bool esperarReinicio(SinalReinicio& sinal, std::chrono::milliseconds prazo) = 0;
};

// The real clock.
Relogio& relogioReal();

// An error of the device search or session: its message for the log, its friendly text (amigavel)
// for the status the user sees.
inline Erro erroBina(std::string tecnico, std::string amigavel) {
  return Erro(std::move(tecnico)).comAmigavel(std::move(amigavel));
}
// What ends a session so that the loop starts over at once: the configuration changed, or the ports
// did while unconfirmed. Known by its kind, never by its text.
Erro erroFimDeSessao();

// What identification found on a port. `inicial` holds what the device sent at the speed handed on,
// for the parser to see first, so a call that came during the probe is not lost.
struct Deteccao {
  Modelo modelo;  // "toptron", "icbox", "modem" (or "auto" straight out of identificar)
  int baud = 0;
  std::string inicial;

  bool operator==(const Deteccao&) const = default;
};

// After unreadable data, the next speed to try; after the last comes the first.
inline constexpr std::array<int, 8> kRotacaoVelocidades = {9600,  1200,  2400,  4800,
                                                           19200, 38400, 57600, 115200};

// "Toptron", "IcBox", "modem", or "genérica" for any other model.
std::string nomeModelo(const Modelo& modelo);
// Bytes that make no sense as text: at least 4 of them, and at least a third neither CR, LF nor
// printable ASCII. The sign of a wrong line speed.
bool lixo(std::string_view bytes);

// What the garbage test needs of a burst, counted as the bytes arrive: a device that never pauses
// must not make the session keep its bytes until the silence.
class ContagemRajada {
 public:
  void somar(std::string_view bytes);
  bool vazia() const { return bytes_ == 0; }
  bool lixo() const;
  void limpar() { bytes_ = estranhos_ = 0; }

 private:
  size_t bytes_ = 0;
  size_t estranhos_ = 0;  // neither CR, LF nor printable ASCII
};
// The speed after `baud` in the rotation; a speed outside it stays.
int proximaVelocidade(int baud);
// The speed a session opens its port at.
int velocidadeInicial(const Config& cfg, const std::optional<Deteccao>& det, bool ftdi);

// Everything the port sends for `duracao` (each read may run one read time-out past it).
std::string lerPor(PortaSerial& porta, Relogio& relogio, std::chrono::milliseconds duracao);
// Asks each known device in turn and tells the model from its answer; "auto" when none answered.
// The port is open at `baud`; `fixa` forbids trying other speeds.
Deteccao identificar(PortaSerial& porta, Relogio& relogio, int baud, bool fixa);
// Sets a Toptron's clock to the local time; write errors are ignored, nothing is read.
void acertarRelogioToptron(PortaSerial& porta, Relogio& relogio);

// What the search, the session and the loop work with.
using EntregaChamada = std::function<void(const Chamada&)>;
struct Arredores {
  App& app;
  EntregaChamada entregar;  // the dispatcher's Chamada
  SistemaSerial& sistema;
  Relogio& relogio;
};

// Opens one port, identifies the device and closes the port again; none when nothing answered.
std::optional<Deteccao> sondar(Arredores& a, const std::string& porta, const Config& cfg);

// The port the search settled on, what probing found there, or why there is no port to try.
struct Achado {
  Candidata candidata;
  std::optional<Deteccao> det;
  std::optional<Erro> erro;
};
Achado rastrear(Arredores& a, const Config& cfg);

// One serial session. Always ends with an error: the port failed to open or went away, or the
// end-of-session value.
Erro sessao(Arredores& a, const std::string& porta, bool ftdi, bool sondavel, bool confirmada,
            std::optional<Deteccao> det, const Config& cfg);

// The monitor loop, one attempt at a time: pick a port, run a session, show why it ended, wait.
class Monitor {
 public:
  explicit Monitor(Arredores a) : a_(a) {}
  void tentativa();

 private:
  Arredores a_;
  std::string ultimoLogado_;
  bool esquecer_ = true;
};

// The monitor thread's body with the system's ports and clock. Never returns: once the App's stop
// is asked for, it confirms after the attempt under way (a session ends at its next read) and
// then only waits for the process to end.
[[noreturn]] void monitorar(App& app, Despachante& despachante);

}  // namespace tocaviso
