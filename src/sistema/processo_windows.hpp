// Starting another program hidden and without a console: the restart, the installed copy, the
// program's own registration job and schtasks. Windows-only header.
#pragma once

#include <string>
#include <vector>

#include "base/resultado.hpp"
#include "sistema/raii_windows.hpp"

namespace tocaviso::sistema {

// Starts `programa` with `args` (quoted as Windows command lines require), its window hidden and
// with no console (CREATE_NO_WINDOW), inheriting no handle, the environment and the current
// folder. Returns the process's handle; the error names the program and says the system's reason.
Resultado<Handle> iniciarEscondido(const std::string& programa,
                                   const std::vector<std::string>& args);

}  // namespace tocaviso::sistema
