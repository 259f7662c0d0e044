// Identification of the device on one port, and the search that picks the port. Each device kind is
// asked with a command only it answers; a port is held open only while it is being asked, and the
// search asks every candidate at once.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "diagnostico/log.hpp"
#include "serial/serial.hpp"

namespace tocaviso {

Deteccao identificar(PortaSerial& porta, Relogio& relogio, int baud, bool fixa,
                     const std::function<void()>& aoPassarEtapa) {
  const auto passou = [&] {
    if (aoPassarEtapa) aoPassarEtapa();
  };
  // Everything read at the opening speed, in order, answers included: the parser makes sense only
  // of bytes read at the speed it is handed, and a call may ring in any window.
  std::string coletado;
  for (const Sonda& sonda : kSondas) {
    std::vector<int> velocidades{baud};
    if (!fixa) {
      for (int v : sonda.outrasVelocidades)
        if (v != baud) velocidades.push_back(v);
    }
    for (int v : velocidades) {
      // A speed the port refuses is skipped; whether the port stays usable is the driver's
      // business.
      if (v != baud && !porta.definirModo(v).ok()) {
        passou();
        continue;
      }
      std::string resposta = perguntar(porta, relogio, sonda.comando, sonda.escuta);
      if (v == baud) coletado += resposta;
      if (sonda.ehResposta(resposta)) {
        return {sonda.modelo, v, v == baud ? std::move(coletado) : std::move(resposta)};
      }
      passou();
    }
    if (!sonda.outrasVelocidades.empty()) (void)porta.definirModo(baud);
  }
  return {Modelo::Auto, baud, std::move(coletado)};
}

DecisaoSondagem decidirSondagem(const std::vector<ProgressoSonda>& progresso) {
  bool todasTerminaram = true;
  for (size_t i = 0; i < progresso.size(); ++i) {
    const ProgressoSonda& p = progresso[i];
    if (p.det) {
      bool vale = true;
      for (size_t j = 0; j < i && vale; ++j)
        vale = progresso[j].terminou || progresso[j].etapas > p.etapas;
      if (vale) return {true, i};
    }
    todasTerminaram = todasTerminaram && p.terminou;
  }
  return {todasTerminaram, std::nullopt};
}

namespace {

// A port whose probe the search no longer needs: reads fail at once and writes go nowhere, so its
// identification runs out within one read time-out.
class PortaDispensavel final : public PortaSerial {
 public:
  PortaDispensavel(PortaSerial& p, const std::atomic<bool>& dispensada)
      : p_(p), dispensada_(dispensada) {}
  Status definirModo(int baud) override {
    if (dispensada_) return Erro("sondagem dispensada");
    return p_.definirModo(baud);
  }
  Status definirTempoLeitura(std::chrono::milliseconds prazo) override {
    return p_.definirTempoLeitura(prazo);
  }
  Resultado<size_t> ler(char* destino, size_t n) override {
    if (dispensada_) return Erro("sondagem dispensada");
    return p_.ler(destino, n);
  }
  Status escrever(std::string_view bytes) override {
    if (dispensada_) return Erro("sondagem dispensada");
    return p_.escrever(bytes);
  }
  void interromper() override { p_.interromper(); }

 private:
  PortaSerial& p_;
  const std::atomic<bool>& dispensada_;
};

struct Sondagens {
  std::mutex mu;
  std::condition_variable decidiu;
  std::vector<ProgressoSonda> progresso;
  std::vector<std::string> coletado;  // per port, when it identified nothing
  // The ports still being asked, so the decision can interrupt their reads; each thread takes its
  // own out before closing it.
  std::vector<PortaSerial*> emSondagem;
  DecisaoSondagem decisao;
  std::atomic<bool> dispensadas{false};

