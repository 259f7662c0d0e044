#include "instalacao/atalhos.hpp"

#include "diagnostico/log.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {

namespace {

Status criarEm(Atalhos& a, const std::string& alvo, bool soOsQueFaltam) {
  auto pastas = a.pastas();
  if (!pastas) return pastas.erro();
  for (const std::string& p : pastas.valor()) {
    const std::string lnk = sistema::juntar(p, kNomeAtalho);
    if (soOsQueFaltam && a.existe(lnk)) continue;
    if (auto r = a.criar(lnk, alvo); !r) return r;
    logf("atalho criado: %s", lnk);
  }
  return sucesso();
}

}  // namespace

Status criarAtalhos(Atalhos& a, const std::string& alvo) { return criarEm(a, alvo, false); }

Status criarAtalhosQueFaltam(Atalhos& a, const std::string& alvo) { return criarEm(a, alvo, true); }

Status removerAtalhos(Atalhos& a) {
  auto pastas = a.pastas();
  if (!pastas) return pastas.erro();
  for (const std::string& p : pastas.valor()) {
    const std::string lnk = sistema::juntar(p, kNomeAtalho);
    auto r = a.apagar(lnk);
    if (r) {
      logf("atalho apagado: %s", lnk);
    } else if (!r.erro().eh(TipoErro::NaoExiste)) {
      return r;
    }
  }
  return sucesso();
}

}  // namespace tocaviso
