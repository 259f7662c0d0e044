// Start-up in its fixed order: options, log, one-shot jobs, configuration, App, single instance,
// crash capture, save, tenant, installation, start line, dispatcher, monitor thread, the Pronto
// scene after an installation, the tray.
#include "programa/inicializacao.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "alerta/despachante.hpp"
#include "base/formatar.hpp"
#include "base/produto.hpp"
#include "base/regras.hpp"
#include "bina/numero.hpp"
#include "diagnostico/log.hpp"
#include "historico/historico.hpp"
#include "instancia/tarefa_aparte.hpp"
#include "janelas/situacao.hpp"
#include "programa/opcoes.hpp"
#include "sistema/pastas.hpp"

namespace tocaviso {
namespace {

void aplicarOpcoes(const Opcoes& o, Config& c) {
  if (!o.tenant.empty()) c.tenant = o.tenant;
  if (!o.porta.empty()) c.porta = o.porta;
  if (!o.modelo.empty()) c.definirModelo(o.modelo);
  if (o.baud != 0) c.baud = o.baud;
  if (!o.ddd.empty()) c.ddd = o.ddd;
}

// "1,25" for 1250 ms: the person reading is at a Brazilian Windows.
std::string segundos(std::chrono::steady_clock::duration d) {
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  char texto[32];
  std::snprintf(texto, sizeof texto, "%lld,%02lld", ms / 1000, ms % 1000 / 10);
  return texto;
}

int testar(const std::string& valor, const Config& cfg, Servicos& s) {
  std::string numero = normalizar(valor, cfg.ddd);
  if (numero.empty() || cfg.tenant.empty()) {
    log("ERRO: teste precisa de um número válido e do tenant configurado");
    return 1;
  }
  // The HTTP status and the system's answer are in the line the alert logs itself.
  const auto inicio = s.execucao.relogio();
  Status r = s.execucao.notificar(numero, cfg);
  const std::string tempo = segundos(s.execucao.relogio() - inicio);
  if (!r) {
    logf("ERRO: %v", r.erro());
    logf("teste: o aviso não chegou ao sistema (%s s)", tempo);
    return 1;
  }
  logf("teste: aviso entregue em %s s", tempo);
  return 0;
}

// While a one-shot job runs, what it logs is also its answer on the standard output: run from a
// console, the technician sees the result there instead of having to open the log.
class EcoDoRegistro {
 public:
  explicit EcoDoRegistro(Servicos& s) {
    definirEcoLog([&s](std::string_view mensagem) { s.console.escreverSaida(mensagem); });
  }
  ~EcoDoRegistro() { definirEcoLog(nullptr); }
  EcoDoRegistro(const EcoDoRegistro&) = delete;
  EcoDoRegistro& operator=(const EcoDoRegistro&) = delete;
};

constexpr char kConfigGuardada[] =
    "A configuração do Tocaviso estava com problema e foi guardada como tocaviso.json.invalido. "
    "Confira os dados.";
// The same when the file could not be moved aside: the scene must not say it was kept.
constexpr char kConfigComProblema[] =
    "A configuração do Tocaviso estava com problema. Confira os dados.";
constexpr char kJaLigado[] =
    "O Tocaviso já está ligado neste computador. Procure o ícone perto do relógio.";
constexpr char kNaoFechou[] =
    "Não consegui fechar o Tocaviso que está em uso. Use Reiniciar no ícone perto do relógio e "
    "tente de novo.";

constexpr char kNaoRemoveu[] =
    "Não consegui remover o Tocaviso: a cópia que está ligada não fechou. Tente de novo daqui a "
    "pouco.";

// How long a scripted installation waits for the resident copy it started: that copy waits up to
// 15 s for this one to let go of the guard, and then starts up.
constexpr std::chrono::seconds kEsperaResidente{60};

// Single instance: true when this start goes on as the only copy; false when it must end (quietly
// or after a notice, already shown).
bool ficarComoUnica(const Opcoes& o, Servicos& s) {
  if (!s.instancia.jaRodando(false)) return true;
  if (o.posTroca) {
    // Started by the copy it takes over from (a restart, an installation), which goes on listening
    // until this one is ready: now. That copy ends when asked; the installing one ends by itself.
    s.instancia.avisarParaSair();
    if (!s.instancia.jaRodando(true)) return true;
  }
  if (o.segundoPlano) return false;
  // The installed copy downloaded again, opened from the downloads: nothing to replace, so it is
  // a second start of the installed copy (replacing the running copy by itself took 20 s in which
  // nothing showed).
  const auto exe = s.arquivos.caminhoExecutavel();
  const auto instalado = s.arquivos.caminhoInstalado();
  const bool igualAoInstalado = exe && instalado && s.arquivos.mesmoConteudo &&
                                s.arquivos.mesmoConteudo(*exe, instalado.valor());
  if (!s.arquivos.foraDoLugar() || igualAoInstalado) {
    // A script asked for no window: the running copy does not show itself either.
    if (o.silencioso) {
      logf("ERRO: %s", kJaLigado);
      return false;
    }
    // The user opened it again: the running copy shows itself, and this one is not needed.
    if (!s.instancia.pedirParaMostrar()) s.tela.avisar("", kJaLigado);
    return false;
  }
  // Another file, typically a newer download: the running copy makes way for it.
  s.instancia.avisarParaSair();
  if (s.instancia.jaRodando(true)) {
    s.tela.avisar("", kNaoFechou);
    return false;
  }
  return true;
}

constexpr char kMaisNovaInstalada[] =
    "Uma versão mais nova do Tocaviso já está instalada neste computador. Continuo com ela.";

enum class Instalacao { Segue, SegueInstalado, Passou };

// The reopen task's step that the copy which goes on running still owes, for the file `exe`.
struct TarefaDevida {
  std::string exe;
  PassoTarefa passo = PassoTarefa::Nenhum;
};

// What a deliberate start of this file finds missing of its registration, done now but in a
// process of its own, waited for (under Wine what the shell loads stays in the process that used
// it, and the resident copy would keep it for its whole life); all but the reopen task, whose step
// is returned for after the start: that process does not wait for the Task Scheduler. A process
// apart that fails is done here instead; one that hung would hang here as well.
PassoTarefa completarRegistro(Servicos& s, const std::string& exe) {
  // A Run value that names another file (or none) is written again, and the task with it.
  const auto run = s.integracao.exeDoRun();
  const PassoTarefa tarefa =
      run && s.arquivos.mesmoArquivo(*run, exe) ? PassoTarefa::SeFaltar : PassoTarefa::Registrar;
  if (s.integracao.registrarAParte) {
    auto r = s.integracao.registrarAParte(exe);
    if (r) return tarefa;
    if (r.erro().eh(TipoErro::TempoEsgotado)) {
      logf("aviso: o registro no Windows não terminou: %v", r.erro());
      return tarefa;
    }
    logf("aviso: o registro no Windows não rodou à parte (%v): feito neste processo", r.erro());
  }
  return s.integracao.registrar(exe, Registro::OQueFalta);
}

// The copy that takes over owes the task what this one's registration left to do.
std::vector<std::string> comATarefa(std::vector<std::string> extra, PassoTarefa passo) {
  if (passo != PassoTarefa::Nenhum) extra.push_back("--tarefa=" + textoDoPasso(passo));
  return extra;
}

// The installed copy is there and stays: it gets what is missing of its registration and takes
// over from this file.
Instalacao passarParaInstalado(Servicos& s, const std::string& exe, const std::string& instalado,
                               TarefaDevida& tarefa) {
  const PassoTarefa passo = s.integracao.registrar(instalado, Registro::OQueFalta);
  auto r = s.instancia.relancar(instalado, comATarefa({}, passo));
  if (r) return Instalacao::Passou;
  logf("aviso: a cópia instalada não subiu (segue de %s): %v", exe, r.erro());
  tarefa = {instalado, passo};
  return Instalacao::Segue;
}

// Installation: from anywhere but the installed copy, copy and register, then hand over to the
// installed file; the installed copy itself refreshes its registration (a deliberate start also
// brings back what is missing). A file that is not newer than the installed one, or that cannot
// replace it, never moves the registration away from the installed copy.
// `paraOInstalado` goes with "--instalado" to a copy just installed. `tarefa` gets what this
// process owes the reopen task when it goes on running.
Instalacao instalarOuAtualizar(const Opcoes& o, Servicos& s,
                               const std::vector<std::string>& paraOInstalado,
                               TarefaDevida& tarefa) {
  auto exe = s.arquivos.caminhoExecutavel();
  if (!exe) return Instalacao::Segue;
  auto instalado = s.arquivos.caminhoInstalado();
  if (instalado) s.arquivos.repararCopia(instalado.valor());
  if (instalado && s.arquivos.mesmoArquivo(*exe, instalado.valor())) {
    tarefa = {*exe, o.segundoPlano ? s.integracao.registrar(*exe, Registro::SoDesinstalar)
                                   : completarRegistro(s, *exe)};
    return Instalacao::Segue;
  }
  // Registered where it is, since the copy into the profile failed once: Windows' own starts run
  // it as they would the installed copy, without trying the installation again.
  auto registrado = s.integracao.exeDoRun();
  const bool registradoAqui = registrado && s.arquivos.mesmoArquivo(*registrado, *exe);
  if (o.segundoPlano && registradoAqui) {
    tarefa = {*exe, s.integracao.registrar(*exe, Registro::SoDesinstalar)};
    return Instalacao::Segue;
  }
  const bool haInstalado = instalado && s.arquivos.existe(instalado.valor());
  if (haInstalado) {
    auto versao = s.arquivos.versaoDoArquivo(instalado.valor());
    // Both from the files' version resources, as Windows shows them; this build's own number
    // when its file has none.
    auto atual = s.arquivos.versaoDoArquivo(*exe);
    if (!atual) atual = lerVersao(kVersaoAtual);
    if (versao && atual && *versao >= *atual) {
      if (*versao > *atual) s.tela.avisar("", kMaisNovaInstalada);
      return passarParaInstalado(s, *exe, instalado.valor(), tarefa);
    }
  }
  auto [caminho, erro] = s.arquivos.instalarCopia(*exe);
  if (!erro) {
    const PassoTarefa passo = s.integracao.registrar(caminho, Registro::Completo);
    // A scripted installation shows no Pronto scene.
    std::vector<std::string> extra;
    if (!o.silencioso) extra.push_back("--instalado");
    extra.insert(extra.end(), paraOInstalado.begin(), paraOInstalado.end());
    auto r = s.instancia.relancar(caminho, comATarefa(extra, passo));
    if (r) return Instalacao::Passou;
    logf("aviso: a cópia instalada não subiu (segue de %s): %v", *exe, r.erro());
    tarefa = {caminho, passo};
    return Instalacao::SegueInstalado;
  }
  if (haInstalado) {
    logf("aviso: não consegui atualizar a cópia instalada %s: %v", instalado.valor(), *erro);
    // The reason is in the log line above: the system's text is no notice's.
    s.tela.avisar("", formatar("Não consegui instalar a atualização do Tocaviso. %s Continuo com a "
                               "versão que já estava instalada.",
                               textoDaFalha(*erro)));
    return passarParaInstalado(s, *exe, instalado.valor(), tarefa);
  }
  // No installed copy at all: a failed copy still leaves a working program, registered and run
  // from where it started.
  logf("aviso: não consegui copiar o programa para o perfil (segue de %s): %v", *exe, *erro);
  tarefa = {*exe, registradoAqui ? completarRegistro(s, *exe)
                                 : s.integracao.registrar(*exe, Registro::Completo)};
  // The Pronto scene once per installation that succeeded, not at every start of this file.
  return registradoAqui ? Instalacao::Segue : Instalacao::SegueInstalado;
}

// What the scenes read of the list and ask of it. A resend goes through the dispatcher, and its
// outcome comes back the way every outcome does.
FonteLigacoes fonteDasLigacoes(historico::Historico& historico, Despachante& despachante) {
  FonteLigacoes f;
  f.listar = [&historico] { return historico.ligacoes(); };
  f.reenviar = [&despachante](std::uint64_t id) { (void)despachante.reenviar(id); };
  f.pararDeGravar = [&historico] { historico.pararDeGravar(); };
  f.conferirIdade = [&historico] { return historico.conferirIdade(); };
  f.intervaloIdade = historico::kIntervaloIdade;
  return f;
}

// A scripted installation's end, once the resident copy was started (from the installed file or,
// when that could not be had, from this one): 0 when it listens or searches in time.
int esperarResidente(Servicos& s) {
  if (!s.instancia.esperarOutraCopiaEscutar ||
      !s.instancia.esperarOutraCopiaEscutar(kEsperaResidente)) {
    logf("ERRO: o Tocaviso instalado não começou a procurar a bina em %d s",
         static_cast<int64_t>(kEsperaResidente.count()));
    return 1;
  }
  log("instalação silenciosa: o Tocaviso está ligado e procurando a bina");
  return 0;
}

}  // namespace

int iniciar(const std::vector<std::string>& args, Servicos& s) {
  AnaliseOpcoes a = analisarOpcoes(args);
  if (a.resultado == AnaliseOpcoes::Resultado::Erro) {
    s.console.escreverErro(a.erro + "\n" + textoDeUso());
    return 2;
  }
  if (a.resultado == AnaliseOpcoes::Resultado::Ajuda) {
    s.console.escreverSaida(textoDeUso());
    return 0;
  }
  const Opcoes& o = a.opcoes;

  s.execucao.abrirLog(caminhoLog());

  if (o.versao) {
    s.console.escreverSaida("tocaviso " + std::string(kVersaoAtual) + "\n");
    return 0;
  }
  std::optional<EcoDoRegistro> eco;
  if (o.portas || o.remover || !o.testar.empty() || o.silencioso) eco.emplace(s);
  // For a script: every notice only in the log (and on the console), nothing is asked, and the
  // resident copy shows no Pronto scene.
  if (o.silencioso) {
    s.tela.avisar = [](const std::string&, const std::string& texto) { log(texto); };
    s.tela.configurar = [](App&) {
      log("ERRO: a instalação silenciosa precisa de um tenant válido (--tenant=...)");
      return false;
    };
    s.tela.configurarComAviso = nullptr;
    s.tela.iniciarPronto = nullptr;
  }
  if (o.portas) {
    const std::vector<Candidata> lista = s.execucao.listarPortas();
    for (const Candidata& c : lista)
      logf("%s %s — nota %d (%s)", c.nome, c.detalhe, c.pontos, c.motivo);
    if (lista.empty()) log("Nenhuma porta serial encontrada.");
    return 0;
  }
  if (o.remover) {
    s.instancia.avisarParaSair();
    // Removing under a copy that keeps alerting would report a removal that did not happen.
    if (s.instancia.jaRodando(true)) {
      log("ERRO: remoção cancelada: o Tocaviso em uso não fechou em 15 s");
      s.tela.avisar("", kNaoRemoveu);
      return 1;
    }
    s.integracao.desfazerIntegracao();
    s.tela.avisar("", kAdeus);
    return 0;
  }

  // Started by the resident copy (agendarTarefa), for its own file: no console, no configuration,
  // no single instance. The jobs a person asks for come first.
  if (o.integrar && o.testar.empty()) {
    auto exe = s.arquivos.caminhoExecutavel();
    if (!exe) {
      log("ERRO: o caminho deste executável não foi encontrado");
      return 1;
    }
    // A step of the reopen task, or what a deliberate start finds missing but the task.
    if (const PassoTarefa passo = passoDoTexto(o.tarefa); passo != PassoTarefa::Nenhum)
      return s.integracao.cuidarDaTarefa(*exe, passo) ? 0 : 1;
    (void)s.integracao.registrar(*exe, Registro::OQueFalta);
    return 0;
  }

  auto [cfg, erroCarga] = s.configuracao.carregar();
  if (erroCarga) logf("ERRO: %v", *erroCarga);
  aplicarOpcoes(o, cfg);
  OrigemDoTenant origem =
      o.tenant.empty() ? OrigemDoTenant::Guardado : OrigemDoTenant::LinhaDeComando;
  if (cfg.tenant.empty()) {
    cfg.tenant = s.configuracao.tenantDoExe();
    if (!cfg.tenant.empty()) origem = OrigemDoTenant::NomeDoArquivo;
  }
  bool inutilizavel = erroCarga && !erroCarga->eh(TipoErro::NaoExiste);
  Config lida = cfg;
  Status r = cfg.normalizar();
  // A DDD typed on the command line is held to the area codes in use; a stored one only to its
  // shape, so a file an older version accepted keeps working.
  if (r && !o.ddd.empty()) r = conferirDddDado(cfg.ddd);
  if (o.ddd.empty() && ehDddValido(cfg.ddd) && !ehDddConhecido(cfg.ddd))
    logf("aviso: o DDD %q da configuração não existe: mantido", cfg.ddd);
  if (!r && !cfg.tenant.empty()) {
    logf("configuração inválida (%v): pedindo de novo", r.erro());
    lida = cfg;
    cfg = Config{};
    inutilizavel = true;
  }
  // At logon nobody is asked for settings, but a file that exists and cannot be used would end
  // every start in silence (the reopen task repeats one a minute): it is moved aside and the
  // scene asks once, filled with what could be read, holding the single instance meanwhile.
  const bool perguntarDeNovo = o.segundoPlano && inutilizavel && cfg.tenant.empty() &&
                               o.testar.empty() && s.configuracao.afastarInvalida;
  if (perguntarDeNovo) {
    // Every setting that was read stays (an alert address of its own, a chosen port): the scene
    // asks for the tenant and the DDD only. A model name no model has cannot be asked for there
    // and would fail the next start again: it is left to the automatic search.
    cfg = lida;
    if (!cfg.modeloDesconhecido.empty()) cfg.definirModelo(nomeDoModelo(Modelo::Auto));
    (void)cfg.normalizar();  // only trims here: the tenant or the DDD is what fails
  }

  App app(cfg, s.configuracao.salvar);
  if (!o.testar.empty()) return testar(o.testar, cfg, s);
  if (!ficarComoUnica(o, s)) return o.silencioso ? 1 : 0;

  std::string queda = s.execucao.prepararQueda();
  if (perguntarDeNovo) {
    origem = OrigemDoTenant::Perguntado;
    const char* aviso = s.configuracao.afastarInvalida() ? kConfigGuardada : kConfigComProblema;
    const bool feito =
        s.tela.configurarComAviso ? s.tela.configurarComAviso(app, aviso) : s.tela.configurar(app);
    if (!feito) return 0;
  } else {
    // Saved as it stands now (normalised, the options applied); a file that cannot be written
    // keeps its old content until the next change, and the values are in use anyway.
    if (!cfg.tenant.empty()) {
      if (Status g = s.configuracao.salvar(cfg); !g)
        logf("aviso: não foi possível gravar %s: %v", caminhoConfig(), g.erro());
    }
    if (cfg.tenant.empty()) {
      origem = OrigemDoTenant::Perguntado;
      if (o.segundoPlano) return 0;
      if (!s.tela.configurar(app)) return o.silencioso ? 1 : 0;
    }
  }

  // The copy just installed reads the tenant from the file; it is told the tenant again when
  // nobody typed it, so its Pronto scene names the system as this one's would.
  std::vector<std::string> paraOInstalado;
  if (origem == OrigemDoTenant::NomeDoArquivo || origem == OrigemDoTenant::LinhaDeComando)
    paraOInstalado.push_back("--tenant=" + app.configAtual().tenant);
  bool instalado = o.instalado;
  TarefaDevida tarefa;
  switch (instalarOuAtualizar(o, s, paraOInstalado, tarefa)) {
    case Instalacao::Passou:
      // The installed copy takes over.
      return o.silencioso ? esperarResidente(s) : 0;
    case Instalacao::SegueInstalado:
      instalado = true;
      break;
    case Instalacao::Segue:
      break;
  }

  // A script waits for this process: the resident copy is another one, started from this file.
  if (o.silencioso) {
    auto exe = s.arquivos.caminhoExecutavel();
    if (!exe) {
      log("ERRO: o caminho deste executável não foi encontrado");
      return 1;
    }
    if (auto r = s.instancia.relancar(*exe, comATarefa({}, tarefa.passo)); !r) {
      logf("ERRO: não consegui ligar o Tocaviso: %v", r.erro());
      return 1;
    }
    return esperarResidente(s);
  }

  Config atual = app.configAtual();
  logf("tocaviso %s — tenant=%s porta=%s modelo=%s", kVersaoAtual, atual.tenant, atual.porta,
       nomeDoModelo(atual.modelo));
  if (!queda.empty()) logf("a execução anterior caiu %s", queda);

  std::unique_ptr<historico::Historico> historico =
      s.execucao.abrirHistorico ? s.execucao.abrirHistorico() : nullptr;
  std::unique_ptr<Despachante> despachante = s.execucao.novoDespachante(app);
  FonteLigacoes fonte;
  if (historico) {
    // Before the monitor: no call goes unrecorded.
    app.definirLista(historico.get());
    fonte = fonteDasLigacoes(*historico, *despachante);
    if (s.execucao.agendar) historico->iniciarGravacao(s.execucao.agendar);
  }
  // The end never returns (no destructor runs): what the list has not written yet goes then, once
  // the port is closed (no call comes after it) and before the next copy may read the file.
  s.execucao.prepararFim(app, [h = historico.get()] {
    if (h) h->gravarPendente();
  });
  s.execucao.iniciarMonitor(app, *despachante);
  if (s.instancia.anunciarEscuta) s.instancia.anunciarEscuta();
  // Only now, listening: the Task Scheduler may take long or never answer. What the copy that
  // handed over left to do counts too, for this file.
  if (const PassoTarefa herdado = passoDoTexto(o.tarefa);
      herdado == PassoTarefa::SeFaltar || herdado == PassoTarefa::Registrar) {
    if (auto exe = s.arquivos.caminhoExecutavel()) tarefa = {*exe, std::max(tarefa.passo, herdado)};
  }
  if (tarefa.passo != PassoTarefa::Nenhum && s.integracao.agendarTarefa)
    s.integracao.agendarTarefa(tarefa.exe, tarefa.passo);
  if (instalado && s.tela.iniciarPronto) s.tela.iniciarPronto(app, origem);
  s.tela.rodar(app, fonte);
  s.execucao.encerrar();
  return 0;
}

}  // namespace tocaviso
