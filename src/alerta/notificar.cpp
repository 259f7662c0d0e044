// The dispatcher with its workers, and the web alert with its retries. The HTTP client itself lives
// behind http.hpp.
#include "alerta/notificar.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>

#include "base/cadeias.hpp"
#include "bina/numero.hpp"
#include "bina/parser.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {

namespace {

using RelogioReal = std::chrono::steady_clock;

// What one attempt came to.
enum class Desfecho { Entregue, Falhou, Repetir };
struct Julgamento {
  Desfecho desfecho;
  std::optional<Erro> erro;
  DestinoAviso destino;  // what the user is told when this attempt is the last
};

// What the user is told of an alert that failed, from the last attempt's error.
DestinoAviso destinoDe(const Erro& e) {
  switch (e.tipo()) {
    case TipoErro::SemConexao:
      return {EtapaAviso::Falhou, FalhaAviso::SemConexao, 0};
    case TipoErro::TempoEsgotado:
      return {EtapaAviso::Falhou, FalhaAviso::TempoEsgotado, 0};
    case TipoErro::RespostaHttp:
      return {EtapaAviso::Falhou, FalhaAviso::StatusHttp, e.codigo()};
    case TipoErro::Certificado:
      return {EtapaAviso::Falhou, FalhaAviso::Certificado, 0};
    case TipoErro::EnderecoInvalido:
      return {EtapaAviso::Falhou, FalhaAviso::EnderecoInvalido, 0};
    default:
      return {EtapaAviso::Falhou, FalhaAviso::Outra, 0};
  }
}

// A success logs itself here, so the command-line test and the dispatcher say the same.
Julgamento julgar(const Resultado<RespostaLimpa>& r, const std::string& url) {
  if (!r) return {Desfecho::Repetir, r.erro(), destinoDe(r.erro())};
  const int status = r.valor().status;
  if (status < 300) {
    logf("ok %d %s — resposta do sistema: %s", status, url, r.valor().texto);
    return {Desfecho::Entregue, std::nullopt, {EtapaAviso::Entregue, FalhaAviso::Nenhuma, status}};
  }
  // An unfollowed redirect or a client error will not change by asking again.
  Erro erro =
      Erro(TipoErro::RespostaHttp, formatar("HTTP %d em %s", status, url)).comCodigo(status);
  DestinoAviso destino = destinoDe(erro);
  return {status < 500 ? Desfecho::Falhou : Desfecho::Repetir, std::move(erro), destino};
}

}  // namespace

std::string juntarEspacos(std::string_view s) {
  std::string saida;
  saida.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && ehEspaco(static_cast<unsigned char>(s[i]))) ++i;
    if (i == s.size()) break;
    if (!saida.empty()) saida.push_back(' ');
    while (i < s.size() && !ehEspaco(static_cast<unsigned char>(s[i]))) saida.push_back(s[i++]);
  }
  return saida;
}

Resultado<RespostaLimpa> buscar(ClienteHttp& http, const std::string& url) {
  auto r = http.obter(url);
  if (!r) return r.erro();
  return RespostaLimpa{r.valor().status, juntarEspacos(r.valor().inicio)};
}

Status notificarCom(const std::string& numero, const Config& cfg, ClienteHttp& http,
                    const Espera& esperar) {
  const std::string url = cfg.urlChamada(numero);
  for (size_t tentativa = 0;; ++tentativa) {
    Julgamento j = julgar(buscar(http, url), url);
    if (j.desfecho == Desfecho::Entregue) return sucesso();
    if (j.desfecho == Desfecho::Falhou || tentativa >= kAtrasosRepeticao.size()) return *j.erro;
    esperar(kAtrasosRepeticao[tentativa]);
  }
}

Status notificar(const std::string& numero, const Config& cfg) {
  return notificarCom(numero, cfg, clientePrograma(),
                      [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); });
}

// The queue and the workers. An alert waiting for its retry sits in `adiados`, not on a worker: the
// idle workers sleep until the earliest one is due, so a new call is sent at once meanwhile.
struct Despachante::Estado {
  struct Aviso {
    std::uint64_t id = 0;  // the App's record of the call
    std::string numero;
    std::string url;  // made from the configuration in force when the call came
    size_t tentativa = 0;
    std::function<void(DestinoAviso)> fim;  // a resend's own receiver; else `concluido`
  };

  Tentativa tentar;
  AjustesDespachante ajustes;
  std::function<void(std::uint64_t, DestinoAviso)> concluido;  // told once per alert, unlocked

