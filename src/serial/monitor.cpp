// The monitor loop: attempt after attempt, pick a port (the configured one or the search's), run a
// session on it, show why it ended and wait 5 s or for the restart signal. It never gives up.
// `monitorar` runs it on the system's ports and clock.
#include <chrono>
#include <thread>

#include "diagnostico/log.hpp"
#include "serial/serial.hpp"

namespace tocaviso {
namespace {

constexpr std::chrono::seconds kIntervaloNovaTentativa{5};

}  // namespace

void Monitor::tentativa() {
  // After a restart the same failure is news again and is logged once more.
  if (esquecer_) {
    ultimoLogado_.clear();
    esquecer_ = false;
  }
  const Config cfg = a_.app.configAtual();

  FimDeSessao fim;
  if (ehPortaAutomatica(cfg.porta)) {
    Achado r = rastrear(a_, cfg);
    if (r.semPorta) {
      fim = std::move(*r.semPorta);
    } else {
      a_.app.definirCandidatas(std::nullopt, r.candidata.nome);
      fim = sessao(a_, r.candidata, OrigemDaPorta::Busca, std::move(r.det), cfg,
                   std::move(r.coletado));
    }
  } else {
    std::vector<Candidata> lista = candidatasDe(a_.sistema.enumerar(), cfg.ultimaPorta);
    // The port chosen by hand is scored like any other: the scoring tells a printer from a device.
    Candidata escolhida = candidataDaPorta(lista, cfg.porta);
    a_.app.definirCandidatas(std::move(lista), "");
    fim = sessao(a_, escolhida, OrigemDaPorta::Configuracao, std::nullopt, cfg);
  }

  a_.app.definirSituacao(fim.situacao);
  if (fim.motivo != MotivoFim::Falha) {
    esquecer_ = true;
    return;
  }
  const std::string mensagem = fim.erro ? fim.erro->mensagem() : std::string();
  if (mensagem != ultimoLogado_) {
    logf("%s — tentando de novo a cada 5s", mensagem);
    ultimoLogado_ = mensagem;
  }
  if (a_.relogio.esperarReinicio(a_.app.reiniciar(), kIntervaloNovaTentativa)) esquecer_ = true;
}

void monitorar(App& app, EntregaChamada entregar) {
  Monitor m(Arredores{app, std::move(entregar), sistemaSerialReal(), relogioReal()});
  for (;;) {
    m.tentativa();
    if (app.parada().pedida()) break;
  }
  // The session has closed its port: a restarted copy may open it now. The process ends soon.
  app.parada().confirmar();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace tocaviso
