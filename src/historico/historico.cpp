// The history in memory, its bounds, and its file: read once at the start, then rewritten whole by
// a scheduled task, at most once a second, and once more at the end.
#include "historico/historico.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/data.hpp"
#include "diagnostico/log.hpp"
#include "historico/arquivo.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso::historico {
namespace {

// After a failed write (a full disk, a folder made read-only) the next try waits longer: the log
// has said it once, and the list is still whole in memory.
constexpr std::chrono::minutes kEsperaAposFalha{1};

}  // namespace

Historico::Historico(std::string caminho, Relogio& relogio, Gravar gravar)
    : caminho_(std::move(caminho)),
      relogio_(relogio),
      gravar_(gravar ? std::move(gravar) : Gravar(sistema::gravarSubstituindo)),
      vida_(std::make_shared<Vida>()) {
  vida_->historico = this;
  carregar();
}

Historico::~Historico() {
  {
    std::lock_guard<std::mutex> trava(vida_->mu);
    vida_->historico = nullptr;
  }
  gravarPendente();
}

void Historico::carregar() {
  auto dados = sistema::lerArquivo(caminho_);
  if (!dados) {
    if (dados.erro().eh(TipoErro::NaoExiste)) return;
    // Calls the program could not read are not to be replaced by an empty list.
    gravavel_ = false;
    logf("aviso: não foi possível ler %s (%v): as ligações desta execução não serão gravadas",
         caminho_, dados.erro());
    return;
  }
  auto lidas = decodificar(dados.valor());
  if (!lidas) {
    const std::string aParte = caminho_ + ".invalido";
    if (Status s = gravar_(aParte, dados.valor()); !s) {
      gravavel_ = false;
      logf(
          "aviso: %s não pôde ser lido (%v) nem guardado à parte (%v): as ligações desta execução "
          "não serão gravadas",
          caminho_, lidas.erro(), s.erro());
      return;
    }
    logf("aviso: %s não pôde ser lido (%v); o original foi guardado em %s e a lista começa vazia",
         caminho_, lidas.erro(), aParte);
    marcarPendente();  // the damaged file is replaced once, not set aside again at every start
    return;
  }
  std::vector<Ligacao>& l = lidas.valor();
  std::reverse(l.begin(), l.end());  // the file is newest first, memory oldest first
  uint64_t id = kPrimeiroIdLido;
  for (Ligacao& ligacao : l) {
    ligacao.id = id++;
    // Its alert was in flight when the program ended, and alerts in flight are lost.
    if (ligacao.aviso.etapa == EtapaAviso::Enviando) {
      ligacao.aviso = DestinoAviso{EtapaAviso::Falhou, FalhaAviso::Interrompido, 0};
      marcarPendente();
    }
  }
  ligacoes_.assign(std::make_move_iterator(l.begin()), std::make_move_iterator(l.end()));
  std::lock_guard<std::mutex> trava(mu_);
  if (podar()) marcarPendente();
}

void Historico::marcarPendente() {
  if (!pendente_) pendenteDesde_ = relogio_.agora();
  pendente_ = true;
}

bool Historico::podar() {
  const size_t antes = ligacoes_.size();
  const int64_t limite = segundosLocais(relogio_.horaLocal()) - kIdadeMaximaSegundos;
  std::erase_if(ligacoes_, [limite](const Ligacao& l) { return segundosLocais(l.hora) < limite; });
  while (ligacoes_.size() > kMaximoLigacoes) ligacoes_.pop_front();
  return ligacoes_.size() != antes;
}

void Historico::registrar(Ligacao ligacao) {
  {
    std::lock_guard<std::mutex> trava(mu_);
    ligacoes_.push_back(std::move(ligacao));
    // Only the count here, on the call's path; the age is the write's and conferirIdade's (and the
    // list's readers never see an old entry).
    while (ligacoes_.size() > kMaximoLigacoes) ligacoes_.pop_front();
    marcarPendente();
  }
  pedirRevisao();
}

void Historico::atualizar(uint64_t id, DestinoAviso aviso) {
  {
    std::lock_guard<std::mutex> trava(mu_);
    // Outcomes come for recent calls: looked for from the newest.
    auto it = std::find_if(ligacoes_.rbegin(), ligacoes_.rend(),
                           [id](const Ligacao& l) { return l.id == id; });
    if (it == ligacoes_.rend() || it->aviso.etapa == EtapaAviso::NaoEnviado ||
        aviso.etapa == EtapaAviso::NaoEnviado)
      return;
    it->aviso = aviso;
    marcarPendente();
  }
  pedirRevisao();
}

