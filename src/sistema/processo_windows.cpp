// The hidden start of another program, tried again when the new process died before it ran.
#include "sistema/processo_windows.hpp"

#include <windows.h>

#include "base/formatar.hpp"
#include "base/linha_comando.hpp"
#include "base/utf.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso::sistema {
namespace {

// Under Wine (8.0) a start now and then fails with ERROR_INTERNAL_ERROR ("Internal error"): the new
// process died in Wine's own start-up, before any of its code ran (1 start in 20 000 of a program
// that started a child in a loop; more often on a loaded machine, where a restart from the tray
// failed so in 1 test run in 40; Wine's own tools fail the same way, saying "failed to map the
// shared user data"). Nothing of the program was started, so starting again is safe.
constexpr int kTentativas = 3;
constexpr DWORD kPausaMs = 100;

}  // namespace

Resultado<Handle> iniciarEscondido(const std::string& programa,
                                   const std::vector<std::string>& args) {
  const std::wstring exe = largo(programa);
  DWORD erro = 0;
  for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
    if (tentativa > 0) Sleep(kPausaMs);
    std::wstring linha = largo(linhaDeComando(programa, args));  // CreateProcessW may write into it
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(exe.c_str(), linha.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                       nullptr, nullptr, &si, &pi)) {
      Handle linhaDeExecucao(pi.hThread);
      return Handle(pi.hProcess);
    }
    erro = GetLastError();
    if (erro != ERROR_INTERNAL_ERROR) break;
  }
  return Erro(formatar("não foi possível iniciar %s: %s", programa, mensagemDoSistema(erro)));
}

}  // namespace tocaviso::sistema
