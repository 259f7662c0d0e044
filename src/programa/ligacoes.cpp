// Between the App's call record and the history. The ids differ: the history numbers its entries
// itself, including the ones read from the file.
#include "programa/ligacoes.hpp"

#include <algorithm>

namespace tocaviso {

RegistroLigacoes::RegistroLigacoes(historico::Historico& historico, App& app,
                                   Despachante& despachante)
    : historico_(historico), app_(app), despachante_(despachante) {
  app_.definirOuvinte([this](const Ligacao& l) { registrada(l); },
                      [this](std::uint64_t id, DestinoAviso a) { avisada(id, a); });
}

RegistroLigacoes::~RegistroLigacoes() { app_.definirOuvinte(nullptr, nullptr); }

void RegistroLigacoes::registrada(const Ligacao& ligacao) {
  const std::uint64_t idApp = ligacao.id;
  const bool comAviso = ligacao.aviso.etapa == EtapaAviso::Enviando;
  // Held across the recording, so an outcome arriving at once finds the id already mapped.
  std::lock_guard<std::mutex> trava(mu_);
  const std::uint64_t id = historico_.registrar(ligacao);
  if (comAviso) emCurso_[idApp] = id;
  ultima_ = {idApp, id};
}

void RegistroLigacoes::avisada(std::uint64_t idApp, DestinoAviso aviso) {
  std::uint64_t id;
  {
    std::lock_guard<std::mutex> trava(mu_);
    auto it = emCurso_.find(idApp);
    if (it == emCurso_.end()) return;
    id = it->second;
    if (aviso.etapa != EtapaAviso::Enviando) emCurso_.erase(it);
  }
  historico_.atualizar(id, aviso);
}

bool RegistroLigacoes::reenviar(std::uint64_t idHistorico) {
  const std::vector<Ligacao> lista = historico_.ligacoes();
  auto it = std::find_if(lista.begin(), lista.end(),
                         [idHistorico](const Ligacao& l) { return l.id == idHistorico; });
  if (it == lista.end() || it->numero.empty() || it->aviso.etapa != EtapaAviso::Falhou)
    return false;
  std::optional<std::uint64_t> idApp;
  {
    std::lock_guard<std::mutex> trava(mu_);
    if (ultima_ && ultima_->second == idHistorico) idApp = ultima_->first;
  }
  const DestinoAviso enviando{EtapaAviso::Enviando, FalhaAviso::Nenhuma, 0};
  historico_.atualizar(idHistorico, enviando);
  if (idApp) app_.definirAviso(*idApp, enviando);
  despachante_.reenviar(it->numero, [this, idHistorico, idApp](DestinoAviso d) {
    if (idApp) app_.definirAviso(*idApp, d);
    historico_.atualizar(idHistorico, d);
  });
  return true;
}

FonteLigacoes RegistroLigacoes::fonte() {
  FonteLigacoes f;
  f.listar = [this] { return historico_.ligacoes(); };
  f.reenviar = [this](std::uint64_t id) { (void)reenviar(id); };
  f.aoMudar = [this](std::function<void()> aoMudar) {
    historico_.definirAoMudar(std::move(aoMudar));
  };
  f.pararDeGravar = [this] { historico_.pararDeGravar(); };
  f.conferirIdade = [this] { historico_.conferirIdade(); };
  f.intervaloIdade = historico::kIntervaloIdade;
  return f;
}

}  // namespace tocaviso