std::vector<Ligacao> Historico::ligacoes() const {
  std::lock_guard<std::mutex> trava(mu_);
  const int64_t limite = segundosLocais(relogio_.horaLocal()) - kIdadeMaximaSegundos;
  std::vector<Ligacao> r;
  r.reserve(ligacoes_.size());
  for (auto it = ligacoes_.rbegin(); it != ligacoes_.rend(); ++it)
    if (segundosLocais(it->hora) >= limite) r.push_back(*it);
  return r;
}

std::optional<Ligacao> Historico::ligacao(uint64_t id) const {
  std::lock_guard<std::mutex> trava(mu_);
  auto it = std::find_if(ligacoes_.rbegin(), ligacoes_.rend(),
                         [id](const Ligacao& l) { return l.id == id; });
  if (it == ligacoes_.rend()) return std::nullopt;
  return *it;
}

bool Historico::gravavel() const {
  std::lock_guard<std::mutex> trava(mu_);
  return gravavel_;
}

void Historico::gravar(std::unique_lock<std::mutex>& trava) {
  std::vector<Ligacao> copia(ligacoes_.rbegin(), ligacoes_.rend());
  pendente_ = false;
  ultimaGravacao_ = relogio_.agora();
  trava.unlock();
  const Status s = gravar_(caminho_, codificar(copia));
  trava.lock();
  if (!s) {
    // The log gets one line per run of failures, not one per try.
    if (!falhando_) logf("aviso: não foi possível gravar %s: %v", caminho_, s.erro());
    falhando_ = true;
    pendente_ = true;
  } else {
    falhando_ = false;
  }
}

std::optional<Relogio::Instante> Historico::devido() const {
  if (!pendente_ || !gravavel_) return std::nullopt;
  const Relogio::Instante cedo = pendenteDesde_ + kAtrasoGravacao;
  if (!ultimaGravacao_) return cedo;
  return std::max(cedo, *ultimaGravacao_ + (falhando_ ? std::chrono::milliseconds(kEsperaAposFalha)
                                                      : kIntervaloGravacao));
}

std::optional<Relogio::Instante> Historico::gravarSeDevido() {
  std::lock_guard<std::mutex> arquivo(muArquivo_);
  std::unique_lock<std::mutex> trava(mu_);
  if (podar()) marcarPendente();
  const std::optional<Relogio::Instante> quando = devido();
  if (!quando || relogio_.agora() < *quando) return quando;
  gravar(trava);
  // After a failure, when to try again; after a change made during the write, when it is due.
  return devido();
}

void Historico::gravarPendente() {
  std::lock_guard<std::mutex> arquivo(muArquivo_);
  std::unique_lock<std::mutex> trava(mu_);
  if (podar()) marcarPendente();
  if (pendente_ && gravavel_) gravar(trava);
}

void Historico::pararDeGravar() {
  std::lock_guard<std::mutex> arquivo(muArquivo_);
  std::lock_guard<std::mutex> trava(mu_);
  gravavel_ = false;
}

void Historico::iniciarGravacao(Agendar agendar) {
  {
    std::lock_guard<std::mutex> trava(mu_);
    agendar_ = std::move(agendar);
  }
  pedirRevisao();
}

void Historico::pedirRevisao() {
  Agendar agendar;
  Relogio::Instante quando;
  uint64_t geracao;
  {
    std::lock_guard<std::mutex> trava(mu_);
    if (!agendar_) return;
    std::optional<Relogio::Instante> q = devido();
    if (!q || (agendado_ && *agendado_ <= *q)) return;
    agendado_ = quando = *q;
    geracao = ++geracao_;
    agendar = agendar_;
  }
  agendar(quando, [vida = vida_, geracao] {
    std::lock_guard<std::mutex> trava(vida->mu);
    if (vida->historico) vida->historico->revisar(geracao);
  });
}

bool Historico::conferirIdade() {
  {
    std::lock_guard<std::mutex> trava(mu_);
    if (!podar()) return false;
    marcarPendente();
  }
  pedirRevisao();
  return true;
}

void Historico::revisar(uint64_t geracao) {
  {
    std::lock_guard<std::mutex> trava(mu_);
    if (geracao != geracao_) return;
    agendado_.reset();
  }
  (void)gravarSeDevido();
  pedirRevisao();
}

}  // namespace tocaviso::historico
