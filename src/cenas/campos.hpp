// Text fields: the filters that clean a value as it is typed or pasted, and the validator of the
// configuration scene. Editing itself is a method of Cena (modelo.hpp); drawing a field is the
// layout's.
#pragma once

#include <string>
#include <string_view>

#include "base/utf.hpp"  // the code-point counting that field editing and drawing share
#include "cenas/modelo.hpp"

namespace tocaviso::cenas {

// The filter of the tenant field: a pasted address, or a typed one once it holds the service's
// domain, comes out as just the sub-domain label, in lower case; an address still being typed keeps
// its scheme, dots and slashes (tenantDoEndereco takes the name out of it). `sufixo` is the text
// that follows the tenant in the address (".dominio"); it is matched literally.
Filtro filtroSubdominio(std::string_view sufixo);

// The tenant an address names: the label after the scheme and before the first dot or slash, in
// lower case, with what a label may not hold dropped ("https://Loja.outro.com/x" → "loja").
std::string tenantDoEndereco(std::string_view endereco);

// Keeps only the decimal digits.
std::string filtroDigitos(const std::string& texto);

// Messages of the configuration scene by field id ("tenant", "ddd"); empty when both are valid.
MapaTexto validarConfigurar(const MapaTexto& valores);

}  // namespace tocaviso::cenas
