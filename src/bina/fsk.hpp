// On-hook caller-ID messages (GR-30-CORE single and multiple data message formats), found in a raw
// byte stream or decoded from a modem's "MESG" hex text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tocaviso {

struct resultadoFSK {
  enum Desfecho { nenhum = 0, incompleto = 1, completo = 2 };
  std::size_t inicio = 0;  // the type byte (incompleto, completo)
  std::size_t fim = 0;     // just after the checksum (completo)
  std::string numero;      // may be empty (completo)
  Desfecho desfecho = nenhum;
};

// The first complete checksum-valid message in `bytes`, or the first place one may still be arriving.
resultadoFSK acharFSK(std::string_view bytes);

// The caller's number carried by one message, or "" when it has none that is all digits.
// `comChecksum` says whether the bytes end with the checksum byte.
std::string numeroFSK(std::string_view mensagem, bool comChecksum);

}  // namespace tocaviso
