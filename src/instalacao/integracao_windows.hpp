// The system's side of the integration: the current user's registry, the Task Scheduler through COM
// and through "schtasks", and the shell's link object. Windows-only header; the tests build an
// `Integracao` from these, with a scheduler class that does not exist to make COM fail.
#pragma once

#include <windows.h>

#include <string>

#include "instalacao/integracao.hpp"

namespace tocaviso {

class RegistroWindows : public RegistroUsuario {
 public:
  Resultado<std::unique_ptr<ChaveUsuario>> abrir(const std::string& caminho, bool criar) override;
  Status apagarArvore(const std::string& caminho) override;
};

// Task Scheduler 2.0 in a multithreaded apartment of the calling thread. `classe` is the
// scheduler's class id; any other makes every call fail as when COM cannot be had.
class AgendadorCom : public Agendador {
 public:
  explicit AgendadorCom(const CLSID& classe);
  Status registrar(const std::string& nome, const std::string& xml) override;
  Status apagar(const std::string& nome) override;
  Resultado<bool> existe(const std::string& nome) override;

 private:
  CLSID classe_;
};

// The system's schtasks.exe (from the system folder, never from the search path, which starts at
// the folder of a downloaded executable), with the definition in a temporary UTF-16 file.
class AgendadorSchtasks : public Agendador {
 public:
  Status registrar(const std::string& nome, const std::string& xml) override;
  Status apagar(const std::string& nome) override;
  // "schtasks /query" ends with a non-zero status for a missing task and for every other failure
  // alike: any failure counts as missing, and registering again is harmless.
  Resultado<bool> existe(const std::string& nome) override;
};

// The shell's link object (IShellLinkW + IPersistFile) in a single-threaded apartment.
class AtalhosShell : public Atalhos {
 public:
  Resultado<std::vector<std::string>> pastas() override;
  Status criar(const std::string& lnk, const std::string& alvo) override;
  Status apagar(const std::string& lnk) override;
  bool existe(const std::string& lnk) override;
};

// Starts `programa` with `args`, hidden and without a console, and waits for it; a failed start or
// a non-zero exit status is the error (of kind TempoEsgotado when it did not end within a minute
// and was ended).
Status rodarEscondido(const std::string& programa, const std::vector<std::string>& args);

// The HRESULT as the messages print it: "COM 0x80070005".
std::string textoHresult(HRESULT hr);

}  // namespace tocaviso
