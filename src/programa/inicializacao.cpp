// Start-up in its fixed order: options, log, one-shot jobs, configuration, App, crash capture,
// save, start line, dispatcher, monitor thread, the Pronto scene after an installation, the tray.
#include "programa/inicializacao.hpp"

#include "alerta/notificar.hpp"
#include "bina/numero.hpp"
#include "programa/opcoes.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {
namespace {

void aplicarOpcoes(const Opcoes& o, Config& c) {
  if (!o.tenant.empty()) c.tenant = o.tenant;
  if (!o.porta.empty()) c.porta = o.porta;
  if (!o.modelo.empty()) c.modelo = o.modelo;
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
  if (auto r = cfg.normalizar(); !r && !cfg.tenant.empty()) {
    logf("configuração inválida (%v): pedindo de novo", r.erro());
    cfg = Config{};
  }

  App app(cfg, s.salvar);
  if (!o.testar.empty()) return testar(o.testar, cfg, s);

  std::string queda = s.prepararQueda();
  if (!cfg.tenant.empty()) (void)s.salvar(cfg);
  if (cfg.tenant.empty()) {
    if (o.segundoPlano || !s.configurar(app)) return 0;
  }

  Config atual = app.configAtual();
  logf("tocaviso %s — tenant=%s porta=%s modelo=%s", kVersaoAtual, atual.tenant, atual.porta,
       atual.modelo);
  if (!queda.empty()) logf("a execução anterior caiu %s", queda);

  std::unique_ptr<Despachante> despachante = s.novoDespachante(app);
  s.iniciarMonitor(app, *despachante);
  if (o.instalado && s.iniciarPronto) s.iniciarPronto(app);
  s.rodar(app);
  return 0;
}

}  // namespace tocaviso
