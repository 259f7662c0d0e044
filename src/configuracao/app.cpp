// The shared application state. The lock is held only while copying: the change callback, the
// file save and the restart signal always run after it is released, so it never nests.
#include "configuracao/app.hpp"

#include "sistema/sistema.hpp"

namespace tocaviso {
void SinalReinicio::postar() {
  {
    std::lock_guard<std::mutex> t(mu_);
    pendente_ = true;
  }
  cv_.notify_all();
}

bool SinalReinicio::tomar() {
  std::lock_guard<std::mutex> t(mu_);
  return std::exchange(pendente_, false);
}

bool SinalReinicio::esperar(std::chrono::milliseconds prazo) {
  std::unique_lock<std::mutex> t(mu_);
  if (!cv_.wait_for(t, prazo, [this] { return pendente_; })) return false;
  pendente_ = false;
  return true;
}

void Parada::pedir() {
  std::lock_guard<std::mutex> t(mu_);
  pedida_ = true;
}

bool Parada::pedida() const {
  std::lock_guard<std::mutex> t(mu_);
  return pedida_;
}

void Parada::confirmar() {
  {
    std::lock_guard<std::mutex> t(mu_);
    confirmada_ = true;
  }
  cv_.notify_all();
}

bool Parada::esperarConfirmacao(std::chrono::milliseconds prazo) {
  std::unique_lock<std::mutex> t(mu_);
  return cv_.wait_for(t, prazo, [this] { return confirmada_; });
}

App::App(Config cfg, GravadorConfig gravar) : cfg_(std::move(cfg)), gravar_(std::move(gravar)) {}

Config App::configAtual() const {
  std::lock_guard<std::mutex> t(mu_);
  return cfg_;
}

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
  return {cfg_, situacao_, ultima_, avisoFalho_};
}

void App::definirSituacao(SituacaoBina situacao) {
  std::function<void()> avisar;
  {
    std::lock_guard<std::mutex> t(mu_);
    situacao_ = std::move(situacao);
    avisar = aoMudar_;
  }
  if (avisar) avisar();
}

std::uint64_t App::registrarLigacao(const std::string& numero, const std::string& recebido) {
  Ligacao l;
  l.numero = numero;
  l.recebido = recebido.empty() ? numero : recebido;
  l.hora = sistema::horaLocal();
  l.aviso.etapa = numero.empty() ? EtapaAviso::NaoEnviado : EtapaAviso::Enviando;
  std::function<void(const Ligacao&)> ouvinte;
  {
    std::lock_guard<std::mutex> t(mu_);
    l.id = ++ligacoes_;
    l.porta = situacao_.porta;
    l.modelo = situacao_.modelo;
    ultima_ = l;
    ouvinte = aoRegistrar_;
  }
  if (ouvinte) ouvinte(l);
  return l.id;
}

void App::anotarSemNumero(const std::string& recebido) {
  Ligacao l;
  l.recebido = recebido;
  l.hora = sistema::horaLocal();
  std::function<void(const Ligacao&)> ouvinte;
  {
    std::lock_guard<std::mutex> t(mu_);
    l.id = ++ligacoes_;
    l.porta = situacao_.porta;
    l.modelo = situacao_.modelo;
    ouvinte = aoRegistrar_;
  }
  if (ouvinte) ouvinte(l);
}

void App::definirAviso(std::uint64_t id, DestinoAviso aviso) {
  std::function<void()> avisar;
  std::function<void(std::uint64_t, DestinoAviso)> ouvinte;
  {
    std::lock_guard<std::mutex> t(mu_);
    ouvinte = aoAvisar_;
    if (aviso.etapa == EtapaAviso::Falhou)
      avisoFalho_ = aviso;
    else if (aviso.etapa == EtapaAviso::Entregue)
      avisoFalho_.reset();
    if (ultima_ && ultima_->id == id) ultima_->aviso = aviso;
    avisar = aoMudar_;
  }
  if (ouvinte) ouvinte(id, aviso);
  if (avisar) avisar();
}

void App::definirCandidatas(std::optional<std::vector<Candidata>> lista,
                            const std::string& escutando) {
  std::lock_guard<std::mutex> t(mu_);
  if (lista) portas_ = std::move(*lista);
  escutando_ = escutando;
}

std::pair<std::vector<Candidata>, std::string> App::portas() const {
  std::lock_guard<std::mutex> t(mu_);
  return {portas_, escutando_};
}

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
  if (mudou && gravar_) (void)gravar_(copia);
}

void App::definirAoMudar(std::function<void()> aoMudar) {
  std::lock_guard<std::mutex> t(mu_);
  aoMudar_ = std::move(aoMudar);
}

void App::definirOuvinte(std::function<void(const Ligacao&)> aoRegistrar,
                         std::function<void(std::uint64_t, DestinoAviso)> aoAvisar) {
  std::lock_guard<std::mutex> t(mu_);
  aoRegistrar_ = std::move(aoRegistrar);
  aoAvisar_ = std::move(aoAvisar);
}

}  // namespace tocaviso
