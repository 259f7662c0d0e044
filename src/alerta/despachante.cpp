// The dispatcher with its workers. The alert itself is aviso.cpp's.
#include "alerta/despachante.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "bina/numero.hpp"
#include "bina/parser.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {

namespace {

using Tempo = std::chrono::steady_clock;

}  // namespace

// The queue and the workers. An alert waiting for its retry sits in `adiados`, not on a worker: the
// idle workers sleep until the earliest one is due, so a new call is sent at once meanwhile.
struct Despachante::Estado {
  struct Aviso {
    std::uint64_t id = 0;  // the call's, in the App's record
    std::string numero;
    std::string url;  // made from the configuration in force when the call came (or was resent)
    size_t tentativa = 0;
  };

  Tentativa tentar;
  AjustesDespachante ajustes;
  App* app = nullptr;  // told every outcome, unlocked; no longer once the dispatcher is gone

  std::mutex mu;                     // never held while logging or attempting
  std::condition_variable trabalho;  // an alert is ready, a retry may be due, or stop
  std::condition_variable quieto;    // nothing queued, running or waiting
  std::condition_variable fim;       // stop, for the workers in their grace time; no delivery

  std::deque<Aviso> prontos;
  std::multimap<Tempo::time_point, Aviso> adiados;
  size_t trabalhadores = 0;
  // Permanent workers not started yet: each starts with an alert, so a program that rests all
  // day before its first call keeps no worker meanwhile.
  size_t permanentesFaltando = 0;
  size_t ociosos = 0;
  size_t emCurso = 0;
  size_t entregando = 0;  // outcomes being told to the App, which the dispatcher waits for
  bool chegando = false;  // an extra worker is in its grace time
  bool parar = false;

  bool semPendencias() const { return prontos.empty() && adiados.empty() && emCurso == 0; }

  // Whether to start one more worker, with `mu` held; counts it as started.
  bool precisaDeAjuda() {
    // The idle workers take the ready alerts first; a retry needs one more of them.
    const bool falta = prontos.size() > ociosos || (!adiados.empty() && prontos.size() >= ociosos);
    if (!falta || chegando || trabalhadores >= ajustes.trabalhadores) return false;
    ++trabalhadores;
    chegando = true;
    return true;
  }

  static void trabalhar(const std::shared_ptr<Estado>& e, bool permanente) {
    std::unique_lock trava(e->mu);
    if (!permanente) {
      const auto ate = Tempo::now() + e->ajustes.carencia;
      e->fim.wait_until(trava, ate, [&] { return e->parar; });
      e->chegando = false;
    }
    // An extra worker that finds nothing to do after its grace time ends at once.
    auto ociosoDesde = permanente ? Tempo::now() : Tempo::now() - e->ajustes.folga;
    for (;;) {
      const auto agora = Tempo::now();
      while (!e->adiados.empty() && e->adiados.begin()->first <= agora) {
        e->prontos.push_back(std::move(e->adiados.begin()->second));
        e->adiados.erase(e->adiados.begin());
      }
      if (e->parar) break;
      if (e->prontos.empty()) {
        // A worker that is not permanent ends after its idle time, unless it is the only idle one
        // left to send a retry that is waiting for its time.
        const bool unicoParaRepeticao = !e->adiados.empty() && e->ociosos == 0;
        if (!permanente && !unicoParaRepeticao && agora - ociosoDesde >= e->ajustes.folga) break;
        auto ate = permanente || unicoParaRepeticao ? Tempo::time_point::max()
                                                    : ociosoDesde + e->ajustes.folga;
        if (!e->adiados.empty()) ate = std::min(ate, e->adiados.begin()->first);
        ++e->ociosos;
        if (ate == Tempo::time_point::max()) {
          e->trabalho.wait(trava);
        } else {
          e->trabalho.wait_until(trava, ate);
        }
        --e->ociosos;
        continue;
      }
      Aviso a = std::move(e->prontos.front());
      e->prontos.pop_front();
      ++e->emCurso;
      // With more waiting and nobody idle, a helper stands by in case this attempt is slow: a
      // retry that comes due meanwhile must not wait for it.
      const bool ajuda = e->precisaDeAjuda();
      trava.unlock();
      if (ajuda) iniciar(e, false);
      Julgamento j = julgar(e->tentar(a.url), a.url);
      trava.lock();
      if (e->parar) {
        --e->emCurso;
        break;
      }
      if (j.desfecho == Desfecho::Repetir && a.tentativa < e->ajustes.atrasos.size()) {
        const auto quando = Tempo::now() + e->ajustes.atrasos[a.tentativa++];
        e->adiados.emplace(quando, std::move(a));
        // Idle workers may be sleeping until a later retry; one of them must wake for this one.
        e->trabalho.notify_all();
      } else {
        ++e->entregando;
        trava.unlock();
        if (j.desfecho != Desfecho::Entregue)
          logf("ERRO ao avisar ligação de %s: %s", a.numero, j.erro);
        e->app->definirAviso(a.id, j.destino);
        trava.lock();
        if (--e->entregando == 0) e->fim.notify_all();
      }
      // Counted as running until its outcome is logged, so a wait for quiet sees the log line.
      --e->emCurso;
      if (e->semPendencias()) e->quieto.notify_all();
      ociosoDesde = Tempo::now();
    }
    --e->trabalhadores;
  }

  // Never joined: the worker holds the state, and when the process ends an alert in flight is
  // lost, on purpose.
  static void iniciar(const std::shared_ptr<Estado>& e, bool permanente) {
    std::thread([e, permanente] { trabalhar(e, permanente); }).detach();
  }

