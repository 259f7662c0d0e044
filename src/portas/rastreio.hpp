// Serial ports as candidates for the caller-ID device: the enumeration record, the score of each
// port, the scored list and its fingerprint. The enumeration itself lives in rastreio_windows.cpp
// (SetupAPI) and rastreio_posix.cpp (sysfs); everything else here is pure.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.hpp"

namespace tocaviso {

// One serial port with its score.
struct Candidata {
  std::string nome;     // "COM3"
  std::string detalhe;  // "USB 0403:6001 USB Serial Port" for USB ports, else empty
  int pontos = 0;       // higher is more likely; 0 or less rules the port out
  std::string motivo;   // the reason for the score, shown to the user
  bool sondavel = false;
  bool ftdi = false;

  bool operator==(const Candidata&) const = default;
};

// What the system tells about one serial port.
struct InfoPorta {
  std::string nome;  // "COM3"
  bool usb = false;
  std::string vid;  // 4 hex characters from the instance id, empty when not USB
  std::string pid;
  std::string descricao;  // the friendly name the system shows for the port

  bool operator==(const InfoPorta&) const = default;
};

// The vendor and product ids in a device instance id, in either of the forms Windows gives a USB
// serial port: USB\VID_1A86&PID_7523\... or, under FTDI's own bus driver,
// FTDIBUS\VID_0403+PID_6001+...
struct IdsUSB {
  bool usb = false;
  std::string vid;  // upper case
  std::string pid;
};
IdsUSB lerIdInstancia(std::string_view instancia);

struct Pontuacao {
  int pontos = 0;
  std::string motivo;
  bool sondavel = false;

  bool operator==(const Pontuacao&) const = default;
};

// The score of one port. `ultima` is the port where the device last worked, or empty.
Pontuacao pontuar(const std::string& nome, bool usb, const std::string& vid,
                  const std::string& descricao, const std::string& ultima);

// The system's serial ports whose names begin with "COM" (on Windows), in enumeration order.
using EnumeradorPortas = std::function<Resultado<std::vector<InfoPorta>>()>;
Resultado<std::vector<InfoPorta>> enumerarPortas();

// Whether the scoring rules the port out: it looks like a printer, a scale or a Bluetooth link.
// Such a port is never written to.
inline bool ehDescartada(const Candidata& c) { return c.pontos <= 0; }

// Every port of an enumeration, scored, best first; ties keep enumeration order. A failed
// enumeration counts as no port at all.
std::vector<Candidata> candidatasDe(const Resultado<std::vector<InfoPorta>>& lista,
                                    const std::string& preferida);
// The same over the system's enumeration.
std::vector<Candidata> candidatas(const std::string& preferida);
// The port of that name in a scored list, the name compared without case. One the list lacks is
// scored by its name alone, as a port nothing is known about.
Candidata candidataDaPorta(const std::vector<Candidata>& lista, const std::string& nome);

// The fingerprint of the set of ports: the names sorted and joined with ",". Two fingerprints are
// equal exactly when the same ports are present.
std::string nomesDe(const std::vector<Candidata>& lista);
std::string nomesDasPortas(const EnumeradorPortas& enumerar);
std::string nomesDasPortas();

}  // namespace tocaviso
