// The product's fixed facts: its version and the service's addresses.
#pragma once

#include <string_view>

namespace tocaviso {

inline constexpr std::string_view kVersaoAtual = TOCAVISO_VERSAO;
// The service's base domain: the alert host is "{tenant}." + kDominioServico.
inline constexpr std::string_view kDominioServico = "tocaviso.brevanta.com.br";
inline constexpr std::string_view kEnderecoSite = "https://www.brevanta.com.br";
inline constexpr std::string_view kEnderecoAjuda =
    "https://www.brevanta.com.br/ajuda/instalar-o-tocaviso";

}  // namespace tocaviso
