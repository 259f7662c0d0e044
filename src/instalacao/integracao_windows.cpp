// `ligar`, `desligar` and `registrarDesinstalar` on this system's registry, Task Scheduler and
// shell.
#include "instalacao/integracao_windows.hpp"

#include <windows.h>

#include <taskschd.h>

#include "diagnostico/log.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

std::optional<int64_t> tamanhoDe(const std::string& caminho) {
  auto f = sistema::Arquivo::abrir(caminho, sistema::Modo::Leitura);
  if (!f) return std::nullopt;
  auto t = f.valor().tamanho();
  if (!t) return std::nullopt;
  return t.valor();
}

// The system's own services, made for one call: nothing of the integration outlives it.
struct DoSistema {
  RegistroWindows registro;
  AgendadorCom com{CLSID_TaskScheduler};
  AgendadorSchtasks schtasks;
  AtalhosShell atalhos;
  Integracao integracao{registro, com, schtasks, atalhos, [] { return sistema::horaLocal(); },
                        tamanhoDe};
};

}  // namespace

Status ligar(const std::string& exe) {
  DoSistema s;
  return ligar(s.integracao, exe);
}

Status desligar() {
  DoSistema s;
  return desligar(s.integracao);
}

Resultado<PassoTarefa> repararIntegracao(const std::string& exe) {
  DoSistema s;
  return repararIntegracao(s.integracao, exe);
}

Status cuidarDaTarefa(const std::string& exe, PassoTarefa passo) {
  DoSistema s;
  auto r = cuidarDaTarefa(exe, passo, s.com, s.schtasks);
  if (!r) logf("aviso: não foi possível criar a tarefa %q: %v", kNomeTarefa, r.erro());
  return r;
}

std::optional<std::string> exeDoRun() {
  DoSistema s;
  return exeDoRun(s.integracao);
}

Status registrarDesinstalar(const std::string& exe, std::string_view versao,
                            std::string_view site) {
  DoSistema s;
  return registrarDesinstalar(s.integracao, exe, versao, site);
}

}  // namespace tocaviso
