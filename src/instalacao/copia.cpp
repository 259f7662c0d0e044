// The installed copy under LOCALAPPDATA. A running executable cannot be deleted or replaced on
// Windows, but it can be renamed, so only then does the old copy move to ".old".
#include "instalacao/copia.hpp"

#include "base/cadeias.hpp"
#include "sistema/pastas.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

// Only the main stream is read: the download's "Zone.Identifier" (the mark of the web) is an
// alternate stream, so the installed copy, which Windows starts at every logon, carries no mark and
// meets no warning of a downloaded file. The signature is in the main stream and comes along.
Status copiarDescarregando(const std::string& origem, const std::string& destino) {
  auto entrada = sistema::Arquivo::abrir(origem, sistema::Modo::Leitura);
  if (!entrada) return entrada.erro();
  auto saida = sistema::Arquivo::abrir(destino, sistema::Modo::CriarTruncarDono);
  if (!saida) return saida.erro();
  std::string bloco(1 << 16, '\0');
  for (;;) {
    auto n = entrada.valor().ler(bloco.data(), bloco.size());
    if (!n) return n.erro();
    if (n.valor() == 0) break;
    auto w = saida.valor().escrever(std::string_view(bloco.data(), n.valor()));
    if (!w) return w.erro();
  }
  // On the disk before it is named ".novo": after a power cut a ".novo" is always whole.
  if (auto d = saida.valor().descarregar(); !d) return d;
  return saida.valor().fechar();
}

}  // namespace

OperacoesDaCopia OperacoesDaCopia::doSistema() {
  return {copiarDescarregando, sistema::renomear, sistema::apagar, sistema::existe};
}

Resultado<std::string> caminhoInstalado() {
  auto b = pastaLocal();
  if (!b) return Erro("sem LOCALAPPDATA");
  std::string pasta = sistema::juntar(sistema::juntar(*b, "Programs"), "Tocaviso");
  auto r = sistema::criarPastas(pasta);
  if (!r) return r.erro();
  return sistema::juntar(pasta, "tocaviso.exe");
}

std::pair<std::string, std::optional<Erro>> instalarCopia(const std::string& origem,
                                                          const OperacoesDaCopia& op) {
  auto d = caminhoInstalado();
  if (!d) return {origem, d.erro()};
  const std::string destino = d.valor();

  auto absoluto = sistema::caminhoAbsoluto(origem);
  // Exact comparison, case included: a path differing only in case is copied over itself through
  // ".novo", which is harmless.
  if (absoluto && absoluto.valor() == destino) return {destino, std::nullopt};

  const std::string novo = destino + ".novo";
  const std::string parcial = novo + ".parcial";
  const std::string velho = destino + ".old";
  auto falhar = [&](const std::string& sobra,
                    Erro e) -> std::pair<std::string, std::optional<Erro>> {
    (void)op.apagar(sobra);
    return {origem, std::move(e)};
  };

  if (auto c = op.copiar(origem, parcial); !c) return falhar(parcial, c.erro());
  if (auto r = op.renomear(parcial, novo); !r) return falhar(parcial, r.erro());

  auto trocar = op.renomear(novo, destino);
  if (trocar) {
    (void)op.apagar(velho);  // left by an earlier update, when that copy was running
    return {destino, std::nullopt};
  }
  if (!trocar.erro().eh(TipoErro::Ocupado)) return falhar(novo, trocar.erro());

  // The installed copy is running (its image is mapped): it can still be renamed out of the way.
  (void)op.apagar(velho);
  if (auto r = op.renomear(destino, velho); !r) return falhar(novo, trocar.erro());
  if (auto r = op.renomear(novo, destino); !r) {
    // The old copy goes back, so the Run value and the task still name a file.
    (void)op.renomear(velho, destino);
    return falhar(novo, r.erro());
  }
  return {destino, std::nullopt};
}

ReparoDaCopia repararCopia(const std::string& destino, const OperacoesDaCopia& op) {
  const std::string novo = destino + ".novo";
  const std::string parcial = novo + ".parcial";
  ReparoDaCopia feito = ReparoDaCopia::NadaAFazer;
  // A ".parcial" was never finished: whatever it holds is not a program.
  if (op.existe(parcial) && op.apagar(parcial)) feito = ReparoDaCopia::ParcialApagado;
  if (!op.existe(destino) && op.existe(novo)) {
    return op.renomear(novo, destino) ? ReparoDaCopia::NovoPostoNoLugar
                                      : ReparoDaCopia::NovoNaoEntrou;
  }
  return feito;
}

std::optional<Versao> lerVersao(std::string_view texto) {
  int partes[4] = {0, 0, 0, 0};
  int n = 0;
  for (;;) {
    const size_t ponto = texto.find('.');
    const std::string_view parte = texto.substr(0, ponto);
    if (n == 4 || parte.empty() || parte.size() > 5 || !soAlgarismosAscii(parte))
      return std::nullopt;
    int v = 0;
    for (char c : parte) v = v * 10 + (c - '0');
    if (v > 65535) return std::nullopt;
    partes[n++] = v;
    if (ponto == std::string_view::npos) break;
    texto.remove_prefix(ponto + 1);
  }
  if (n < 3) return std::nullopt;
  return Versao{partes[0], partes[1], partes[2], partes[3]};
}

}  // namespace tocaviso
