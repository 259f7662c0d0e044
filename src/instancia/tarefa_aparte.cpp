#include "instancia/tarefa_aparte.hpp"

#include <algorithm>

#include "base/formatar.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {

TarefaAParte::TarefaAParte(Iniciar iniciar) : iniciar_(std::move(iniciar)) {}

std::chrono::milliseconds TarefaAParte::falhou(const std::string& motivo) {
  const std::chrono::minutes espera = espera_;
  logf("aviso: a tarefa %q não foi registrada (%s): tento de novo daqui a %d min", kNomeTarefa,
       motivo, static_cast<int64_t>(espera.count()));
  espera_ = std::min(espera_ * 2, kMaiorEspera);
  return espera;
}

void TarefaAParte::parar() {
  std::lock_guard<std::mutex> trava(mu_);
  parado_ = true;
  if (processo_) processo_->encerrar();
  processo_.reset();
}

std::optional<std::chrono::milliseconds> TarefaAParte::passo(Instante agora) {
  std::lock_guard<std::mutex> trava(mu_);
  if (parado_) return std::nullopt;
  if (!processo_) {
    auto p = iniciar_();
    if (!p) return falhou(formatar("o registro não começou: %v", p.erro()));
    processo_ = std::move(p).valor();
    inicio_ = agora;
    return kOlhar;
  }
  const std::optional<int> fim = processo_->fim();
  if (!fim) {
    if (agora - inicio_ < kPrazo) return kOlhar;
    processo_->encerrar();
    processo_.reset();
    return falhou(
        formatar("o registro não terminou em %d s", static_cast<int64_t>(kPrazo.count())));
  }
  processo_.reset();
  if (*fim == 0) return std::nullopt;
  // The process said why in the log.
  if (*fim == kSaidaAgendadorCalado) return falhou("o Agendador de Tarefas não respondeu");
  return falhou(formatar("o registro saiu com o código %d", static_cast<int64_t>(*fim)));
}

std::string textoDoPasso(PassoTarefa passo) {
  switch (passo) {
    case PassoTarefa::SeFaltar:
      return "conferir";
    case PassoTarefa::Registrar:
      return "registrar";
    case PassoTarefa::Apagar:
      return "apagar";
    case PassoTarefa::Nenhum:
      break;
  }
  return {};
}

PassoTarefa passoDoTexto(std::string_view texto) {
  if (texto == "conferir") return PassoTarefa::SeFaltar;
  if (texto == "registrar") return PassoTarefa::Registrar;
  if (texto == "apagar") return PassoTarefa::Apagar;
  return PassoTarefa::Nenhum;
}

}  // namespace tocaviso
