// On-hook caller-ID messages (GR-30-CORE single and multiple data message formats), found in a raw
// byte stream or decoded from a modem's "MESG" hex text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "bina/chamada.hpp"

namespace tocaviso {

// The caller a message names: its number, or why it has none.
struct NumeroFsk {
  std::string numero;  // digits only; empty when the message carries no number
  // With an empty number, what the message says of it: a "P" or "O" in the number's place or in
  // the absence-reason parameter, or NaoEnviado for a call set-up message with its date and time
  // and neither. Nenhum when the message says nothing that makes it a call.
  MotivoSemNumero semNumero = MotivoSemNumero::Nenhum;
  // With an empty number, the message's date and time ("03151412"), when it has them.
  std::string dataHora;

  bool ehChamada() const { return !numero.empty() || semNumero != MotivoSemNumero::Nenhum; }
  bool operator==(const NumeroFsk&) const = default;
};

struct ResultadoFsk {
  enum Desfecho { Nenhum = 0, Incompleto = 1, Completo = 2 };
  std::size_t inicio = 0;  // the type byte (Incompleto, Completo)
  std::size_t fim = 0;     // just after the checksum (Completo)
  NumeroFsk chamador;      // Completo; may be no call
  Desfecho desfecho = Nenhum;
  // Nenhum and incompleto: no byte before this one can ever start a message, however many bytes
  // follow; a later search over the same bytes plus new ones may start here.
  std::size_t retomar = 0;
};

// The first complete checksum-valid message in `bytes` at or after `desde`, or the first place
// one may still be arriving. Bytes before `desde` are taken as already known not to start one.
ResultadoFsk acharFSK(std::string_view bytes, std::size_t desde = 0);

// The caller named by one message. `comChecksum` says whether the bytes end with the checksum
// byte.
NumeroFsk numeroFSK(std::string_view mensagem, bool comChecksum);

}  // namespace tocaviso
