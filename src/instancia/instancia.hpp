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

// Starts `caminho` with "--segundo-plano", "--pos-troca" and then `extra`, detached, hidden and
// without a console; does not wait for it.
Status relancar(const std::string& caminho, const std::vector<std::string>& extra);

// Whether two paths name the same file: both made absolute, compared without regard to case.
// Links and short names are not resolved.
bool mesmoArquivo(const std::string& a, const std::string& b);

// Whether the running executable is known not to be the installed copy.
bool foraDoLugar();

// How much of the Windows integration a start writes for the file it runs from.
enum class Registro {
  Completo,      // a new installation: Run value, reopen task, shortcuts, uninstall entry
  OQueFalta,     // a deliberate start: what a "cleaner" took away, and the uninstall entry
  SoDesinstalar  // a start by Windows: the uninstall entry refreshed, nothing else added
};

// Registers `exe` with Windows as `modo` says. Failures are logged as "aviso:" lines.
void registrar(const std::string& exe, Registro modo);

// Undoes the Windows integration and deletes the configuration file; the executable, the log and
// the crash file stay. Nothing registered, or half of it, is no error.
void remover();

}  // namespace tocaviso
