// What the program knows about the device and the calls, as values: the monitor and the dispatcher
// write them into the App (the call list keeps the calls), the tray, the scenes and the log make
// their texts from them.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "bina/chamada.hpp"
#include "bina/modelo.hpp"

namespace tocaviso {

// Where the device search stands.
enum class Fase {
  Procurando,   // no port is being listened to (see MotivoSemBina for why)
  Escutando,    // a port is open, but no device has shown itself on it yet
  Conectada,    // a device answered a probe or sent a valid call
  Desconectada  // the port in use went away
};

// Why the last search or session left no port to listen to.
enum class MotivoSemBina {
  Nenhum,         // still searching, nothing went wrong
  NenhumaPorta,   // the system has no serial port at all
  SoImpressoras,  // every port looks like a printer, a scale or Bluetooth
  PortaNaoAbriu,  // the chosen port could not be opened (held by another program)
};

struct SituacaoBina {
  Fase fase = Fase::Procurando;
  std::string porta;             // empty while searching without a port
  Modelo modelo = Modelo::Auto;  // the model in use; Auto when none was identified
  MotivoSemBina motivo = MotivoSemBina::Nenhum;
  // The port looks like a printer, a scale or a Bluetooth link, but the shop chose it: it is
  // listened to and never written to, so a device on it is neither asked nor prepared.
  bool soEscuta = false;

  bool operator==(const SituacaoBina&) const = default;
};

// How far a call's alert got.
enum class EtapaAviso {
  NaoEnviado,  // no alert is sent for this call (no usable number)
  Enviando,    // being sent, retries included
  Entregue,
  Falhou,
};

// Why an alert did not reach the web system.
enum class FalhaAviso {
  Nenhuma,
  SemConexao,        // no route, name not found, connection refused or dropped
  TempoEsgotado,     // the system took too long to answer
  StatusHttp,        // the system answered with an error status
  Certificado,       // the system's certificate was refused
  EnderecoInvalido,  // the alert address cannot be used
  Interrompido,      // the program ended before the answer came (an alert in flight is lost)
  Outra,
};

struct DestinoAviso {
  EtapaAviso etapa = EtapaAviso::NaoEnviado;
  FalhaAviso falha = FalhaAviso::Nenhuma;
  int statusHttp = 0;  // the last answer's status when one came (delivered or StatusHttp), else 0

  bool operator==(const DestinoAviso&) const = default;
};

// The test alert the user sent from the screen, to see the way to the web system work. It is no
// call: it enters neither the call list nor the last call, and no repeat check applies to it.
struct TesteDeAviso {
  std::uint64_t vez = 0;  // which request: one per test asked for
  std::string numero;     // the test number sent, normalised
  DestinoAviso aviso;     // Enviando until the last attempt ended
  std::string resposta;   // the start of the system's answer, when one came

  bool operator==(const TesteDeAviso&) const = default;
};

// The ids of the calls the call list read from its file, apart from those the App gives this run's
// calls (1 on, one a call): a call keeps one id from the device to the screen.
inline constexpr std::uint64_t kPrimeiroIdLido = std::uint64_t{1} << 62;

// One call as the program saw it.
struct Ligacao {
  std::uint64_t id = 0;  // the App's for this run's calls, kPrimeiroIdLido on for calls read
  std::string numero;    // normalised; empty when the device's number is no phone number
  std::string recebido;  // the number as the device gave it
  // Why the device gave no number at all (a withheld or unavailable caller): the phone rang, and
  // no alert can be sent. Nenhum for every call with a number, or with text that is none.
  MotivoSemNumero semNumero = MotivoSemNumero::Nenhum;
  std::tm hora{};     // local time of arrival
  std::string porta;  // the port and model it came from
  Modelo modelo = Modelo::Auto;
  DestinoAviso aviso;
};

}  // namespace tocaviso