  std::mutex mu;                     // never held while logging or attempting
  std::condition_variable trabalho;  // an alert is ready, a retry may be due, or stop
  std::condition_variable quieto;    // nothing queued, running or waiting
  std::condition_variable fim;       // stop, for the workers in their grace time
  std::deque<Aviso> prontos;
  std::multimap<RelogioReal::time_point, Aviso> adiados;
  std::multimap<RelogioReal::time_point, std::function<void()>> tarefas;  // see agendar
  size_t trabalhadores = 0;
  // Permanent workers not started yet: each starts with an alert, so a program that rests all
  // day before its first call keeps no worker meanwhile.
  size_t permanentesFaltando = 0;
  size_t ociosos = 0;
  // Running a task (see agendar): busy for a moment only, so an alert that comes meanwhile waits
  // for it rather than for a new worker's grace time.
  size_t emTarefa = 0;
  size_t emCurso = 0;
  bool chegando = false;  // an extra worker is in its grace time
  bool parar = false;

  bool semPendencias() const { return prontos.empty() && adiados.empty() && emCurso == 0; }

  // Whether to start one more worker, with `mu` held; counts it as started.
  bool precisaDeAjuda() {
    // The idle workers take the ready alerts first; a retry needs one more of them.
    const size_t livres = ociosos + emTarefa;
    const bool falta = prontos.size() > livres || (!adiados.empty() && prontos.size() >= livres);
    if (!falta || chegando || trabalhadores >= ajustes.trabalhadores) return false;
    ++trabalhadores;
    chegando = true;
    return true;
  }

