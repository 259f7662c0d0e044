// The single-instance mutex, the quit event and the detached restart, on Win32.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

#include "base/formatar.hpp"
#include "base/utf.hpp"
#include "diagnostico/log.hpp"
#include "instalacao/copia.hpp"
#include "instancia/instancia.hpp"
#include "instancia/tarefa_aparte.hpp"
#include "sistema/pastas.hpp"
#include "sistema/processo_windows.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

constexpr wchar_t kNomeMutex[] = L"Local\\Tocaviso";
constexpr wchar_t kNomeEvento[] = L"Local\\TocavisoSair";
constexpr wchar_t kNomeMostrar[] = L"Local\\TocavisoMostrar";
// Set by the running copy once its monitor runs, for a scripted installation that waits for it.
constexpr wchar_t kNomeEscutando[] = L"Local\\TocavisoEscutando";
// How long a start waits for the running copy to take its request to show itself.
constexpr int kEsperaMostrarMs = 2000;

// Held from the moment this copy becomes the running one until it ends (encerrarProcesso lets go
// of it): what the next copy waits for.
struct Guarda {
  Handle mutex;
  Handle trava;
};
Guarda& guarda() {
  static Guarda g;
  return g;
}

// What encerrarProcesso runs around letting go of the guard.
struct Fim {
  std::mutex mu;
  std::function<void()> antesDeSoltar, depois;
  std::atomic<bool> comecou{false};
};
Fim& fim() {
  static Fim f;
  return f;
}

// The quit event once this process watches it (criarAvisoDeSair): it is then the running copy.
std::atomic<HANDLE>& avisoDeSair() {
  static std::atomic<HANDLE> h{nullptr};
  return h;
}
HANDLE avisoDeSairCriado() { return avisoDeSair().load(); }

struct Tentativa {
  Handle mutex, trava;
  DecisaoInstancia decisao{Decisao::OutraCopia};
};

EstadoMutex criarMutex(Handle& h) {
  h = Handle(CreateMutexW(nullptr, FALSE, kNomeMutex));
  // GetLastError right away: the handle's constructor calls nothing, but anything else might.
  const DWORD erro = GetLastError();
  if (h) return erro == ERROR_ALREADY_EXISTS ? EstadoMutex::Existia : EstadoMutex::Criado;
  if (erro == ERROR_ACCESS_DENIED) return EstadoMutex::AcessoNegado;
  // An event, a semaphore or a file mapping under the name.
  if (erro == ERROR_INVALID_HANDLE) return EstadoMutex::NomeOcupado;
  return EstadoMutex::Falhou;
}

std::string caminhoTrava() { return sistema::juntar(pastaDados(), "tocaviso.trava"); }

