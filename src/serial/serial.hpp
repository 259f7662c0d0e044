// Talking to the caller-ID device: identification of the model and speed on one port, the search
// over the scored ports, the serial session that reads the port into the parser, and the monitor
// loop that runs session after session. The port and the port list come in through
// portas/porta.hpp, the clock through sistema/relogio.hpp, so tests run these loops against scripted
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

#include "base/resultado.hpp"
#include "bina/dispositivos.hpp"
#include "bina/parser.hpp"
#include "configuracao/app.hpp"
#include "configuracao/config.hpp"
#include "portas/porta.hpp"
#include "portas/rastreio.hpp"
#include "sistema/relogio.hpp"

namespace tocaviso {

// Why the search or a session left no device to listen to: the error for the log, and the device
// status the user is shown until the next attempt.
struct Falha {
  Erro erro;
  SituacaoBina situacao;
};
// What ends a session so that the loop starts over at once: the configuration changed, or the ports
// did while unconfirmed. Known by its kind, never by its text.
Falha fimDeSessao();

// What identification found on a port. `inicial` holds what the device sent at the speed handed on,
// for the parser to see first, so a call that came during the probe is not lost.
struct Deteccao {
  Modelo modelo = Modelo::Auto;  // Auto only straight out of identificar, when nothing answered
  int baud = 0;
  std::string inicial;

  bool operator==(const Deteccao&) const = default;
};

// How long each device takes to answer its probe, with a margin.
inline constexpr std::chrono::milliseconds kEscutaToptron{800};
inline constexpr std::chrono::milliseconds kEscutaIcBox{1200};
inline constexpr std::chrono::milliseconds kEscutaModem{1000};

// After unreadable data, the next speed to try; after the last comes the first.
inline constexpr std::array<int, 8> kRotacaoVelocidades = {9600,  1200,  2400,  4800,
                                                           19200, 38400, 57600, 115200};

// Bytes that make no sense as text: at least 4 of them, and at least a third neither CR, LF nor
// printable ASCII. The sign of a wrong line speed.
bool ehLixo(std::string_view bytes);

// What the garbage test needs of a burst, counted as the bytes arrive: a device that never pauses
// must not make the session keep its bytes until the silence.
class ContagemRajada {
 public:
  void somar(std::string_view bytes);
  bool vazia() const { return bytes_ == 0; }
  bool ehLixo() const;
  void limpar() { bytes_ = estranhos_ = 0; }

 private:
  size_t bytes_ = 0;
  size_t estranhos_ = 0;  // neither CR, LF nor printable ASCII
};
// The speed after `baud` in the rotation; a speed outside it stays.
int proximaVelocidade(int baud);
// The speed a session opens its port at.
int velocidadeInicial(const Config& cfg, const std::optional<Deteccao>& det, bool ftdi);

// Everything the port sends for `duracao`. Leaves the port's read time-out at kTempoLeitura, the
// one every other reader uses.
std::string lerPor(PortaSerial& porta, Relogio& relogio, std::chrono::milliseconds duracao);
// Asks each known device in turn and tells the model from its answer; Auto when none answered.
// The port is open at `baud`; `fixa` forbids trying other speeds. `aoPassarEtapa` is called after
// each listening window (or speed skipped) that identified nothing: every port goes through the
// same windows in the same order, so the search compares ports by how far they got.
Deteccao identificar(PortaSerial& porta, Relogio& relogio, int baud, bool fixa,
                     const std::function<void()>& aoPassarEtapa = {});
// Sets a Toptron's clock to the local time; write errors are ignored, nothing is read.
void acertarRelogioToptron(PortaSerial& porta, Relogio& relogio);

// What the search, the session and the loop work with.
using EntregaChamada = std::function<void(const Chamada&)>;
struct Arredores {
  App& app;
  EntregaChamada entregar;  // whoever started the monitor takes each call
  SistemaSerial& sistema;
  Relogio& relogio;
};

// How far one port's probe has got while the search probes every candidate at once.
struct ProgressoSonda {
  int etapas = 0;               // listening windows passed without an answer
  bool terminou = false;        // identification over, or the port did not open
  std::optional<Deteccao> det;  // the answer, given in window `etapas`
};
// Which candidate's answer stands, given in rank order. An answer wins once every better-ranked
// port has finished without one or has passed that same window without one: ports answering in
// the same window go by rank, as the sequential search did, and a silent port ranked above
// costs no more than the window the device answered in.
struct DecisaoSondagem {
  bool decidida = false;
  std::optional<size_t> vencedora;  // none: nobody answered
};
DecisaoSondagem decidirSondagem(const std::vector<ProgressoSonda>& progresso);

// The port the search settled on, what probing found there, or why there is no port to try.
// `coletado` is what that port sent during a probe that identified nothing, for the parser.
struct Achado {
  Candidata candidata;
  std::optional<Deteccao> det;
  std::optional<Falha> falha;
  std::string coletado;
};
Achado rastrear(Arredores& a, const Config& cfg);

// One serial session. Always ends with a failure: the port failed to open or went away, or the
// end-of-session value. `coletado`, bytes the search read on this port, reaches the parser first.
Falha sessao(Arredores& a, const std::string& porta, bool ftdi, bool sondavel, bool confirmada,
             std::optional<Deteccao> det, const Config& cfg, std::string coletado = {});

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

// The monitor thread's body with the system's ports and clock, handing each call to `entregar`.
// Never returns: once the App's stop is asked for, it confirms after the attempt under way (a
// session ends at its next read) and then only waits for the process to end.
[[noreturn]] void monitorar(App& app, EntregaChamada entregar);

}  // namespace tocaviso