  static void trabalhar(const std::shared_ptr<Estado>& e, bool permanente) {
    std::unique_lock trava(e->mu);
    if (!permanente) {
      const auto ate = RelogioReal::now() + e->ajustes.carencia;
      e->fim.wait_until(trava, ate, [&] { return e->parar; });
      e->chegando = false;
    }
    // An extra worker that finds nothing to do after its grace time ends at once.
    auto ociosoDesde = permanente ? RelogioReal::now() : RelogioReal::now() - e->ajustes.folga;
    for (;;) {
      const auto agora = RelogioReal::now();
      while (!e->adiados.empty() && e->adiados.begin()->first <= agora) {
        e->prontos.push_back(std::move(e->adiados.begin()->second));
        e->adiados.erase(e->adiados.begin());
      }
      if (e->parar) break;
      if (e->prontos.empty()) {
        if (!e->tarefas.empty() && e->tarefas.begin()->first <= agora) {
          std::function<void()> tarefa = std::move(e->tarefas.begin()->second);
          e->tarefas.erase(e->tarefas.begin());
          ++e->emTarefa;
          trava.unlock();
          tarefa();
          trava.lock();
          --e->emTarefa;
          continue;
        }
        // A worker that is not permanent ends after its idle time, unless it is the only idle one
        // left to send a retry that is waiting for its time. The tasks wait for the permanent one.
        const bool unicoParaRepeticao = !e->adiados.empty() && e->ociosos == 0;
        if (!permanente && !unicoParaRepeticao && agora - ociosoDesde >= e->ajustes.folga) break;
        auto ate = permanente || unicoParaRepeticao ? RelogioReal::time_point::max()
                                                    : ociosoDesde + e->ajustes.folga;
        if (!e->adiados.empty()) ate = std::min(ate, e->adiados.begin()->first);
        if (permanente && !e->tarefas.empty()) ate = std::min(ate, e->tarefas.begin()->first);
        ++e->ociosos;
        if (ate == RelogioReal::time_point::max()) {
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
        const auto quando = RelogioReal::now() + e->ajustes.atrasos[a.tentativa++];
        e->adiados.emplace(quando, std::move(a));
        // Idle workers may be sleeping until a later retry; one of them must wake for this one.
        e->trabalho.notify_all();
      } else {
        trava.unlock();
        if (j.erro) logf("ERRO ao avisar ligação de %s: %v", a.numero, *j.erro);
        if (a.fim)
          a.fim(j.destino);
        else
          e->concluido(a.id, j.destino);
        trava.lock();
      }
      // Counted as running until its outcome is logged, so a wait for quiet sees the log line.
      --e->emCurso;
      if (e->semPendencias()) e->quieto.notify_all();
      ociosoDesde = RelogioReal::now();
    }
    --e->trabalhadores;
  }

  // Never joined: the worker holds the state, and when the process ends an alert in flight is
  // lost, on purpose.
  static void iniciar(const std::shared_ptr<Estado>& e, bool permanente) {
    std::thread([e, permanente] { trabalhar(e, permanente); }).detach();
  }

  static void agendar(const std::shared_ptr<Estado>& e, RelogioReal::time_point quando,
                      std::function<void()> tarefa) {
    bool permanente = false;
    {
      std::lock_guard trava(e->mu);
      if (e->parar) return;
      e->tarefas.emplace(quando, std::move(tarefa));
      if (e->permanentesFaltando > 0) {
        --e->permanentesFaltando;
        ++e->trabalhadores;
        permanente = true;
      }
    }
    // The permanent worker may be asleep until a later instant.
    e->trabalho.notify_all();
    if (permanente) iniciar(e, true);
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
    : Despachante(app, RelogioReal::now, [&http = clientePrograma()](const std::string& url) {
        return buscar(http, url);
      }) {}

Despachante::Despachante(App& app, Relogio agora, Tentativa tentar, AjustesDespachante ajustes)
    : app_(app), agora_(std::move(agora)), estado_(std::make_shared<Estado>()) {
  estado_->tentar = std::move(tentar);
  estado_->ajustes = ajustes;
  estado_->concluido = [&app](std::uint64_t id, DestinoAviso d) { app.definirAviso(id, d); };
  estado_->permanentesFaltando =
      std::max<size_t>(1, std::min(ajustes.permanentes, ajustes.trabalhadores));
}

Despachante::~Despachante() {
  {
    std::lock_guard trava(estado_->mu);
    estado_->parar = true;
    estado_->prontos.clear();
    estado_->adiados.clear();
    estado_->tarefas.clear();
  }
  estado_->trabalho.notify_all();
  estado_->quieto.notify_all();
  estado_->fim.notify_all();
}

void Despachante::chamada(const tocaviso::Chamada& c) {
  Config cfg = app_.configAtual();
  std::string numero = normalizar(c.numero, cfg.ddd);
  // A call without a usable number sends nothing, but the phone did ring: it is recorded, and its
  // repeats are dropped like any other (by the device's text).
  const std::string chave = numero.empty() ? "?" + c.numero : numero;
  bool repetida = false;
  {
    std::lock_guard trava(mu_);
    const Instante agora = agora_();
    // A number older than the window is no repeat any more: forgetting it changes nothing, and
    // keeps the table as small as the calls of the last window.
    if (agora - ultimaLimpeza_ >= kJanelaRepeticao) {
      std::erase_if(ultimo_, [&](const auto& p) { return agora - p.second >= kJanelaRepeticao; });
      ultimaLimpeza_ = agora;
    }
    // Text without a number right after a call is that same ring reported again (a device
    // repeating its frame, a second line of it), not a phone ringing once more.
    if (numero.empty() && ultimaLigacao_ && agora - *ultimaLigacao_ < kJanelaRepeticao)
      repetida = true;
    if (!numero.empty()) ultimaLigacao_ = agora;
    auto it = ultimo_.find(chave);
    if (it != ultimo_.end()) {
      repetida = repetida || agora - it->second < kJanelaRepeticao;
      // Every sighting refreshes the time, so a number that keeps arriving is alerted only once.
      it->second = agora;
    } else {
      ultimo_.emplace(chave, agora);
    }
  }
  if (numero.empty()) {
    logf("ignorado: %q não parece um telefone", c.numero);
    if (!repetida) app_.anotarSemNumero(c.numero);
    return;
  }
  if (repetida) return;

  const std::string linha = c.linha.empty() ? std::string() : " linha " + c.linha;
  logf("LIGAÇÃO de %s (%s%s)", numero, c.origem, linha);
  const std::uint64_t id = app_.registrarLigacao(numero, c.numero);
  Estado::enfileirar(estado_, {id, numero, cfg.urlChamada(numero), 0, {}});
}

void Despachante::reenviar(const std::string& numero, std::function<void(DestinoAviso)> fim) {
  const Config cfg = app_.configAtual();
  logf("REENVIO do aviso da ligação de %s", numero);
  Estado::enfileirar(estado_, {0, numero, cfg.urlChamada(numero), 0, std::move(fim)});
}

Despachante::Agendar Despachante::agendador() {
  return [e = estado_](Instante quando, std::function<void()> tarefa) {
    Estado::agendar(e, quando, std::move(tarefa));
  };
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
