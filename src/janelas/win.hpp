// Small Win32 routines shared by the tray, the scene windows and start-up. No Windows types here:
// the header is included by portable code that only runs in the Windows build.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/resultado.hpp"

namespace tocaviso {

// The message loop of the calling thread; returns on WM_QUIT or when message retrieval fails.
// Once vigiarAvisoDeSair was called it also watches the running copy's quit event.
void laco();

// From now on the message loops of this process (the tray's, the scenes') watch the quit event
// that another copy sets: the one that sees it asks the tray to close (the program then ends) and
// ends the process half a second later in any case, as the thread that waited for it did.
void vigiarAvisoDeSair();
// For a process without a tray window: waits for the quit event and ends with status 0; never
// returns (without the event it waits forever).
[[noreturn]] void esperarSoOAvisoDeSair();

// Writes to the standard output (erro false) or error. A GUI program has no console of its own:
// when the handle is missing, the console of the parent (a cmd window) is borrowed for the text.
void escreverConsole(bool erro, std::string_view texto);
// The next line of the standard input, without its line end (CR LF or LF), as UTF-8; nothing at
// the end of the input, on a read error or when the program has no standard input (a GUI program
// started without redirection).
std::optional<std::string> lerLinhaConsole();

// Hands a file or an address to the shell to open with its default handler; an error when the
// shell could not (no such file, no handler).
Status abrirArquivo(const std::string& caminho);

// Asks the tray window, if it exists yet, to close: the program then ends. Any thread.
void encerrarIcone();

}  // namespace tocaviso
