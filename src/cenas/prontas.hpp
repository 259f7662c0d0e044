// The built-in scenes the dialog flows show: configuration, result of the set-up, status, help and
// notices. Every text the user reads in them lives here.
#pragma once

#include <string>

#include "cenas/modelo.hpp"

namespace tocaviso::visual {

// `dominio` is what follows the tenant in the address, dot included ("." + dominioServico).
Cena cenaConfigurar(const std::string& versao, const std::string& dominio);
// `bina` describes the identified device (empty when none); `porta` is the port being listened to
// while no device was identified yet (empty when there is none).
Cena cenaPronto(const std::string& versao, const std::string& bina, const std::string& porta);
// `endereco` is the customer's full host name; `ultimaLigacao` is empty when no call came yet.
Cena cenaSobre(const std::string& versao, const std::string& endereco, const std::string& situacao,
               const std::string& ultimaLigacao, bool binaAtiva);
Cena cenaAjuda(const std::string& versao);
Cena cenaInfo(const std::string& titulo, const std::string& mensagem, const std::string& versao);
// The question before removing the program; only its "remover" answer removes.
Cena cenaRemover(const std::string& versao);

}  // namespace tocaviso::visual
