// The files embedded in the executable (fonts and logo), by resource id. On Windows they live in
// the resource section; the native build embeds the same bytes as arrays.
#pragma once

#include <string_view>

namespace tocaviso {

enum class Recurso { FonteMedia = 101, FonteNegrito = 102, Logo = 103 };

// The bytes of a resource; empty when it is missing. The memory lives as long as the process.
std::string_view dadosRecurso(Recurso r);

}  // namespace tocaviso
