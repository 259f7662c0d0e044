// The shared application state. The lock is held only while copying: the call list, the screen's
// signal, the file save and the restart signal always run after it is released, so it never nests.
#include "configuracao/app.hpp"

#include "diagnostico/log.hpp"
#include "sistema/pastas.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
// Only raises the flag and wakes nobody: `cv_` serves the confirmation alone, so the thread asked
// to stop has to check pedida() regularly.
void Parada::pedir() {
  std::lock_guard<std::mutex> t(mu_);
  pedida_ = true;
}

bool Parada::pedida() const {
  std::lock_guard<std::mutex> t(mu_);
  return pedida_;
}

// The flag changes under the lock so that a waiter can't miss it between testing it and going to
// sleep. It is never lowered again, so a wait that begins after the confirmation returns at once.
void Parada::confirmar() {
  {
    std::lock_guard<std::mutex> t(mu_);
    confirmada_ = true;
  }
  cv_.notify_all();
}

// The predicate absorbs spurious wake-ups; when `prazo` runs out its value is returned, false if
// no confirmation came.
bool Parada::esperarConfirmacao(std::chrono::milliseconds prazo) {
  std::unique_lock<std::mutex> t(mu_);
  return cv_.wait_for(t, prazo, [this] { return confirmada_; });
}

App::App(Config cfg, GravadorConfig gravar)
    : cfg_(std::move(cfg)), situacaoDesde_(sistema::horaLocal()), gravar_(std::move(gravar)) {}

Config App::configAtual() const {
  std::lock_guard<std::mutex> t(mu_);
  return cfg_;
}

// `mudanca` runs with the lock held, so it must not call back into App: the mutex isn't recursive.
// The restart is signalled before the save and whatever its result; an error returned means the
// file wasn't written, while the new configuration is already in force in memory.
Status App::trocarConfig(const std::function<void(Config&)>& mudanca) {
  Config copia;
  {
    std::lock_guard<std::mutex> t(mu_);
    mudanca(cfg_);
    copia = cfg_;
  }
  reiniciar_.postar();
  return gravar_ ? gravar_(copia) : sucesso();
}

EstadoApp App::estado() const {
  std::lock_guard<std::mutex> t(mu_);
  // Positional: the values must follow the order of EstadoApp's fields. Copying them under one
  // lock gives a snapshot from a single moment.
  return {cfg_,        situacao_,      situacaoDesde_,    ultima_,
          avisoFalho_, numeroDoFalho_, semIdentificacao_, teste_};
}

void App::definirSituacao(SituacaoBina situacao) {
  const std::tm agora = sistema::horaLocal();
  {
    std::lock_guard<std::mutex> t(mu_);
    // Compared before the move below overwrites the old status. A change of model alone keeps the
    // earlier time.
    if (situacao.fase != situacao_.fase || situacao.porta != situacao_.porta)
      situacaoDesde_ = agora;
    situacao_ = std::move(situacao);
  }
  avisarMudanca(MudancaDoEstado::Bandeja);
}

// Calls a copy made under the lock, so the callback may itself use App's methods without
// deadlocking.
void App::avisarMudanca(MudancaDoEstado m) {
  std::function<void(MudancaDoEstado)> avisar;
  {
    std::lock_guard<std::mutex> t(mu_);
    avisar = aoMudar_;
  }
  if (avisar) avisar(m);
}

// Updates the last call and the caller-ID state under the lock, then hands the call to the list
// and only then signals, so a screen that reacts finds the entry recorded.
std::uint64_t App::registrarLigacao(const std::string& numero, const std::string& recebido,
                                    MotivoSemNumero semNumero) {
  Ligacao l;
  l.numero = numero;
  l.recebido = recebido.empty() ? numero : recebido;
  l.semNumero = semNumero;
  l.hora = sistema::horaLocal();
  l.aviso.etapa = numero.empty() ? EtapaAviso::NaoEnviado : EtapaAviso::Enviando;
  historico::Historico* lista;
  bool daBandeja;
  {
    std::lock_guard<std::mutex> t(mu_);
    l.id = ++ligacoes_;
    l.porta = situacao_.porta;
    l.modelo = situacao_.modelo;
    ultima_ = l;
    lista = lista_;
    // One call with a number shows the service works; only calls that say they had none count.
    const bool antes = semIdentificacao_;
    // A number clears the run; a call without one counts only when it carries a reason, and with
    // Nenhum it neither counts nor resets. The fifth counted call in a row raises the flag and
    // signals Bandeja; the sixth changes nothing there and signals Ligacao.
    if (!numero.empty()) {
      semNumeroSeguidas_ = 0;
      semIdentificacao_ = false;
    } else if (semNumero != MotivoSemNumero::Nenhum && ++semNumeroSeguidas_ >= kSemNumeroSeguidas) {
      semIdentificacao_ = true;
    }
    daBandeja = semIdentificacao_ != antes;
  }
  if (lista) lista->registrar(l);
  avisarMudanca(daBandeja ? MudancaDoEstado::Bandeja : MudancaDoEstado::Ligacao);
  return l.id;
}

// Takes its id from the same sequence as registrarLigacao, but leaves the last call and the run of
// calls without a number as they were.
void App::anotarSemNumero(const std::string& recebido) {
  Ligacao l;
  l.recebido = recebido;
  l.hora = sistema::horaLocal();
  historico::Historico* lista;
  {
    std::lock_guard<std::mutex> t(mu_);
    l.id = ++ligacoes_;
    l.porta = situacao_.porta;
    l.modelo = situacao_.modelo;
    lista = lista_;
  }
  if (!lista) return;  // shown nowhere else
  lista->registrar(std::move(l));
  avisarMudanca(MudancaDoEstado::Ligacao);
}

