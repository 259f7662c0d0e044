// Start-up in its fixed order: options, log, one-shot jobs, configuration, App, single instance,
// crash capture, save, tenant, installation, start line, dispatcher, monitor thread, the Pronto
// scene after an installation, the tray.
#include "programa/inicializacao.hpp"
#include "base/produto.hpp"
#include "sistema/pastas.hpp"

#include "alerta/notificar.hpp"
#include "bina/numero.hpp"
#include "programa/opcoes.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {
namespace {

void aplicarOpcoes(const Opcoes& o, Config& c) {
  if (!o.tenant.empty()) c.tenant = o.tenant;
  if (!o.porta.empty()) c.porta = o.porta;
  if (!o.modelo.empty()) c.definirModelo(o.modelo);
  if (o.baud != 0) c.baud = o.baud;
  if (!o.ddd.empty()) c.ddd = o.ddd;
}

int testar(const std::string& valor, const Config& cfg, Servicos& s) {
  std::string numero = normalizar(valor, cfg.ddd);
  if (numero.empty() || cfg.tenant.empty()) {
    log("ERRO: teste precisa de um número válido e do tenant configurado");
    return 1;
  }
  if (auto r = s.notificar(numero, cfg); !r) {
    logf("ERRO: %v", r.erro());
    return 1;
  }
  return 0;
}

constexpr char kConfigGuardada[] =
    "A configuração do Tocaviso estava com problema e foi guardada como tocaviso.json.invalido. "
    "Confira os dados.";
constexpr char kJaLigado[] =
    "O Tocaviso já está ligado neste computador. Procure o ícone perto do relógio.";
constexpr char kNaoFechou[] =
    "Não consegui fechar o Tocaviso que está em uso. Use Reiniciar no ícone perto do relógio e "
    "tente de novo.";

// Single instance: true when this start goes on as the only copy; false when it must end (quietly
// or after a notice, already shown).
bool ficarComoUnica(const Opcoes& o, Servicos& s) {
  if (!s.jaRodando(o.posTroca)) return true;
  if (o.segundoPlano) return false;
  if (!s.foraDoLugar()) {
    s.avisar("", kJaLigado);
    return false;
  }
  // Another file, typically a newer download: the running copy makes way for it.
  s.avisarParaSair();
  if (s.jaRodando(true)) {
    s.avisar("", kNaoFechou);
    return false;
  }
  return true;
}

enum class Instalacao { Segue, SegueInstalado, Passou };

// Installation: from anywhere but the installed copy, copy and register, then hand over to the
// installed file; the installed copy itself only refreshes its uninstall entry.
Instalacao instalarOuAtualizar(Servicos& s) {
  auto exe = s.caminhoExecutavel();
  if (!exe) return Instalacao::Segue;
  auto instalado = s.caminhoInstalado();
  if (instalado && s.mesmoArquivo(*exe, instalado.valor())) {
    (void)s.registrarDesinstalar(*exe);
    return Instalacao::Segue;
  }
  const std::string destino = s.instalar(*exe);
  if (!s.mesmoArquivo(destino, *exe)) {
    auto r = s.relancar(destino, {"--instalado"});
    if (r) return Instalacao::Passou;
    logf("aviso: a cópia instalada não subiu (segue de %s): %v", *exe, r.erro());
  }
  return Instalacao::SegueInstalado;
}

}  // namespace

int iniciar(const std::vector<std::string>& args, Servicos& s) {
  AnaliseOpcoes a = analisarOpcoes(args);
  if (a.resultado == AnaliseOpcoes::Resultado::Erro) {
    s.escreverErro(a.erro + "\n" + textoDeUso());
    return 2;
  }
  if (a.resultado == AnaliseOpcoes::Resultado::Ajuda) {
    s.escreverErro(textoDeUso());
    return 0;
  }
  const Opcoes& o = a.opcoes;

  s.abrirLog(caminhoLog());

  if (o.versao) {
    s.escreverSaida("tocaviso " + std::string(kVersaoAtual) + "\n");
    return 0;
  }
  if (o.portas) {
    for (const Candidata& c : s.listarPortas())
      logf("%s %s — nota %d (%s)", c.nome, c.detalhe, c.pontos, c.motivo);
    return 0;
  }
  if (o.remover) {
    s.avisarParaSair();
    s.desfazerIntegracao();
    s.avisar("", "O Tocaviso foi removido deste computador.");
    return 0;
  }

  auto [cfg, erroCarga] = s.carregar();
  if (erroCarga) logf("ERRO: %v", *erroCarga);
  aplicarOpcoes(o, cfg);
  if (cfg.tenant.empty()) cfg.tenant = s.tenantDoExe();
  bool inutilizavel = erroCarga && !erroCarga->eh(TipoErro::NaoExiste);
  Config lida = cfg;
  if (auto r = cfg.normalizar(); !r && !cfg.tenant.empty()) {
    logf("configuração inválida (%v): pedindo de novo", r.erro());
    lida = cfg;
    cfg = Config{};
    inutilizavel = true;
  }
  // At logon nobody is asked for settings, but a file that exists and cannot be used would end
  // every start in silence (the reopen task repeats one a minute): it is moved aside and the
  // scene asks once, filled with what could be read, holding the single instance meanwhile.
  const bool perguntarDeNovo =
      o.segundoPlano && inutilizavel && cfg.tenant.empty() && o.testar.empty() && s.afastarInvalida;
  if (perguntarDeNovo) {
    cfg.tenant = lida.tenant;
    cfg.ddd = lida.ddd;
  }

  App app(cfg, s.salvar);
  if (!o.testar.empty()) return testar(o.testar, cfg, s);
  if (!ficarComoUnica(o, s)) return 0;

  std::string queda = s.prepararQueda();
  if (perguntarDeNovo) {
    (void)s.afastarInvalida();
    const bool feito =
        s.configurarComAviso ? s.configurarComAviso(app, kConfigGuardada) : s.configurar(app);
    if (!feito) return 0;
  } else {
    if (!cfg.tenant.empty()) (void)s.salvar(cfg);
    if (cfg.tenant.empty()) {
      if (o.segundoPlano || !s.configurar(app)) return 0;
    }
  }

  bool instalado = o.instalado;
  switch (instalarOuAtualizar(s)) {
    case Instalacao::Passou:
      return 0;  // the installed copy takes over
    case Instalacao::SegueInstalado:
      instalado = true;
      break;
    case Instalacao::Segue:
      break;
  }

  Config atual = app.configAtual();
  logf("tocaviso %s — tenant=%s porta=%s modelo=%s", kVersaoAtual, atual.tenant, atual.porta,
       nomeDoModelo(atual.modelo));
  if (!queda.empty()) logf("a execução anterior caiu %s", queda);

  std::unique_ptr<Despachante> despachante = s.novoDespachante(app);
  s.iniciarMonitor(app, *despachante);
  if (instalado && s.iniciarPronto) s.iniciarPronto(app);
  s.rodar(app);
  return 0;
}

}  // namespace tocaviso
