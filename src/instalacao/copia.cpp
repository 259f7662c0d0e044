// The installed copy under LOCALAPPDATA with its rename-aside protocol: a running
// executable cannot be deleted on Windows, but it can be renamed, so the old copy moves to ".old".
#include "instalacao/copia.hpp"

#include "sistema/pastas.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
Resultado<std::string> caminhoInstalado() {
  auto b = pastaLocal();
  if (!b) return Erro("sem LOCALAPPDATA");
  std::string pasta = sistema::juntar(sistema::juntar(*b, "Programs"), "Tocaviso");
  auto r = sistema::criarPastas(pasta);
  if (!r) return r.erro();
  return sistema::juntar(pasta, "tocaviso.exe");
}

std::pair<std::string, std::optional<Erro>> instalarCopia(const std::string& origem) {
  auto d = caminhoInstalado();
  if (!d) return {origem, d.erro()};
  const std::string destino = d.valor();

  auto absoluto = sistema::caminhoAbsoluto(origem);
  // Exact comparison, case included: a path differing only in case is copied over itself through
  // ".novo", which is harmless.
  if (absoluto && absoluto.valor() == destino) return {destino, std::nullopt};

  auto entrada = sistema::Arquivo::abrir(origem, sistema::Modo::Leitura);
  if (!entrada) return {origem, entrada.erro()};

  const std::string novo = destino + ".novo";
  auto saidaNovo = sistema::Arquivo::abrir(novo, sistema::Modo::CriarTruncarDono);
  if (!saidaNovo) return {origem, saidaNovo.erro()};

  auto falhar = [&](Erro e) -> std::pair<std::string, std::optional<Erro>> {
    (void)saidaNovo.valor().fechar();
    (void)sistema::apagar(novo);
    return {origem, std::move(e)};
  };
  std::string bloco(1 << 16, '\0');
  for (;;) {
    auto n = entrada.valor().ler(bloco.data(), bloco.size());
    if (!n) return falhar(n.erro());
    if (n.valor() == 0) break;
    auto w = saidaNovo.valor().escrever(std::string_view(bloco.data(), n.valor()));
    if (!w) return falhar(w.erro());
  }
  if (auto f = saidaNovo.valor().fechar(); !f) {
    (void)sistema::apagar(novo);
    return {origem, f.erro()};
  }

  if (auto a = sistema::apagar(destino); !a && !a.erro().eh(TipoErro::NaoExiste)) {
    // Most likely the installed copy is running: it can still be renamed out of the way.
    (void)sistema::apagar(destino + ".old");
    (void)sistema::renomear(destino, destino + ".old");
  }
  if (auto r = sistema::renomear(novo, destino); !r) {
    (void)sistema::apagar(novo);
    return {origem, r.erro()};
  }
  return {destino, std::nullopt};
}

}  // namespace tocaviso
