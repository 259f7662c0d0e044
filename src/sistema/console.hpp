// The standard output and error of a program that has no console of its own (the executable is a
// GUI-subsystem program): an inherited pipe or file, else the console of the one that started it.
#pragma once

#include <string_view>

namespace tocaviso::sistema {

enum class Fluxo { Saida, Erro };

// Writes UTF-8 text to the standard output or error. A redirected handle (a pipe, a file) gets the
// bytes as they are; a console gets them as UTF-16, whatever its code page. Without a handle (a
// GUI program started from a cmd window), the parent's console is borrowed for this text alone.
// Nothing happens when there is nowhere to write.
void escreverConsole(Fluxo fluxo, std::string_view texto);

}  // namespace tocaviso::sistema
