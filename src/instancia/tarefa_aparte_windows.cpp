// The registering process of TarefaAParte, on Win32.
#include <windows.h>

#include "instancia/tarefa_aparte.hpp"
#include "sistema/processo_windows.hpp"

namespace tocaviso {
namespace {

class ProcessoWindows : public TarefaAParte::Processo {
 public:
  explicit ProcessoWindows(Handle h) : h_(std::move(h)) {}
  std::optional<int> fim() override {
    if (WaitForSingleObject(h_.valor(), 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD codigo = 0;
    if (!GetExitCodeProcess(h_.valor(), &codigo)) return -1;
    return static_cast<int>(codigo);
  }
  void encerrar() override { TerminateProcess(h_.valor(), 1); }

 private:
  Handle h_;
};

struct EmCurso {
  std::mutex mu;
  std::weak_ptr<TarefaAParte> tarefa;
};
EmCurso& emCurso() {
  static EmCurso e;
  return e;
}

}  // namespace

void pararTarefaAParte() {
  std::shared_ptr<TarefaAParte> t;
  {
    std::lock_guard<std::mutex> trava(emCurso().mu);
    t = emCurso().tarefa.lock();
  }
  if (t) t->parar();
}

std::shared_ptr<TarefaAParte> tarefaAParte(const std::string& exe, PassoTarefa passo) {
  auto t = std::make_shared<TarefaAParte>(
      [exe, passo]() -> Resultado<std::unique_ptr<TarefaAParte::Processo>> {
        auto h = sistema::iniciarEscondido(exe, {"--integrar", "--tarefa=" + textoDoPasso(passo)});
        if (!h) return h.erro();
        return std::unique_ptr<TarefaAParte::Processo>(
            std::make_unique<ProcessoWindows>(std::move(h).valor()));
      });
  std::lock_guard<std::mutex> trava(emCurso().mu);
  emCurso().tarefa = t;
  return t;
}

}  // namespace tocaviso
