// The installed copy in the user's profile, without administrator rights.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "base/resultado.hpp"

namespace tocaviso {

// Full path of the installed executable (LOCALAPPDATA\Programs\Tocaviso\tocaviso.exe); creates the
// install folder when missing. Fails with "sem LOCALAPPDATA" when the variable is empty or unset.
Resultado<std::string> caminhoInstalado();

// Copies the running executable to the installed path through a ".novo" file, setting a running
// installed copy aside as ".old". Returns the path to run from: the installed one on success, the
// given one (with the error) on failure.
std::pair<std::string, std::optional<Erro>> instalarCopia(const std::string& origem);

}  // namespace tocaviso
