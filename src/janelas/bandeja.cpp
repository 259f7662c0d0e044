// The tray's menu and tooltip, computed from the App alone so the native tests see what the user
// sees.
#include "janelas/bandeja.hpp"

#include <algorithm>

#include "base/cadeias.hpp"
#include "base/utf.hpp"
#include "janelas/situacao.hpp"

namespace tocaviso {

EstiloItem estiloDe(const ItemMenu& item) {
  if (item.texto.empty()) return EstiloItem::Separador;
  if (item.apagado) return EstiloItem::Apagado;
  if (item.marcado) return EstiloItem::Marcado;
  return EstiloItem::Normal;
}

std::vector<OpcaoPorta> opcoesDePorta(const App& app) {
  Config cfg = app.configAtual();
  auto [lista, escutando] = app.portas();
  const SituacaoBina situacao = app.estado().situacao;
  // The port open without a device heard on it yet is named so in the menu too.
  const std::string calada = situacao.fase == Fase::Escutando ? situacao.porta : std::string();
  bool automatico = ehPortaAutomatica(cfg.porta);
  std::vector<OpcaoPorta> r;
  std::string textoAutomatico = "Automática (o Tocaviso procura sozinho)";
  if (automatico && !calada.empty())
    textoAutomatico = "Automática — porta " + calada + " aberta, esperando a bina";
  else if (automatico && !escutando.empty())
    textoAutomatico = "Automática — usando a " + escutando;
  r.push_back({textoAutomatico, automatico, std::string(kPortaAutomatica)});
  bool primeiraProvavel = true;
  for (const Candidata& c : lista) {
    std::string texto;
    if (!calada.empty() && iguaisSemCaixa(c.nome, calada)) {
      texto = c.nome + " — aberta, esperando a bina";
    } else if (c.pontos <= 0) {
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

std::vector<ItemMenu> montarMenu(const std::vector<OpcaoPorta>& portas, const AcoesMenu& acoes) {
  std::vector<ItemMenu> r;
  r.push_back({"Ver a situação do Tocaviso", false, false, acoes.mostrarSituacao});
  r.push_back({"Últimas ligações", false, false, acoes.mostrarLigacoes});
  r.push_back({"Ajuda: como funciona", false, false, acoes.mostrarAjuda});
  r.push_back({"Trocar o endereço do sistema", false, false, acoes.configurar});
  r.push_back({});
  r.push_back({"Porta da bina", false, true, nullptr});
  for (const OpcaoPorta& o : portas) {
    std::function<void()> escolher;
    if (acoes.escolherPorta) escolher = [f = acoes.escolherPorta, p = o.porta] { f(p); };
    r.push_back({o.texto, o.marcada, false, std::move(escolher)});
  }
  r.push_back({});
  r.push_back({"Enviar um aviso de teste", false, false, acoes.enviarTeste});
  r.push_back({"Abrir o registro", false, false, acoes.abrirRegistro});
  r.push_back({"Copiar um relatório para o suporte", false, false, acoes.copiarRelatorio});
  r.push_back({"Reiniciar o Tocaviso", false, false, acoes.reiniciar});
  r.push_back({});
  r.push_back({"Remover o Tocaviso deste computador", false, false, acoes.remover});
  return r;
}

const std::function<void()>* acaoEscolhida(const std::vector<ItemMenu>& itens, size_t escolha) {
  if (escolha < 1 || escolha > itens.size()) return nullptr;
  const ItemMenu& item = itens[escolha - 1];
  // A greyed entry cannot be chosen in the menu; a stray command for it is ignored all the same.
  if (item.apagado || item.texto.empty() || !item.acao) return nullptr;
  return &item.acao;
}

std::string textoDaDica(const EstadoApp& estado) {
  switch (atencaoDe(estado)) {
    case Atencao::SemBina:
      break;
    case Atencao::AvisoFalhou:
      return "Tocaviso — o último aviso não chegou ao sistema";
    case Atencao::PortaCalada:
      return "Tocaviso — porta " + estado.situacao.porta + " aberta, esperando a bina";
    case Atencao::Nenhuma:
      return "Tocaviso — bina conectada (" + textoDaBina(estado.situacao) + ")";
  }
  return "Tocaviso — procurando a bina";
}

CampoDica campoDaDica(std::string_view texto) {
  CampoDica campo{};
  const std::u16string u = paraUtf16(texto);
  // The shell's field holds 128 units; one more is kept free than the terminator needs.
  size_t n = std::min<size_t>(u.size(), 126);
  // Half a surrogate pair at the cut would show as a stray box: the whole character goes.
  if (n < u.size() && n > 0 && u[n - 1] >= 0xD800 && u[n - 1] <= 0xDBFF) --n;
  std::copy_n(u.begin(), n, campo.begin());
  return campo;
}

}  // namespace tocaviso
