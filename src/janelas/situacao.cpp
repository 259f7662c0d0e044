// The status texts, one place for every phase and reason.
#include "janelas/situacao.hpp"

#include <cstdio>

namespace tocaviso {

std::string textoDaSituacao(const SituacaoBina& s) {
  switch (s.fase) {
    case Fase::Conectada:
      return "A bina está conectada na " + s.porta + " (" + std::string(rotuloDoModelo(s.modelo)) +
             ") e pronta para avisar.";
    case Fase::Escutando:
      return "Estou escutando a porta " + s.porta +
             ", a mais provável. Faça uma ligação de teste: se o número não aparecer no seu "
             "sistema, escolha outra porta no ícone perto do relógio.";
    case Fase::Desconectada:
      return "A bina foi desconectada. Confira o cabo USB.";
    case Fase::Procurando:
      break;
  }
  switch (s.motivo) {
    case MotivoSemBina::NenhumaPorta:
      return "Não achei a bina. Confira se o cabo USB está ligado no computador.";
    case MotivoSemBina::SoImpressoras:
      return "Só achei portas que parecem impressora. Se a bina estiver numa delas, escolha a "
             "porta "
             "no ícone do Tocaviso perto do relógio.";
    case MotivoSemBina::PortaNaoAbriu:
      return "Não consegui abrir a porta " + s.porta +
             ". Feche outro programa que esteja usando a bina.";
    case MotivoSemBina::Nenhum:
      break;
  }
  return "Procurando a bina…";
}

std::string textoDaBina(const SituacaoBina& s) {
  return s.porta + ", " + std::string(rotuloDoModelo(s.modelo));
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

std::string textoDaLigacao(const Ligacao& l) {
  char hora[8];
  std::snprintf(hora, sizeof hora, "%02d:%02d", l.hora.tm_hour, l.hora.tm_min);
  return formatarTelefone(l.numero.empty() ? l.recebido : l.numero) + ", às " + hora;
}

}  // namespace tocaviso
