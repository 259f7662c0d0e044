// Text fields: the filters that clean a value as it is typed or pasted, and the validator of the
// configuration scene. Editing itself is a method of Cena (modelo.hpp); drawing a field is the
// layout's.
#pragma once

#include <string>
#include <string_view>

#include "base/utf.hpp"  // the code-point counting that field editing and drawing share
#include "cenas/modelo.hpp"

namespace tocaviso::cenas {

// The filter of the tenant field: whatever was typed or pasted (a whole address included) comes out
// as just the sub-domain label, in lower case. `sufixo` is the text that follows the tenant in the
// address (".dominio"); it is matched literally.
Filtro filtroSubdominio(std::string_view sufixo);

// Keeps only the decimal digits.
std::string filtroDigitos(const std::string& texto);

// Messages of the configuration scene by field id ("tenant", "ddd"); empty when both are valid.
MapaTexto validarConfigurar(const MapaTexto& valores);

}  // namespace tocaviso::cenas
