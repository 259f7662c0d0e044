#include "instalacao/copia.hpp"

namespace tocaviso {

// Executables here carry no version resource.
std::optional<Versao> versaoDoArquivo(const std::string&) { return std::nullopt; }

}  // namespace tocaviso