EstadoTrava tomarTrava(Handle& h) {
  // No sharing but deletion: any other open fails while this copy runs, and the removal may still
  // delete the file (it goes when the last handle closes).
  h = Handle(CreateFileW(largo(caminhoTrava()).c_str(), GENERIC_READ | GENERIC_WRITE,
                         FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (h) return EstadoTrava::Tomada;
  const DWORD erro = GetLastError();
  if (erro == ERROR_SHARING_VIOLATION || erro == ERROR_LOCK_VIOLATION) return EstadoTrava::Ocupada;
  return EstadoTrava::Indisponivel;
}

bool eventoDeSairExiste() {
  Handle e(OpenEventW(SYNCHRONIZE, FALSE, kNomeEvento));
  return static_cast<bool>(e);
}

Tentativa tentar() {
  Tentativa t;
  const EstadoMutex m = criarMutex(t.mutex);
  const EstadoTrava trava = tomarTrava(t.trava);
  const bool semTrava = m == EstadoMutex::Existia || m == EstadoMutex::AcessoNegado;
  t.decisao =
      decidirInstancia(m, trava, semTrava && trava == EstadoTrava::Tomada && eventoDeSairExiste());
  return t;
}

void logarMotivo(MotivoDecisao m) {
  switch (m) {
    case MotivoDecisao::Nenhum:
      break;
    case MotivoDecisao::OutraSessao:
      logf(
          "outra cópia do Tocaviso já roda para este usuário em outra sessão (%s em uso): esta "
          "não sobe",
          caminhoTrava());
      break;
    case MotivoDecisao::NomeTomado:
      log("aviso: o nome Local\\Tocaviso é de outro objeto do sistema; a trava do arquivo garante "
          "uma cópia só");
      break;
    case MotivoDecisao::MutexAlheio:
      log("aviso: Local\\Tocaviso existe sem ser de uma cópia do Tocaviso; a trava do arquivo "
          "garante uma cópia só");
      break;
    case MotivoDecisao::SemTrava:
      logf("aviso: não consegui abrir %s: %s; só o Local\\Tocaviso decide se já há uma cópia",
           caminhoTrava(), sistema::mensagemDoSistema(GetLastError()));
      break;
    case MotivoDecisao::SemTravaNemMutex:
      logf(
          "aviso: nem Local\\Tocaviso nem %s puderam ser usados: sigo sem saber se há outra "
          "cópia",
          caminhoTrava());
      break;
  }
}

bool ficarCom(Tentativa& t) {
  if (t.decisao.decisao != Decisao::Unica) return false;
  guarda().mutex = std::move(t.mutex);
  guarda().trava = std::move(t.trava);
  return true;
}

}  // namespace

bool jaRodando(bool esperar) {
  Tentativa t = tentar();
  if (ficarCom(t)) {
    logarMotivo(t.decisao.motivo);
    return false;
  }
  if (!esperar) {
    logarMotivo(t.decisao.motivo);
    return true;
  }
  const auto prazo =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaPassagemMs);
  // Since when the mutex has been seen alone, on every look; none while `alheio` is false.
  bool alheio = false;
  std::chrono::steady_clock::time_point alheioDesde{};
  for (;;) {
    // The handles of this try go first: held, they would keep the old copy's mutex alive after it
    // let go of it.
    t = Tentativa{};
    Sleep(kPassoPassagemMs);
    t = tentar();
    const auto agora = std::chrono::steady_clock::now();
    if (t.decisao.motivo != MotivoDecisao::MutexAlheio) {
      alheio = false;
    } else if (!alheio) {
      alheio = true;
      alheioDesde = agora;
    }
    // An old copy that was killed loses its quit signal and its lock a moment before its mutex:
    // that looks like a foreign mutex for a while, and is gone at a later look.
    if (alheio && agora - alheioDesde < std::chrono::milliseconds(kToleranciaMutexAlheioMs) &&
        agora <= prazo)
      continue;
    if (ficarCom(t)) {
      logarMotivo(t.decisao.motivo);
      return false;
    }
    if (agora > prazo) {
      logarMotivo(t.decisao.motivo);
      return true;
    }
  }
}

void definirFim(std::function<void()> antesDeSoltar, std::function<void()> depois) {
  Fim& f = fim();
  std::lock_guard<std::mutex> trava(f.mu);
  f.antesDeSoltar = std::move(antesDeSoltar);
  f.depois = std::move(depois);
}

void encerrarProcesso() {
  Fim& f = fim();
  if (f.comecou.exchange(true)) {
    // Another thread is on its way out and ends the process.
    for (;;) Sleep(INFINITE);
  }
  std::function<void()> antes, depois;
  {
    std::lock_guard<std::mutex> trava(f.mu);
    antes = f.antesDeSoltar;
    depois = f.depois;
  }
  // Nothing registers the reopen task for a program that is going away (or is being removed).
  pararTarefaAParte();
  if (antes) antes();
  // Left to the system, the handles went in its own order: the lock and the quit event before the
  // mutex now and then, and a copy taking over met the mutex alone and took it for another
  // program's (1 hand-over in 10 to a newer download, with no tray here).
  guarda().mutex.fechar();
  guarda().trava.fechar();
  if (depois) depois();
  ExitProcess(0);
}