// Works in two passes: a failure first looks up the call's number, in the last call and then in
// the list, and the second pass applies the outcome under the lock. If neither knows the call, the
// number stays empty.
void App::definirAviso(std::uint64_t id, DestinoAviso aviso) {
  historico::Historico* lista;
  bool daBandeja;
  // Whose alert failed, for the balloon: the last call's, or one sent again from the list (asked
  // of the list outside this lock, which is never held while another is taken).
  std::string numero;
  if (aviso.etapa == EtapaAviso::Falhou) {
    {
      std::lock_guard<std::mutex> t(mu_);
      lista = lista_;
      if (ultima_ && ultima_->id == id) numero = ultima_->numero;
    }
    if (numero.empty() && lista)
      if (const std::optional<Ligacao> l = lista->ligacao(id)) numero = l->numero;
  }
  {
    std::lock_guard<std::mutex> t(mu_);
    // Kept to tell whether the standing failure really changed. After a failure, Enviando matches
    // neither branch, so the failure stands during a resend and the signal is Ligacao; Entregue
    // then clears it and signals Bandeja.
    const std::optional<DestinoAviso> antes = avisoFalho_;
    const std::string numeroAntes = numeroDoFalho_;
    if (aviso.etapa == EtapaAviso::Falhou) {
      avisoFalho_ = aviso;
      numeroDoFalho_ = numero;
    } else if (aviso.etapa == EtapaAviso::Entregue) {
      avisoFalho_.reset();
      numeroDoFalho_.clear();
    }
    daBandeja = avisoFalho_ != antes || numeroDoFalho_ != numeroAntes;
    if (ultima_ && ultima_->id == id) ultima_->aviso = aviso;
    lista = lista_;
  }
  if (lista) lista->atualizar(id, aviso);
  avisarMudanca(daBandeja ? MudancaDoEstado::Bandeja : MudancaDoEstado::Ligacao);
}

// Marks the call as Enviando before returning its number, so a later request for the same call
// gets nothing unless that alert fails too. It sends nothing itself: the caller does that with the
// number.
std::optional<std::string> App::reenviar(std::uint64_t id) {
  std::optional<Ligacao> l;
  historico::Historico* lista;
  {
    std::lock_guard<std::mutex> t(mu_);
    lista = lista_;
    if (!lista && ultima_ && ultima_->id == id) l = ultima_;
  }
  // The list is what the user saw failed: its entry took the outcome last.
  if (lista) l = lista->ligacao(id);
  if (!l || l->numero.empty() || l->aviso.etapa != EtapaAviso::Falhou) return std::nullopt;
  definirAviso(id, DestinoAviso{EtapaAviso::Enviando, FalhaAviso::Nenhuma, 0});
  return l->numero;
}

// Tests are numbered from 1, each replacing the one before. The caller must give the returned
// `vez` back in definirTeste.
std::uint64_t App::iniciarTeste(const std::string& numero) {
  TesteDeAviso teste;
  {
    std::lock_guard<std::mutex> t(mu_);
    teste.vez = (teste_ ? teste_->vez : 0) + 1;
    teste.numero = numero;
    teste.aviso.etapa = EtapaAviso::Enviando;
    teste_ = teste;
  }
  avisarMudanca(MudancaDoEstado::Ligacao);
  return teste.vez;
}

void App::definirTeste(const TesteDeAviso& teste) {
  {
    std::lock_guard<std::mutex> t(mu_);
    // If test 2 was started while test 1 was still running, the late outcome of 1 stops here and
    // can't overwrite 2.
    if (!teste_ || teste_->vez != teste.vez) return;
    teste_ = teste;
  }
  avisarMudanca(MudancaDoEstado::Ligacao);
}

// The pointer isn't owned, and other methods use their copy of it after releasing the lock, so the
// list must outlive those calls.
void App::definirLista(historico::Historico* lista) {
  std::lock_guard<std::mutex> t(mu_);
  lista_ = lista;
}

void App::definirCandidatas(std::optional<std::vector<Candidata>> lista,
                            const std::string& escutando) {
  std::lock_guard<std::mutex> t(mu_);
  // nullopt keeps the previous ports and updates only the one being listened to; an empty vector
  // does clear them.
  if (lista) portas_ = std::move(*lista);
  escutando_ = escutando;
}

std::pair<std::vector<Candidata>, std::string> App::portas() const {
  std::lock_guard<std::mutex> t(mu_);
  return {portas_, escutando_};
}

// Unlike trocarConfig, it posts no restart. Memory is always updated, but the file is written only
// when port or speed differ, which spares a write each time the same device is found.
void App::lembrarPorta(const std::string& porta, int baud) {
  Config copia;
  bool mudou;
  {
    std::lock_guard<std::mutex> t(mu_);
    mudou = !(porta == cfg_.ultimaPorta && baud == cfg_.ultimoBaud);
    cfg_.ultimaPorta = porta;
    cfg_.ultimoBaud = baud;
    copia = cfg_;
  }
  if (!mudou || !gravar_) return;
  // The port is in use meanwhile; the next start just searches for it again.
  if (Status s = gravar_(copia); !s)
    logf("aviso: não foi possível gravar %s: %v", caminhoConfig(), s.erro());
}

void App::definirAoMudar(std::function<void(MudancaDoEstado)> aoMudar) {
  std::lock_guard<std::mutex> t(mu_);
  aoMudar_ = std::move(aoMudar);
}

}  // namespace tocaviso
