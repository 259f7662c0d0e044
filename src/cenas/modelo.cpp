// The scene colours of each style. Editing and filters are in campos.cpp, the layout in
// montagem.cpp.
#include "cenas/modelo.hpp"

namespace tocaviso::visual {

std::pair<Cor, Cor> Cena::cores() const {
  switch (tipo) {
    case TipoSucesso:
      return {Cor{0x17, 0x3A, 0x2A, 255}, kVerdeClaro};
    case TipoAlerta:
      return {Cor{0x3D, 0x2F, 0x14, 255}, kAmbarClaro};
    default:
      return {Cor{0x2A, 0x17, 0x45, 255}, kCiano};
  }
}

}  // namespace tocaviso::visual
