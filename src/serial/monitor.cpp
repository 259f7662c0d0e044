// The monitor loop: attempt after attempt, pick a port (the configured one or the search's), run a
// session on it, show why it ended and wait 5 s or for the restart signal. It never gives up.
// `monitorar` runs it on the system's ports and clock.
#include "base/cadeias.hpp"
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

  std::optional<Falha> falha;
  if (iguaisSemCaixa(cfg.porta, "auto")) {
    Achado r = rastrear(a_, cfg);
    if (r.falha) {
      falha = std::move(r.falha);
    } else {
      a_.app.definirCandidatas(std::nullopt, r.candidata.nome);
      falha = sessao(a_, r.candidata.nome, r.candidata.ftdi, r.candidata.sondavel,
                     r.det.has_value(), std::move(r.det), cfg);
    }
  } else {
    a_.app.definirCandidatas(candidatasDe(a_.sistema.enumerar(), cfg.ultimaPorta), "");
    falha = sessao(a_, cfg.porta, false, true, true, std::nullopt, cfg);
  }

  a_.app.definirSituacao(falha->situacao);
  const Erro& erro = falha->erro;
  if (erro.eh(TipoErro::FimDeSessao)) {
    esquecer_ = true;
    return;
  }
  if (erro.mensagem() != ultimoLogado_) {
    logf("%s — tentando de novo a cada 5s", erro.mensagem());
    ultimoLogado_ = erro.mensagem();
  }
  if (a_.relogio.esperarReinicio(a_.app.reiniciar(), kIntervaloNovaTentativa)) esquecer_ = true;
}

void monitorar(App& app, EntregaChamada entregar) {
  Monitor m(Arredores{app, std::move(entregar), sistemaSerialReal(), relogioReal()});
  for (;;) m.tentativa();
}

}  // namespace tocaviso
