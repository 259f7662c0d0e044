// On-hook caller-ID messages (GR-30-CORE single and multiple data message formats), found in a raw
// byte stream or decoded from a modem's "MESG" hex text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tocaviso {

struct ResultadoFsk {
  enum Desfecho { Nenhum = 0, Incompleto = 1, Completo = 2 };
  std::size_t inicio = 0;  // the type byte (Incompleto, Completo)
  std::size_t fim = 0;     // just after the checksum (Completo)
  std::string numero;      // may be empty (Completo)
  Desfecho desfecho = Nenhum;
  // Nenhum and incompleto: no byte before this one can ever start a message, however many bytes
  // follow; a later search over the same bytes plus new ones may start here.
  std::size_t retomar = 0;
};

// The first complete checksum-valid message in `bytes` at or after `desde`, or the first place
// one may still be arriving. Bytes before `desde` are taken as already known not to start one.
ResultadoFsk acharFSK(std::string_view bytes, std::size_t desde = 0);

// The caller's number carried by one message, or "" when it has none that is all digits.
// `comChecksum` says whether the bytes end with the checksum byte.
std::string numeroFSK(std::string_view mensagem, bool comChecksum);

}  // namespace tocaviso
