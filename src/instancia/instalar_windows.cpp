// The Windows integration for the file the program runs from.
#include "base/produto.hpp"
#include "diagnostico/log.hpp"
#include "instalacao/integracao.hpp"
#include "instancia/instancia.hpp"

namespace tocaviso {

PassoTarefa registrar(const std::string& exe, Registro modo) {
  Resultado<PassoTarefa> r = PassoTarefa::Nenhum;
  if (modo == Registro::Completo) {
    if (auto l = ligar(exe); !l)
      r = l.erro();
    else
      r = PassoTarefa::Registrar;
  }
  if (modo == Registro::OQueFalta) r = repararIntegracao(exe);
  if (!r) logf("aviso: não foi possível iniciar junto com o Windows: %v", r.erro());
  if (auto d = registrarDesinstalar(exe, kVersaoAtual, kEnderecoSite); !d)
    logf("aviso: não foi possível registrar o Tocaviso em Aplicativos: %v", d.erro());
  // Without the Run value there is nothing for the task to reopen.
  return r ? r.valor() : PassoTarefa::Nenhum;
}

}  // namespace tocaviso
