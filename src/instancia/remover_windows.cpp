// Removal, from the tray menu or the uninstall entry ("--remover"): the Windows integration, the
// data folder's files (configuration, log with every caller's number, crash file) and the installed
// copy with its folder. What a running process still holds (its own executable on Windows, the
// single-instance lock) goes at the next logon through a RunOnce entry of the user's own: no
// administrator rights either way.
#include <windows.h>

#include <vector>

#include "base/utf.hpp"
#include "diagnostico/log.hpp"
#include "instalacao/copia.hpp"
#include "instalacao/integracao_windows.hpp"
#include "instancia/instancia.hpp"
#include "instancia/tarefa_aparte.hpp"
#include "sistema/pastas.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

// The regular files directly in `pasta`.
std::vector<std::string> arquivosEm(const std::string& pasta) {
  std::vector<std::string> r;
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW(largo(sistema::juntar(pasta, "*")).c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return r;
  do {
    if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      r.push_back(sistema::juntar(pasta, estreito(d.cFileName)));
  } while (FindNextFileW(h, &d));
  FindClose(h);
  return r;
}

// False, with a log line, when the file is still there.
bool apagarArquivo(const std::string& caminho) {
  auto r = sistema::apagar(caminho);
  if (r || r.erro().eh(TipoErro::NaoExiste)) return true;
  logf("aviso: não consegui apagar %s: %v", caminho, r.erro());
  return false;
}

bool pastaSumiu(const std::string& pasta) {
  if (RemoveDirectoryW(largo(pasta).c_str())) return true;
  const DWORD e = GetLastError();
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND;
}

// cmd.exe expands %NAME% even inside quotes; such a folder is left alone rather than guessed at.
bool seguroParaCmd(const std::string& caminho) { return caminho.find('%') == std::string::npos; }

// At the next logon, once no process of the program holds anything: the folders, with what is
// left in them.
void apagarNoProximoLogin(const std::vector<std::string>& pastas) {
  std::string comando;
  for (const std::string& p : pastas) {
    if (!seguroParaCmd(p)) {
      logf("aviso: %s fica: o caminho tem %%", p);
      continue;
    }
    comando += (comando.empty() ? "" : " & ") + std::string("rmdir /s /q \"") + p + "\"";
  }
  if (comando.empty()) return;
  wchar_t sistemaW[MAX_PATH];
  const UINT n = GetSystemDirectoryW(sistemaW, MAX_PATH);
  const std::string cmd = n && n < MAX_PATH
                              ? sistema::juntar(estreito(std::wstring_view(sistemaW, n)), "cmd.exe")
                              : "C:\\Windows\\System32\\cmd.exe";
  RegistroWindows registro;
  auto chave = registro.abrir(std::string(kChaveRunOnce), true);
  Status r = chave ? chave.valor()->gravarTexto(std::string(kValorRun),
                                                "\"" + cmd + "\" /d /q /c " + comando)
                   : Status(chave.erro());
  if (!r) logf("aviso: não consegui deixar a limpeza para o próximo login: %v", r.erro());
}

}  // namespace

void remover() {
  // A reopen task registered after this would reopen a program that is gone.
  pararTarefaAParte();
  // Whatever is left of a half-made installation is removed; what is missing is no error.
  if (auto r = desligar(); !r) logf("aviso: %v", r.erro());
  // The reopen task last, by a process of its own that ends itself after a while: a Task
  // Scheduler that does not answer would hold the removal for ever. A task left behind only
  // starts, once a minute, a file that is gone.
  if (auto exe = sistema::caminhoExecutavel()) {
    if (auto r =
            rodarEscondido(*exe, {"--integrar", "--tarefa=" + textoDoPasso(PassoTarefa::Apagar)});
        !r)
      logf("aviso: a tarefa %q pode ter ficado: %v", kNomeTarefa, r.erro());
  }
  log("Tocaviso removido deste computador");

  std::vector<std::string> ficam;
  // The profile's data folder is the program's own: everything in it goes. When the data lives
  // beside the executable (no profile folder), only the program's own files there.
  const std::string dados = pastaDadosPerfil();
  std::vector<std::string> arquivos;
  if (!dados.empty()) {
    arquivos = arquivosEm(dados);
  } else {
    for (const char* nome :
         {"tocaviso.json", "tocaviso.json.tmp", "tocaviso.log", "tocaviso.log.old", "queda.log",
          "tocaviso.trava", "ligacoes.json", "ligacoes.json.tmp", "ligacoes.json.invalido",
          "relatorio.txt", "relatorio.txt.tmp"})
      arquivos.push_back(sistema::juntar(pastaDados(), nome));
  }
  for (const std::string& a : arquivos) (void)apagarArquivo(a);

  if (auto instalado = caminhoInstalado()) {
    const std::string& exe = instalado.valor();
    for (const char* sufixo : {".old", ".novo", ".novo.parcial"})
      if (sistema::existe(exe + sufixo)) (void)apagarArquivo(exe + sufixo);
    // The running executable cannot be deleted on Windows (it can under Wine); it goes with its
    // folder at the next logon.
    (void)sistema::apagar(exe);
    const std::string pasta = sistema::pasta(exe);
    if (!pastaSumiu(pasta)) ficam.push_back(pasta);
  }
  // The lock file held by this process until it ends keeps the folder for now.
  if (!dados.empty() && !pastaSumiu(dados)) ficam.push_back(dados);
  apagarNoProximoLogin(ficam);
  // From here on nothing is written: a log line would make the log file again, with the notice.
  definirDestinoLog(nullptr);
}

}  // namespace tocaviso
