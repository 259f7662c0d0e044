// Windows command lines: how one argument is quoted so that the child's CommandLineToArgvW (and
// the C runtime's parser) gives it back unchanged.
#pragma once

#include <string>
#include <vector>

namespace tocaviso {

// One argument, quoted only when it must be.
std::string citarArgumento(const std::string& arg);

// The program and its arguments, each quoted, joined by blanks.
std::string linhaDeComando(const std::string& programa, const std::vector<std::string>& args);

}  // namespace tocaviso
