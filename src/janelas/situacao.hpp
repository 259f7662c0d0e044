// The texts the user reads about the device and the last call, made from the App's values: the
// status scene's lines, the tooltip's device part and the set-up result.
#pragma once

#include <string>

#include "configuracao/estado.hpp"

namespace tocaviso {

// The status scene's device line: "A bina está conectada na COM7 (Toptron) e pronta para avisar.",
// "Procurando a bina…", and so on for each phase and reason.
std::string textoDaSituacao(const SituacaoBina& situacao);
// The connected device in short: "COM7, Toptron".
std::string textoDaBina(const SituacaoBina& situacao);
// The last-call line after "Última ligação: ": "51 99988-7766, às 15:10".
std::string textoDaLigacao(const Ligacao& ligacao);

// The number as shown to the user: "51 99988-7766".
std::string formatarTelefone(const std::string& numero);

}  // namespace tocaviso
