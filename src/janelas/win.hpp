// Small Win32 routines shared by the tray, the scene windows and start-up. No Windows types here:
// the header is included by portable code that only runs in the Windows build.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/resultado.hpp"
#include "sistema/relogio.hpp"

namespace tocaviso {

// The message loop of the calling thread; returns on WM_QUIT or when message retrieval fails.
// Like every loop of the program's windows (proximaMensagem) it also takes the quit event once
// vigiarAvisoDeSair was called, and, on the screen's thread, the show request and the chores.
void laco();

// From now on the message loops of this process (the tray's, the scenes', the tray menu's) watch
// the quit event that another copy sets: the one that sees it asks the tray to close (the program
// then ends) and ends the process half a second later in any case.
void vigiarAvisoDeSair();
// The calling thread shows the screen from now on (the tray and every scene run on it): its
// message loops take another start's request to show the running copy, each request running
// `aoPedir` there, and run the chores of agendarNaTela and aCadaIntervalo. No thread waits for
// them: under Wine every thread keeps about 1 MiB resident.
void vigiarPedidoDeMostrar(std::function<void()> aoPedir);
// Runs `tarefa` on the screen's thread, from its message loops, once `quando` has come (later
// rather than sooner: not while the tray menu is open, nor before the tray starts); any thread may
// ask. The call list's writes go here, never on the alerts' way.
void agendarNaTela(Relogio::Instante quando, std::function<void()> tarefa);
// Runs `passo` on the screen's thread every `intervalo` until it returns true: a wait that keeps
// the thread answering its windows, and needs no thread of its own.
void aCadaIntervalo(std::chrono::milliseconds intervalo, std::function<bool()> passo);
// For a process without a tray window: ends with status 0 on the quit event and runs the show
// requests watched on this thread; never returns.
[[noreturn]] void esperarSemBandeja();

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
// A text file (the log), with the handler of its own type and else with the text files' one: Wine
// knows no ".log", and handed one without a handler it tries to run the file itself.
Status abrirTexto(const std::string& caminho);

// Asks the tray window, if it exists yet, to close: the program then ends. Any thread.
void encerrarIcone();

}  // namespace tocaviso
