// The shared application state. The lock is held only while copying: the change callback, the
// file save and the restart signal always run after it is released, so it never nests.
#include "configuracao/app.hpp"

#include <cstdio>

#include "base/cadeias.hpp"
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
  return {cfg_, conectada_, bina_, situacao_, ultima_};
}

void App::definirSituacao(bool conectada, const std::string& bina, const std::string& situacao) {
  std::function<void()> avisar;
  {
    std::lock_guard<std::mutex> t(mu_);
    conectada_ = conectada;
    bina_ = bina;
    situacao_ = situacao;
    avisar = aoMudar_;
  }
  if (avisar) avisar();
}

std::string formatarTelefone(const std::string& numero) {
  std::string resto = numero, prefixo;
  if (resto.size() >= 10) {
    prefixo = resto.substr(0, 2) + " ";
    resto.erase(0, 2);
  }
  if (resto.size() >= 8)
    resto = resto.substr(0, resto.size() - 4) + "-" + resto.substr(resto.size() - 4);
  return prefixo + resto;
}

void App::registrarLigacao(const std::string& numero) {
  std::tm agora = sistema::horaLocal();
  char hora[8];
  std::snprintf(hora, sizeof hora, "%02d:%02d", agora.tm_hour, agora.tm_min);
  std::string linha = formatarTelefone(numero) + ", às " + hora;
  std::lock_guard<std::mutex> t(mu_);
  ultima_ = std::move(linha);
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

std::vector<OpcaoPorta> App::opcoesDePorta() const {
  Config cfg = configAtual();
  auto [lista, escutando] = portas();
  bool automatico = iguaisSemCaixa(cfg.porta, "auto");
  std::vector<OpcaoPorta> r;
  r.push_back({automatico && !escutando.empty() ? "Automática — usando a " + escutando
                                                : "Automática (o Tocaviso procura sozinho)",
               automatico, "auto"});
  bool primeiraProvavel = true;
  for (const Candidata& c : lista) {
    std::string texto;
    if (c.pontos <= 0) {
      texto = c.nome + " — " + c.motivo;
    } else if (primeiraProvavel) {
      texto = c.nome + " — provável bina (" + c.motivo + ")";
      primeiraProvavel = false;
    } else {
      texto = c.nome + " (" + c.motivo + ")";
    }
    r.push_back({texto, !automatico && iguaisSemCaixa(cfg.porta, c.nome), c.nome});
  }
  return r;
}

void App::definirAoMudar(std::function<void()> aoMudar) {
  std::lock_guard<std::mutex> t(mu_);
  aoMudar_ = std::move(aoMudar);
}

}  // namespace tocaviso
