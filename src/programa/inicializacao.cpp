// Start-up in its fixed order: options, log, one-shot jobs, configuration, App, crash capture,
// save, start line, dispatcher, monitor thread, message loop.
#include "programa/inicializacao.hpp"

#include "alerta/notificar.hpp"
#include "bina/numero.hpp"
#include "programa/opcoes.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {
namespace {

void aplicarOpcoes(const Opcoes& o, Config& c) {
  if (!o.tenant.empty()) c.Tenant = o.tenant;
  if (!o.porta.empty()) c.Porta = o.porta;
  if (!o.modelo.empty()) c.Modelo = o.modelo;
  if (o.baud != 0) c.Baud = o.baud;
  if (!o.ddd.empty()) c.DDD = o.ddd;
}

int testar(const std::string& valor, const Config& cfg, Servicos& s) {
  std::string numero = Normalizar(valor, cfg.DDD);
  if (numero.empty() || cfg.Tenant.empty()) {
    Log("ERRO: teste precisa de um número válido e do tenant configurado");
    return 1;
  }
  if (auto r = s.notificar(numero, cfg); !r) {
    Logf("ERRO: %v", r.erro());
    return 1;
  }
  return 0;
}

}  // namespace

bool configurarPeloConsole(App& app, std::istream& entrada, std::ostream& saida) {
  Config c = app.ConfigAtual();
  if (auto r = perguntarConfig(c, entrada, saida); !r) {
    Logf("ERRO: %v", r.erro());
    return false;
  }
  auto r = app.TrocarConfig([&c](Config& atual) {
    atual.Tenant = c.Tenant;
    atual.DDD = c.DDD;
  });
  if (!r) Logf("aviso: não foi possível gravar %s: %v", caminhoConfig(), r.erro());
  return true;
}

int Iniciar(const std::vector<std::string>& args, Servicos& s) {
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
    s.escreverSaida("tocaviso " + std::string(versaoAtual) + "\n");
    return 0;
  }
  if (o.portas) {
    for (const Candidata& c : s.listarPortas()) Logf("%s %s — nota %d (%s)", c.Nome, c.Detalhe, c.Pontos, c.Motivo);
    return 0;
  }
  if (o.remover) {
    s.avisarParaSair();
    s.desfazerIntegracao();
    s.avisar("", "O Tocaviso foi removido deste computador.");
    return 0;
  }

  auto [cfg, erroCarga] = s.carregar();
  if (erroCarga) Logf("ERRO: %v", *erroCarga);
  aplicarOpcoes(o, cfg);
  if (cfg.Tenant.empty()) cfg.Tenant = s.tenantDoExe();
  if (auto r = cfg.normalizar(); !r && !cfg.Tenant.empty()) {
    Logf("configuração inválida (%v): pedindo de novo", r.erro());
    cfg = Config{};
  }

  App app(cfg, s.salvar);
  if (!o.testar.empty()) return testar(o.testar, cfg, s);

  std::string queda = s.prepararQueda();
  if (!cfg.Tenant.empty()) (void)s.salvar(cfg);
  if (cfg.Tenant.empty()) {
    if (o.segundoPlano || !s.configurar(app)) return 0;
  }

  Config atual = app.ConfigAtual();
  Logf("tocaviso %s — tenant=%s porta=%s modelo=%s", versaoAtual, atual.Tenant, atual.Porta, atual.Modelo);
  if (!queda.empty()) Logf("a execução anterior caiu %s", queda);

  std::unique_ptr<Despachante> despachante = s.novoDespachante(app);
  s.iniciarMonitor(app, *despachante);
  s.rodar(app);
  return 0;
}

}  // namespace tocaviso
