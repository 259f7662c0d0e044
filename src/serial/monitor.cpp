// The monitor loop: attempt after attempt, pick a port (the configured one or the search's), run a
// session on it, show why it ended and wait 5 s or for the restart signal. It never gives up.
#include <cctype>

#include "diagnostico/log.hpp"
#include "serial/serial.hpp"

namespace tocaviso {
namespace {

constexpr std::chrono::seconds intervaloNovaTentativa{5};

bool ehAuto(std::string_view porta) {
  return porta.size() == 4 && std::tolower(static_cast<unsigned char>(porta[0])) == 'a' &&
         std::tolower(static_cast<unsigned char>(porta[1])) == 'u' &&
         std::tolower(static_cast<unsigned char>(porta[2])) == 't' &&
         std::tolower(static_cast<unsigned char>(porta[3])) == 'o';
}

}  // namespace

void Monitor::Tentativa() {
  // After a restart the same failure is news again and is logged once more.
  if (esquecer_) {
    ultimoLogado_.clear();
    esquecer_ = false;
  }
  const Config cfg = a_.app.ConfigAtual();

  std::optional<erroBina> erro;
  if (ehAuto(cfg.Porta)) {
    achado r = rastrear(a_, cfg);
    if (r.erro) {
      erro = std::move(r.erro);
    } else {
      a_.app.definirCandidatas(std::nullopt, r.candidata.Nome);
      erro = sessao(a_, r.candidata.Nome, r.candidata.FTDI, r.candidata.Sondavel, r.det.has_value(),
                    std::move(r.det), cfg);
    }
  } else {
    a_.app.definirCandidatas(candidatasDe(a_.sistema.Enumerar(), cfg.UltimaPorta), "");
    erro = sessao(a_, cfg.Porta, false, true, true, std::nullopt, cfg);
  }

  a_.app.definirSituacao(false, "", erro->amigavel);
  if (erro->EhFimDeSessao()) {
    esquecer_ = true;
    return;
  }
  if (erro->tecnico != ultimoLogado_) {
    Logf("%s — tentando de novo a cada 5s", erro->tecnico);
    ultimoLogado_ = erro->tecnico;
  }
  if (a_.relogio.EsperarReinicio(a_.app.reiniciar(), intervaloNovaTentativa)) esquecer_ = true;
}

}  // namespace tocaviso