  static void enfileirar(const std::shared_ptr<Estado>& e, Aviso aviso) {
    bool permanente = false;
    bool novoTrabalhador = false;
    {
      std::lock_guard trava(e->mu);
      if (e->parar) return;
      e->prontos.push_back(std::move(aviso));
      if (e->permanentesFaltando > 0) {
        --e->permanentesFaltando;
        ++e->trabalhadores;
        permanente = true;
      } else {
        novoTrabalhador = e->precisaDeAjuda();
      }
    }
    e->trabalho.notify_one();
    if (permanente || novoTrabalhador) iniciar(e, permanente);
  }
};

// The client is made here, at start-up, not on the first call: what it keeps for the whole run
// (its session) is there before the first call, and a call does not wait for it.
Despachante::Despachante(App& app)
    : Despachante(app, relogioReal(), [&http = clientePrograma()](const std::string& url) {
        return buscar(http, url);
      }) {}

Despachante::Despachante(App& app, Relogio& relogio, Tentativa tentar, AjustesDespachante ajustes)
    : app_(app), relogio_(relogio), estado_(std::make_shared<Estado>()) {
  estado_->tentar = std::move(tentar);
  estado_->ajustes = ajustes;
  estado_->app = &app;
  estado_->permanentesFaltando =
      std::max<size_t>(1, std::min(ajustes.permanentes, ajustes.trabalhadores));
}

Despachante::~Despachante() {
  {
    std::unique_lock trava(estado_->mu);
    estado_->parar = true;
    estado_->prontos.clear();
    estado_->adiados.clear();
    estado_->trabalho.notify_all();
    estado_->quieto.notify_all();
    estado_->fim.notify_all();
    // An outcome being told finishes first: the App may go right after the dispatcher.
    estado_->fim.wait(trava, [&] { return estado_->entregando == 0; });
  }
}

bool Despachante::repetida(const std::string& chave, bool textoSemNumero, bool comNumero) {
  std::lock_guard trava(mu_);
  const Relogio::Instante agora = relogio_.agora();
  // A number older than the window is no repeat any more: forgetting it changes nothing, and
  // keeps the table as small as the calls of the last window.
  if (agora - ultimaLimpeza_ >= kJanelaRepeticao) {
    std::erase_if(ultimo_, [&](const auto& p) { return agora - p.second >= kJanelaRepeticao; });
    ultimaLimpeza_ = agora;
  }
  // Text without a number right after a call is that same ring reported again (a device
  // repeating its frame, a second line of it), not a phone ringing once more.
  bool repete = textoSemNumero && ultimaLigacao_ && agora - *ultimaLigacao_ < kJanelaRepeticao;
  if (comNumero) ultimaLigacao_ = agora;
  auto it = ultimo_.find(chave);
  if (it != ultimo_.end()) {
    repete = repete || agora - it->second < kJanelaRepeticao;
    // Every sighting refreshes the time, so a number that keeps arriving is alerted only once.
    it->second = agora;
  } else {
    ultimo_.emplace(chave, agora);
  }
  return repete;
}

namespace {

// The log's name for a caller the device did not name.
const char* quemSemNumero(MotivoSemNumero m) {
  return m == MotivoSemNumero::Privado ? "número privado" : "número não identificado";
}

}  // namespace

void Despachante::chamada(const tocaviso::Chamada& c) {
  const std::string linha = c.linha.empty() ? std::string() : " linha " + c.linha;
  if (c.semNumero != MotivoSemNumero::Nenhum) {
    // The device said the call had no number: a call, not stray text. Only the same frame again
    // (same line, same reason, same time) is a repeat; another ring on the line is not.
    const std::string chave = "#" + c.origem + "|" + c.linha + "|" +
                              std::to_string(static_cast<int>(c.semNumero)) + "|" + c.hora;
    if (repetida(chave, false, false)) return;
    logf("LIGAÇÃO de %s (%s%s) — sem aviso: a bina não mandou o número", quemSemNumero(c.semNumero),
         c.origem, linha);
    (void)app_.registrarLigacao({}, {}, c.semNumero);
    return;
  }
  Config cfg = app_.configAtual();
  std::string numero = normalizar(c.numero, cfg.ddd);
  // Text without a usable number sends nothing, but the phone may have rung: it is listed, and its
  // repeats are dropped like any other (by the device's text).
  const bool semNumero = numero.empty();
  const bool repete = repetida(semNumero ? "?" + c.numero : numero, semNumero, !semNumero);
  if (semNumero) {
    logf("ignorado: %q não parece um telefone", c.numero);
    if (!repete) app_.anotarSemNumero(c.numero);
    return;
  }
  if (repete) return;

  logf("LIGAÇÃO de %s (%s%s)", numero, c.origem, linha);
  const std::uint64_t id = app_.registrarLigacao(numero, c.numero);
  Estado::enfileirar(estado_, {id, numero, cfg.urlChamada(numero), 0});
}

bool Despachante::reenviar(std::uint64_t id) {
  const std::optional<std::string> numero = app_.reenviar(id);
  if (!numero) return false;
  const Config cfg = app_.configAtual();
  logf("REENVIO do aviso da ligação de %s", *numero);
  Estado::enfileirar(estado_, {id, *numero, cfg.urlChamada(*numero), 0});
  return true;
}

bool Despachante::esperarSemPendencias(std::chrono::milliseconds prazo) {
  std::unique_lock trava(estado_->mu);
  return estado_->quieto.wait_for(trava, prazo, [&] { return estado_->semPendencias(); });
}

size_t Despachante::numerosLembrados() {
  std::lock_guard trava(mu_);
  return ultimo_.size();
}

}  // namespace tocaviso