  // Called with `mu` held after each change. The reporting thread decides, so the others are let
  // go at the very change that settled it: a read they wait on ends now, not at its time-out, so
  // the session does not wait for the losers to close their ports.
  void mudou() {
    if (decisao.decidida) return;
    decisao = decidirSondagem(progresso);
    if (!decisao.decidida) return;
    dispensadas = true;
    for (PortaSerial* p : emSondagem)
      if (p) p->interromper();
    decidiu.notify_all();
  }
};

// One port, opened at the search's speed: identify, close, report.
void sondarUma(Arredores& a, Resultado<std::unique_ptr<PortaSerial>> aberta, const Config& cfg,
               Sondagens& s, size_t k) {
  const int baud = velocidadeDaBusca(cfg);
  std::optional<Deteccao> d;
  if (aberta) {
    PortaSerial& p = *aberta.valor();
    (void)p.definirTempoLeitura(kTempoLeitura);
    PortaDispensavel porta(p, s.dispensadas);
    {
      std::lock_guard trava(s.mu);
      // Decided before this thread got here: nothing to ask.
      if (s.dispensadas) p.interromper();
      s.emSondagem[k] = &p;
    }
    d = identificar(porta, a.relogio, baud, cfg.baud != 0, [&] {
      std::lock_guard trava(s.mu);
      ++s.progresso[k].etapas;
      s.mudou();
    });
  }
  std::lock_guard trava(s.mu);
  s.emSondagem[k] = nullptr;
  s.progresso[k].terminou = true;
  if (d && d->modelo != Modelo::Auto) {
    s.progresso[k].det = std::move(d);
  } else if (d) {
    s.coletado[k] = std::move(d->inicial);
  }
  s.mudou();
  // The port closes with `aberta` as the thread ends, before the search returns.
}

}  // namespace

Achado rastrear(Arredores& a, const Config& cfg) {
  std::vector<Candidata> todas = candidatasDe(a.sistema.enumerar(), cfg.ultimaPorta);
  a.app.definirCandidatas(todas, "");

  std::vector<Candidata> boas;
  for (const Candidata& c : todas)
    if (!ehDescartada(c)) boas.push_back(c);

  if (boas.empty()) {
    Achado r;
    SituacaoBina procurando;
    if (!todas.empty()) {
      procurando.motivo = MotivoSemBina::SoImpressoras;
      r.semPorta =
          FimDeSessao{MotivoFim::Falha,
                      Erro("nenhuma porta com cara de bina (só impressora/Bluetooth)"), procurando};
    } else {
      procurando.motivo = MotivoSemBina::NenhumaPorta;
      r.semPorta = FimDeSessao{
          MotivoFim::Falha,
          Erro("nenhuma porta serial encontrada (bina conectada? driver instalado?)"), procurando};
    }
    return r;
  }

  // Probing takes seconds per port, so it is worth it only when there is a choice to make. Every
  // candidate is probed at the same time, each on a thread of its own with its own port: a search
  // costs the windows until the device answers, not the sum of every silent port's.
  std::vector<size_t> sondadas;
  if (boas.size() > 1 && cfg.modelo == Modelo::Auto) {
    for (size_t i = 0; i < boas.size(); ++i)
      if (boas[i].sondavel) sondadas.push_back(i);
  }
  if (sondadas.empty()) return {boas.front(), std::nullopt, std::nullopt, {}};

  Sondagens s;
  s.progresso.resize(sondadas.size());
  s.coletado.resize(sondadas.size());
  s.emSondagem.resize(sondadas.size(), nullptr);
  // Every port is opened before any is asked, so all start their windows together.
  const int baud = velocidadeDaBusca(cfg);
  std::vector<Resultado<std::unique_ptr<PortaSerial>>> abertas;
  abertas.reserve(sondadas.size());
  for (size_t i : sondadas) abertas.push_back(a.sistema.abrir(boas[i].nome, baud));
  std::vector<std::thread> threads;
  threads.reserve(sondadas.size());
  for (size_t k = 0; k < sondadas.size(); ++k)
    threads.emplace_back([&, k] { sondarUma(a, std::move(abertas[k]), cfg, s, k); });
  {
    std::unique_lock trava(s.mu);
    s.decidiu.wait(trava, [&] { return s.decisao.decidida; });
  }
  // The others were interrupted; their ports are closed before the session opens.
  for (std::thread& t : threads) t.join();
  const DecisaoSondagem& decisao = s.decisao;

  if (decisao.vencedora) {
    const Candidata& c = boas[sondadas[*decisao.vencedora]];
    Deteccao d = std::move(*s.progresso[*decisao.vencedora].det);
    logf("rastreador: %s respondeu como %s", c.nome, rotuloDoModelo(d.modelo));
    return {c, std::move(d), std::nullopt, {}};
  }
  // Nobody answered: the best port is listened to, with whatever it sent meanwhile.
  Achado r{boas.front(), std::nullopt, std::nullopt, {}};
  if (boas.front().sondavel) r.coletado = std::move(s.coletado.front());
  return r;
}

}  // namespace tocaviso
