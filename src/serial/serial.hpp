// Talking to the caller-ID device: identification of the model and speed on one port, the search
// over the scored ports, the serial session that reads the port into the parser, and the monitor
// loop that runs session after session. The port and the port list come in through
// portas/porta.hpp, the clock through sistema/relogio.hpp, so tests run these loops against
// scripted devices.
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

// Why a session ended, or why the search left no port to run one on.
enum class MotivoFim {
  ConfigAlterada,  // the restart signal came: the configuration changed
  PortasMudaram,   // a port came or went while the session was unconfirmed
  Falha,           // the port did not open or went away, or there was no port to try
};
struct FimDeSessao {
  MotivoFim motivo = MotivoFim::Falha;
  std::optional<Erro> erro;  // what failed, for the log; none when the loop just starts over
  SituacaoBina situacao;     // what the user is shown until the next attempt
};

// What identification found on a port. `inicial` holds everything the device sent at the speed
// handed on, answers included, for the parser to see first, so a call that came during the probe
// is not lost.
struct Deteccao {
  Modelo modelo = Modelo::Auto;  // Auto only straight out of identificar, when nothing answered
  int baud = 0;
  std::string inicial;

  bool operator==(const Deteccao&) const = default;
};

// The speed the search opens every port at, and a session when nothing says otherwise: Toptron
// devices and modems talk at 19200 out of the box.
inline constexpr int kVelocidadePadrao = 19200;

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
// The speed the search probes a port at: the configured one, else the default.
int velocidadeDaBusca(const Config& cfg);
// The speed a session opens its port at.
int velocidadeInicial(const Config& cfg, const std::optional<Deteccao>& det, bool ftdi);

// Everything the port sends for `duracao`. Leaves the port's read time-out at kTempoLeitura, the
// one every other reader uses.
std::string lerPor(PortaSerial& porta, Relogio& relogio, std::chrono::milliseconds duracao);
// Writes to the device as a best effort: a write error only means that no answer will come, and
// the read after it notices a port that went away.
void escrever(PortaSerial& porta, std::string_view bytes);
// Writes `comando` and returns everything the port sends for `escuta`.
std::string perguntar(PortaSerial& porta, Relogio& relogio, std::string_view comando,
                      std::chrono::milliseconds escuta);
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
  std::optional<FimDeSessao> semPorta;
  std::string coletado;
};
Achado rastrear(Arredores& a, const Config& cfg);

// How the port of a session was picked.
enum class OrigemDaPorta {
  Busca,        // by the search: remembered once a device shows itself, the port list watched
                // until then
  Configuracao  // by the shop, in the configuration: never watched, never remembered
};

// One serial session on `porta`, scored as the search scores it. It ends when the port fails to
// open or goes away, or when the loop must start over. A port the scoring rules out (a printer, a
// scale, a Bluetooth link) is listened to and never written to. `coletado`, bytes the search read
// on this port, reaches the parser first.
FimDeSessao sessao(Arredores& a, const Candidata& porta, OrigemDaPorta origem,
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
