// The system's serial ports as the rest of the program sees them: one open port, and the facility
// that opens and lists them. porta_windows.cpp and porta_posix.cpp implement them; tests bring
// fakes.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.hpp"
#include "portas/rastreio.hpp"

namespace tocaviso {

// Every read, in probes and sessions alike, waits at most this long: short enough that the session
// notices the restart signal promptly, long enough not to spin.
inline constexpr std::chrono::milliseconds kTempoLeitura{200};
inline constexpr std::size_t kTamanhoLeitura = 256;

// One open serial port, 8 data bits, no parity, 1 stop bit, DTR and RTS raised, no flow control.
// Closed when the object goes.
class PortaSerial {
 public:
  virtual ~PortaSerial() = default;
  // Sets the line speed, with 8 data bits; the other line settings stay as they are.
  [[nodiscard]] virtual Status definirModo(int baud) = 0;
  // A read returns at once with the bytes already there, or after `prazo` with none.
  [[nodiscard]] virtual Status definirTempoLeitura(std::chrono::milliseconds prazo) = 0;
  // Up to n bytes; 0 after the time-out. An error means the port is gone.
  [[nodiscard]] virtual Resultado<std::size_t> ler(char* destino, std::size_t n) = 0;
  [[nodiscard]] virtual Status escrever(std::string_view bytes) = 0;
  // From any thread: the read waiting now returns at once, and every later one too, with an
  // error; the bytes already taken from the device stay for the port's next opening. For a probe
  // the search no longer needs, so its port is free without waiting out its read time-out.
  virtual void interromper() = 0;
};

// The system's serial ports: opening one exclusively, and listing them.
class SistemaSerial {
 public:
  virtual ~SistemaSerial() = default;
  [[nodiscard]] virtual Resultado<std::unique_ptr<PortaSerial>> abrir(const std::string& nome,
                                                                      int baud) = 0;
  [[nodiscard]] virtual Resultado<std::vector<InfoPorta>> enumerar() = 0;
};

// The system's serial port by name ("COM3", or a device path), opened exclusively at a speed.
Resultado<std::unique_ptr<PortaSerial>> abrirPortaSerial(const std::string& nome, int baud);
// The real facility: abrirPortaSerial and enumerarPortas.
SistemaSerial& sistemaSerialReal();

}  // namespace tocaviso
