// One running copy, and the hand-over to a newer copy. The running copy holds the named mutex
// "Local\Tocaviso" (per logon session) and an exclusive lock on "tocaviso.trava" in the data folder
// (per user): a process that squats the mutex's name with another kind of object, or owns a mutex
// of that name, cannot take the lock, so the two decide together. Any process asks the running copy
// to quit through the event "Local\TocavisoSair" and to show its status through
// "Local\TocavisoMostrar". Only the Windows build has the objects; the decisions are here.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "base/linha_comando.hpp"
#include "base/resultado.hpp"
#include "instalacao/tarefa.hpp"

namespace tocaviso {

// How long a new copy waits for the old one to let go of the mutex, and how often it looks: the
// old copy closes the device's port just before, so every look saved is time the port is heard
// again sooner (a try is three calls into the system).
inline constexpr int kEsperaPassagemMs = 15000;
inline constexpr int kPassoPassagemMs = 20;
// How long the mutex alone (without the lock nor the quit event) is taken for an ending copy's
// before it counts as someone else's: a copy that was killed leaves its handles to the system,
// which closes them in its own order.
inline constexpr int kToleranciaMutexAlheioMs = 2000;

// What creating the mutex gave.
enum class EstadoMutex {
  Criado,        // this process made it
  Existia,       // it was there (a copy of this program, or anyone's mutex of that name)
  AcessoNegado,  // a copy running with other rights holds it
  NomeOcupado,   // the name is another kind of object (an event, a file mapping)
  Falhou         // any other failure
};
// What opening the lock file exclusively gave.
enum class EstadoTrava { Tomada, Ocupada, Indisponivel };

enum class Decisao {
  Unica,       // this process is the running copy
  OutraCopia,  // another copy runs
  CopiaAntiga  // a copy of an older version (the mutex without the lock): ask it to quit, wait
};
// Why, when the log should say so.
enum class MotivoDecisao {
  Nenhum,
  OutraSessao,      // the lock is held while this session's mutex was free
  NomeTomado,       // the mutex's name is another object: the lock alone decides
  MutexAlheio,      // a mutex of that name without lock nor quit event: not a copy of ours
  SemTrava,         // the lock file cannot be had: the mutex alone decides
  SemTravaNemMutex  // neither: this copy runs unguarded
};
struct DecisaoInstancia {
  Decisao decisao;
  MotivoDecisao motivo = MotivoDecisao::Nenhum;
};
// `eventoDeSair`: whether the quit event of a running copy exists (asked only when the mutex is
// there without the lock).
DecisaoInstancia decidirInstancia(EstadoMutex mutex, EstadoTrava trava, bool eventoDeSair);

// True when another copy runs. With `esperar`, waits up to 15 s for it to end first. When the
// answer is false this process holds the mutex from then on, until it ends.
bool jaRodando(bool esperar);

// The way out of the running copy. Start-up gives, once it has them, what must end before the
// single-instance guard goes (the monitor closes its port: the next copy may open it from then on)
// and what comes after (the log on the disk).
void definirFim(std::function<void()> antesDeSoltar, std::function<void()> depois);
// Ends the process with status 0, from any thread and on every way out (the end of the tray, the
// quit signal in a process without one, the quit signal's deadline): what definirFim gave, with
// the guard let go of between them, the mutex before the lock (a copy that looks meanwhile never
// meets the mutex without the lock, which would be someone else's), then the process ends. Only
// the first call does it; any other waits there for the end.
[[noreturn]] void encerrarProcesso();

// A scripted installation's end: this process lets go of the single-instance guard (mutex, then
// lock) while it goes on, so that the copy it started can take over, and waits up to `prazo` for
// that copy to say it listens to a port or searches for the device (anunciarEscuta). Whether it
// did.
bool esperarOutraCopiaEscutar(std::chrono::milliseconds prazo);
// In the running copy, once its monitor runs: what esperarOutraCopiaEscutar waits for.
void anunciarEscuta();

// Asks the running copy, if any, to quit. Does not wait.
void avisarParaSair();

// Asks the running copy to show its status scene, giving it the right to come to the foreground;
// false when no running copy took the request within a second or two.
bool pedirParaMostrar();
// In the running copy: the event those requests set, for the message loop of the thread that shows
// the scenes to wait on (no thread of its own: under Wine every thread keeps about 1 MiB resident).
// Created once, left unset, and kept for the life of the process (a HANDLE); null (logged) when it
// cannot be made. Manual reset: whoever takes a request resets it, which is how the start that
// asked knows it was taken.
void* criarPedidoDeMostrar();

// In the running copy: the quit event another process sets, for the message loops to wait on
// (no thread waits for it: under Wine every thread keeps about 1 MiB resident). Creates it and
// returns it (a HANDLE that lives as long as the process), or null when it cannot be made.
void* criarAvisoDeSair();

// Starts `caminho` with "--segundo-plano", "--pos-troca" and then `extra`, detached, hidden and
// without a console. The new copy asks the running one to quit once it is ready to take over (its
// start-up done up to the single-instance step): in the running copy (one that watches the quit
// signal, a restart), this returns only then, or after kEsperaPassagemMs, so the device's port is
// heard until the new copy can open it; elsewhere it does not wait.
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

// Registers `exe` with Windows as `modo` says, all but the reopen task, and returns what is left
// to do about the task (cuidarDaTarefa, in a process of its own: the Task Scheduler may not
// answer, and nothing else waits for it). Failures are logged as "aviso:" lines.
PassoTarefa registrar(const std::string& exe, Registro modo);

// Undoes the Windows integration (the reopen task last, by a process of its own that gives up on a
// Task Scheduler that does not answer) and deletes the data folder's files (configuration, log,
// crash file) and the installed copy with its folder; what a running process still holds goes at
// the next logon (a RunOnce entry of the user's). Nothing registered, or half of it, is no error.
// The log is closed afterwards: the lines after it would make the file again.
void remover();

}  // namespace tocaviso
