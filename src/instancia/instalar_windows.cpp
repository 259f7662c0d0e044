// Installing from a downloaded file: the copy into the profile, then the Windows integration for
// the path the program will run from.
#include "configuracao/config.hpp"
#include "base/produto.hpp"
#include "diagnostico/log.hpp"
#include "instalacao/copia.hpp"
#include "instalacao/integracao.hpp"
#include "instancia/instancia.hpp"

namespace tocaviso {

std::string instalar(const std::string& exe) {
  auto [caminho, erro] = instalarCopia(exe);
  // A failed copy still leaves a working program: it registers and runs from where it started.
  if (erro)
    logf("aviso: não consegui copiar o programa para o perfil (segue de %s): %v", exe, *erro);
  if (auto r = ligar(caminho); !r)
    logf("aviso: não foi possível iniciar junto com o Windows: %v", r.erro());
  if (auto r = registrarDesinstalar(caminho, kVersaoAtual, kEnderecoSite); !r)
    logf("aviso: não foi possível registrar o Tocaviso em Aplicativos: %v", r.erro());
  return caminho;
}

}  // namespace tocaviso
