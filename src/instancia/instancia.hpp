// One running copy per logon session, and the hand-over to a newer copy. The running copy holds the
// named mutex "Local\Tocaviso"; any process asks it to quit through the event "Local\TocavisoSair".
// Only the Windows build has these; start-up reaches them through its services.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/linha_comando.hpp"
#include "base/resultado.hpp"

namespace tocaviso {

// How long a new copy waits for the old one to let go of the mutex, and how often it looks.
inline constexpr int kEsperaPassagemMs = 15000;
inline constexpr int kPassoPassagemMs = 300;

// True when another copy runs. With `esperar`, waits up to 15 s for it to end first. When the
// answer is false this process holds the mutex from then on, until it ends.
bool jaRodando(bool esperar);

// Asks the running copy, if any, to quit. Does not wait.
void avisarParaSair();

// In the running copy: creates the quit event and starts the thread that waits on it. When another
// process sets it, the thread calls `fecharIcone` (the tray removes its icon), waits half a second
// and ends the process with status 0. Without the event nothing is waited for.
void esperarAvisoDeSair(std::function<void()> fecharIcone);
// The same event for a process whose message loops wait on it themselves, without that thread:
// under Wine every thread keeps about 1 MiB resident. Creates it and returns it (a HANDLE that
// lives as long as the process), or null when it cannot be made.
void* criarAvisoDeSair();

// Starts `caminho` with "--segundo-plano", "--pos-troca" and then `extra`, detached, hidden and
// without a console; does not wait for it.
Status relancar(const std::string& caminho, const std::vector<std::string>& extra);

// Whether two paths name the same file: both made absolute, compared without regard to case.
// Links and short names are not resolved.
bool mesmoArquivo(const std::string& a, const std::string& b);

// Whether the running executable is known not to be the installed copy.
bool foraDoLugar();

// Copies the program from `exe` into the profile and registers it with Windows (Run value, reopen
// task, shortcuts, uninstall entry) for the path it will run from, which it returns: the installed
// copy, or `exe` itself when the copy failed. Failures are logged as "aviso:" lines.
std::string instalar(const std::string& exe);

// Undoes the Windows integration and deletes the configuration file; the executable, the log and
// the crash file stay. Nothing registered, or half of it, is no error.
void remover();

}  // namespace tocaviso