bool esperarOutraCopiaEscutar(std::chrono::milliseconds prazo) {
  // The event first: a copy that listens before this looks has set it already, and it stays set
  // (manual reset) while that copy holds it.
  Handle evento(CreateEventW(nullptr, TRUE, FALSE, kNomeEscutando));
  guarda().mutex.fechar();
  guarda().trava.fechar();
  if (!evento) {
    logf("aviso: o sinal de escuta (Local\\TocavisoEscutando) não pôde ser criado: %s",
         sistema::mensagemDoSistema(GetLastError()));
    return false;
  }
  return WaitForSingleObject(evento.valor(), static_cast<DWORD>(prazo.count())) == WAIT_OBJECT_0;
}

void anunciarEscuta() {
  // Kept for the life of the process: the event is there, set, as long as this copy runs.
  static const Handle evento(CreateEventW(nullptr, TRUE, FALSE, kNomeEscutando));
  if (!evento || !SetEvent(evento.valor()))
    logf("aviso: o sinal de escuta (Local\\TocavisoEscutando) não pôde ser dado: %s",
         sistema::mensagemDoSistema(GetLastError()));
}

void avisarParaSair() {
  Handle evento(OpenEventW(EVENT_MODIFY_STATE, FALSE, kNomeEvento));
  if (evento) SetEvent(evento.valor());
}

bool pedirParaMostrar() {
  Handle evento(OpenEventW(EVENT_MODIFY_STATE | SYNCHRONIZE, FALSE, kNomeMostrar));
  if (!evento) return false;
  // The running copy did not get the user's click: without this Windows keeps its scene behind
  // the window that had the foreground.
  AllowSetForegroundWindow(ASFW_ANY);
  if (!SetEvent(evento.valor())) return false;
  // A manual-reset event stays set until the running copy's waiter takes it: one that anybody
  // else made, with nobody waiting, stays set, and the caller shows its own notice instead.
  const auto prazo = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEsperaMostrarMs);
  while (std::chrono::steady_clock::now() < prazo) {
    if (WaitForSingleObject(evento.valor(), 0) == WAIT_TIMEOUT) return true;
    Sleep(20);
  }
  ResetEvent(evento.valor());
  return false;
}

void* criarPedidoDeMostrar() {
  static const Handle evento = [] {
    Handle h(CreateEventW(nullptr, TRUE, FALSE, kNomeMostrar));
    const DWORD erro = GetLastError();
    if (!h || (erro != ERROR_SUCCESS && erro != ERROR_ALREADY_EXISTS)) {
      logf("aviso: o pedido para mostrar (Local\\TocavisoMostrar) não pôde ser criado: %s",
           sistema::mensagemDoSistema(erro));
      return Handle();
    }
    // Left over from a request nobody took.
    ResetEvent(h.valor());
    return h;
  }();
  return evento.valor();
}

void* criarAvisoDeSair() {
  static const Handle evento = [] {
    Handle h(CreateEventW(nullptr, FALSE, FALSE, kNomeEvento));
    const DWORD erro = GetLastError();
    if (!h || (erro != ERROR_SUCCESS && erro != ERROR_ALREADY_EXISTS)) {
      // Updates and "--remover" then wait for this copy in vain and say so; the log says why.
      logf("aviso: o sinal para sair (Local\\TocavisoSair) não pôde ser criado: %s",
           sistema::mensagemDoSistema(erro));
      return Handle();
    }
    return h;
  }();
  avisoDeSair().store(evento.valor());
  return evento.valor();
}

Status relancar(const std::string& caminho, const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--segundo-plano", "--pos-troca"};
  args.insert(args.end(), extra.begin(), extra.end());
  auto filho = sistema::iniciarEscondido(caminho, args);
  if (!filho) return filho.erro();
  // Nobody waits for the child itself: its handle goes at once. A running copy waits for its
  // request to quit (and takes it: the caller ends this copy next); one that never comes, from a
  // copy that failed to start up, leaves the end to the caller as before.
  if (HANDLE aviso = avisoDeSairCriado()) {
    if (WaitForSingleObject(aviso, static_cast<DWORD>(kEsperaPassagemMs)) != WAIT_OBJECT_0)
      logf("aviso: a nova cópia (%s) não pediu a passagem em %d s", caminho,
           static_cast<int64_t>(kEsperaPassagemMs / 1000));
  }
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
