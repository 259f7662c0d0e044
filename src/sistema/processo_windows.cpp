// The hidden start of another program, tried again when the new process died before it ran.
#include "sistema/processo_windows.hpp"

#include <windows.h>

#include "base/formatar.hpp"
#include "base/linha_comando.hpp"
#include "base/utf.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso::sistema {
namespace {

// Under Wine (8.0) about one start in two thousand fails with ERROR_INTERNAL_ERROR ("Internal
// error"): the new process died in Wine's own start-up, before any of its code ran (seen with a
// program that started a child 20 000 times; the same happens to Wine's own tools, as "failed to
// map the shared user data"). Nothing was started, so starting again is safe; a second failure in
// a row was never seen.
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
