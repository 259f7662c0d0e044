// The reopen task "Tocaviso Reabrir": its definition, the file the command-line tool reads, the
// tool's arguments, and the order of the two ways of registering it. The Task Scheduler itself is
// reached through `Agendador` (COM or "schtasks", in tarefa_windows.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/resultado.hpp"

namespace tocaviso {

inline constexpr std::string_view kNomeTarefa = "Tocaviso Reabrir";

// One way into the Task Scheduler's root folder.
class Agendador {
 public:
  virtual ~Agendador() = default;
  // Creates the task or replaces one of the same name.
  virtual Status registrar(const std::string& nome, const std::string& xml) = 0;
  // Deletes the task. Only a failure to reach the scheduler at all is an error for the COM way
  // (a missing task is not); the tool reports its own exit status.
  virtual Status apagar(const std::string& nome) = 0;
  // Whether the task is registered; an error when the scheduler cannot be asked.
  virtual Resultado<bool> existe(const std::string& nome) = 0;
};

// The task definition, schema 1.2: starts `exe` with "--segundo-plano" every minute as the
// logged-on user, ignoring a new run while one goes on. Lines end with LF, none after the last.
std::string xmlReabrir(const std::string& exe);

// The bytes FF FE and the text in UTF-16 little-endian; invalid UTF-8 becomes U+FFFD.
std::string utf16LEbom(std::string_view texto);

// The arguments of "schtasks" (program name excluded) for each job.
std::vector<std::string> argumentosCriarTarefa(const std::string& nome,
                                               const std::string& arquivoXml);
std::vector<std::string> argumentosApagarTarefa(const std::string& nome);

// What a registration leaves to do about the task. It is done apart from the rest (by a process
// of its own): the Task Scheduler may not answer at all, and nothing else needs it.
enum class PassoTarefa {
  Nenhum,     // nothing
  SeFaltar,   // register it when it is not there
  Registrar,  // register it (replacing one of the same name): the Run value names a new file
  Apagar      // delete it: the program is being removed
};

// Through COM first; through the tool only when COM failed.
Status registrarReabrir(const std::string& exe, Agendador& com, Agendador& ferramenta);
// The task as `passo` says, for `exe`; a task that cannot be looked for is registered. A task
// that is not there is no error when deleting.
Status cuidarDaTarefa(const std::string& exe, PassoTarefa passo, Agendador& com,
                      Agendador& ferramenta);
Status removerReabrir(Agendador& com, Agendador& ferramenta);
// Whether the task is registered, through COM, else through the tool; an error when neither
// answers.
Resultado<bool> existeReabrir(Agendador& com, Agendador& ferramenta);
std::vector<std::string> argumentosConsultarTarefa(const std::string& nome);

}  // namespace tocaviso
