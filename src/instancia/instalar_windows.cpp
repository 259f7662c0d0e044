// The Windows integration for the file the program runs from.
#include "base/produto.hpp"
#include "diagnostico/log.hpp"
#include "instalacao/integracao.hpp"
#include "instancia/instancia.hpp"

namespace tocaviso {

void registrar(const std::string& exe, Registro modo) {
  Status r;
  if (modo == Registro::Completo) r = ligar(exe);
  if (modo == Registro::OQueFalta) r = repararIntegracao(exe);
  if (!r) logf("aviso: não foi possível iniciar junto com o Windows: %v", r.erro());
  if (auto d = registrarDesinstalar(exe, kVersaoAtual, kEnderecoSite); !d)
    logf("aviso: não foi possível registrar o Tocaviso em Aplicativos: %v", d.erro());
}

}  // namespace tocaviso
