// The single-instance mutex, the quit event and the detached restart, on Win32.
#include <windows.h>

#include <chrono>
#include <thread>
#include <utility>

#include "base/formatar.hpp"
#include "base/utf.hpp"
#include "instalacao/copia.hpp"
#include "instancia/instancia.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

constexpr wchar_t kNomeMutex[] = L"Local\\Tocaviso";
constexpr wchar_t kNomeEvento[] = L"Local\\TocavisoSair";

// Held from the moment this copy becomes the running one until the process ends: the system lets
// go of the name only then, which is what the next copy waits for.
Handle& mutexDaCopia() {
  static Handle h;
  return h;
}

struct Tentativa {
  Handle h;
  bool existia = false;
  DWORD erro = 0;
};

Tentativa criarMutex() {
  Tentativa t;
  t.h = Handle(CreateMutexW(nullptr, FALSE, kNomeMutex));
  // GetLastError right away: the handle's constructor calls nothing, but anything else might.
  t.erro = GetLastError();
  t.existia = t.h && t.erro == ERROR_ALREADY_EXISTS;
  return t;
}

}  // namespace

bool jaRodando(bool esperar) {
  Tentativa t = criarMutex();
  // A copy running with other rights holds the name and refuses us access to it.
  if (!t.h) return t.erro == ERROR_ACCESS_DENIED;
  if (!t.existia) {
    mutexDaCopia() = std::move(t.h);
    return false;
  }
  t.h.fechar();
  if (!esperar) return true;
  const auto prazo =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaPassagemMs);
  for (;;) {
    Sleep(kPassoPassagemMs);
    Tentativa de = criarMutex();
    if (de.h && !de.existia) {
      mutexDaCopia() = std::move(de.h);
      return false;
    }
    // A failed creation counts as the old copy still running.
    if (std::chrono::steady_clock::now() > prazo) return true;
  }
}

void avisarParaSair() {
  Handle evento(OpenEventW(EVENT_MODIFY_STATE, FALSE, kNomeEvento));
  if (evento) SetEvent(evento.get());
}

void esperarAvisoDeSair(std::function<void()> fecharIcone) {
  Handle evento(CreateEventW(nullptr, FALSE, FALSE, kNomeEvento));
  const DWORD erro = GetLastError();
  if (!evento || (erro != ERROR_SUCCESS && erro != ERROR_ALREADY_EXISTS)) return;
  std::thread([evento = std::move(evento), fecharIcone = std::move(fecharIcone)]() mutable {
    // Any end of the wait but the signal (a failed wait) leaves the program running.
    if (WaitForSingleObject(evento.get(), INFINITE) != WAIT_OBJECT_0) return;
    if (fecharIcone) fecharIcone();
    Sleep(500);  // time for the tray to take its icon away
    ExitProcess(0);
  }).detach();
}

void* criarAvisoDeSair() {
  static const Handle evento = [] {
    Handle h(CreateEventW(nullptr, FALSE, FALSE, kNomeEvento));
    const DWORD erro = GetLastError();
    if (erro != ERROR_SUCCESS && erro != ERROR_ALREADY_EXISTS) return Handle();
    return h;
  }();
  return evento.get();
}

Status relancar(const std::string& caminho, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--segundo-plano", "--pos-troca"};
  args.insert(args.end(), extra.begin(), extra.end());
  std::wstring comando = largo(linhaDeComando(caminho, args));  // CreateProcessW may write into it
  std::wstring exe = largo(caminho);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), comando.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &si, &pi)) {
    return Erro(formatar("não foi possível iniciar %s: %s", caminho,
                         sistema::mensagemDoSistema(GetLastError())));
  }
  // Nobody waits for the child: both handles go at once.
  Handle processo(pi.hProcess);
  Handle linhaDeExecucao(pi.hThread);
  return sucesso();
}

bool mesmoArquivo(const std::string& a, const std::string& b) {
  auto absA = sistema::caminhoAbsoluto(a);
  auto absB = sistema::caminhoAbsoluto(b);
  if (!absA || !absB) return false;
  const std::wstring wa = largo(absA.valor()), wb = largo(absB.valor());
  return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                              static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

bool foraDoLugar() {
  auto exe = sistema::caminhoExecutavel();
  if (!exe) return false;
  auto instalado = caminhoInstalado();
  if (!instalado) return false;
  return !mesmoArquivo(*exe, instalado.valor());
}

}  // namespace tocaviso
