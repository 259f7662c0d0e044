// On-hook caller-ID messages (GR-30-CORE single and multiple data message formats), found in a raw
// byte stream or decoded from a modem's "MESG" hex text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tocaviso {

struct ResultadoFsk {
  enum Desfecho { Nenhum = 0, Incompleto = 1, Completo = 2 };
  std::size_t inicio = 0;  // the type byte (incompleto, completo)
  std::size_t fim = 0;     // just after the checksum (completo)
  std::string numero;      // may be empty (completo)
  Desfecho desfecho = Nenhum;
};

// The first complete checksum-valid message in `bytes`, or the first place one may still be
// arriving.
ResultadoFsk acharFSK(std::string_view bytes);

// The caller's number carried by one message, or "" when it has none that is all digits.
// `comChecksum` says whether the bytes end with the checksum byte.
std::string numeroFSK(std::string_view mensagem, bool comChecksum);

}  // namespace tocaviso
