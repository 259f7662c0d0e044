// The format of "ligacoes.json": one object holding the list of calls, newest first. Pure, so the
// encoding is tested apart from the disk.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.hpp"
#include "estado/estado.hpp"

namespace tocaviso::historico {

// The file's text for these calls, in the order given (newest first). The ids are not written, nor
// the device's text of a call that has a number.
std::string codificar(const std::vector<Ligacao>& ligacoes);

// The calls of a file's text, in its order, with no ids yet. Anything that does not fit (not JSON,
// a field of the wrong type, an outcome the program does not know) fails the whole file, which is
// then kept aside rather than half read and rewritten.
Resultado<std::vector<Ligacao>> decodificar(std::string_view texto);

}  // namespace tocaviso::historico
