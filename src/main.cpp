// Entry point of the Windows executable: turns the UTF-16 command line into UTF-8 arguments and
// hands start-up the real services of this system.
#include <windows.h>

#include <functional>
#include <memory>
#include <thread>

#include "alerta/aviso.hpp"
#include "alerta/despachante.hpp"
#include "base/produto.hpp"
#include "base/utf.hpp"
#include "configuracao/config.hpp"
#include "diagnostico/log.hpp"
#include "diagnostico/queda.hpp"
#include "historico/historico.hpp"
#include "instalacao/copia.hpp"
#include "instalacao/integracao.hpp"
#include "instalacao/integracao_windows.hpp"
#include "instancia/instancia.hpp"
#include "instancia/tarefa_aparte.hpp"
#include "janelas/fluxos.hpp"
#include "janelas/telas.hpp"
#include "janelas/win.hpp"
#include "portas/rastreio.hpp"
#include "programa/inicializacao.hpp"
#include "serial/serial.hpp"
#include "sistema/console.hpp"
#include "sistema/pastas.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

using namespace tocaviso;

namespace {

// The reopen task's process, looked at from this thread's message loop when its next look is due:
// each look sets the timer for the next one, so a retry an hour away costs no wake-up meanwhile.
void olharTarefa(std::shared_ptr<TarefaAParte> tarefa, std::chrono::milliseconds depois) {
  aCadaIntervalo(depois, [tarefa] {
    if (auto proxima = tarefa->passo(std::chrono::steady_clock::now()))
      olharTarefa(tarefa, *proxima);
    return true;
  });
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Before anything can load a DLL: from Downloads, the loader would otherwise take a same-named
  // DLL lying beside the exe (or in the current folder) for the system's own.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(estreito(argv[i]));

  static std::unique_ptr<Saida> arquivoLog;
  Servicos s;
  s.console.escreverSaida = [](std::string_view t) {
    sistema::escreverConsole(sistema::Fluxo::Saida, t);
  };
  s.console.escreverErro = [](std::string_view t) {
    sistema::escreverConsole(sistema::Fluxo::Erro, t);
  };
  s.execucao.abrirLog = [](const std::string& caminho) {
    arquivoLog = std::make_unique<Saida>(caminho);
    definirDestinoLog([](std::string_view linha) { arquivoLog->escrever(linha); });
  };
  s.execucao.listarPortas = [] { return candidatas(""); };
  s.instancia.avisarParaSair = avisarParaSair;
  s.instancia.pedirParaMostrar = pedirParaMostrar;
  s.integracao.desfazerIntegracao = remover;
  s.instancia.jaRodando = jaRodando;
  s.arquivos.foraDoLugar = foraDoLugar;
  s.arquivos.caminhoExecutavel = sistema::caminhoExecutavel;
  s.arquivos.caminhoInstalado = caminhoInstalado;
  s.arquivos.mesmoArquivo = mesmoArquivo;
  s.arquivos.mesmoConteudo = [](const std::string& a, const std::string& b) {
    const auto x = sistema::lerArquivo(a);
    const auto y = sistema::lerArquivo(b);
    return x && y && x.valor() == y.valor();
  };
  s.arquivos.existe = sistema::existe;
  s.arquivos.repararCopia = [](const std::string& instalado) {
    switch (repararCopia(instalado)) {
      case ReparoDaCopia::NovoPostoNoLugar:
        logf("cópia instalada completada a partir de %s.novo", instalado);
        break;
      case ReparoDaCopia::NovoNaoEntrou:
        logf("aviso: não consegui pôr %s.novo no lugar de %s", instalado, instalado);
        break;
      case ReparoDaCopia::ParcialApagado:
      case ReparoDaCopia::NadaAFazer:
        break;
    }
  };
  s.arquivos.versaoDoArquivo = versaoDoArquivo;
  s.arquivos.instalarCopia = [](const std::string& exe) { return instalarCopia(exe); };
  s.integracao.registrar = registrar;
  s.integracao.cuidarDaTarefa = [](const std::string& exe, PassoTarefa passo) {
    // Nobody waits for this process, and a Task Scheduler that does not answer would hold it for
    // ever (its service stopped): it ends itself then, and the resident copy tries again later.
    std::thread([] {
      std::this_thread::sleep_for(kPrazoAgendador);
      logf("aviso: o Agendador de Tarefas não respondeu em %d s",
           static_cast<int64_t>(kPrazoAgendador.count()));
      ExitProcess(kSaidaAgendadorCalado);
    }).detach();
    return cuidarDaTarefa(exe, passo);
  };
  s.integracao.registrarAParte = [](const std::string& exe) {
    return rodarEscondido(exe, {"--integrar"});
  };
  s.integracao.agendarTarefa = [](const std::string& exe, PassoTarefa passo) {
    olharTarefa(tarefaAParte(exe, passo), std::chrono::milliseconds(0));
  };
  s.integracao.exeDoRun = [] { return exeDoRun(); };
  s.instancia.relancar = relancar;
  // Every notice is a scene (and a log line, also when no window can be made).
  s.tela.avisar = [](const std::string& titulo, const std::string& texto) {
    (void)avisar(areaDoWindows(), titulo, texto);
  };
  s.execucao.notificar = [](const std::string& numero, const Config& cfg) {
    return notificar(numero, cfg);
  };
  s.execucao.prepararQueda = [] { return prepararQuedaEm(caminhoQueda(), armarCapturaDeQueda); };
  // The configuration scene; the console questions only when no window can be made.
  s.tela.configurar = [](App& app) { return configurar(areaDoWindows(), app); };
  s.tela.configurarComAviso = [](App& app, const std::string& aviso) {
    return configurar(areaDoWindows(), app, aviso);
  };
  s.configuracao.afastarInvalida = afastarConfigInvalida;
  s.execucao.novoDespachante = [](App& app) { return std::make_unique<Despachante>(app); };
  s.instancia.anunciarEscuta = anunciarEscuta;
  s.instancia.esperarOutraCopiaEscutar = esperarOutraCopiaEscutar;
  s.execucao.iniciarMonitor = [](App& app, Despachante& d) {
    std::thread([&app, &d] { monitorar(app, [&d](const Chamada& c) { d.chamada(c); }); }).detach();
  };
  // The tray shows the Pronto scene, on its own thread: a thread of its own for the scene would
  // keep 1 MiB under Wine after it ended.
  auto pronto = std::make_shared<std::optional<OrigemDoTenant>>();
  s.tela.iniciarPronto = [pronto](App&, OrigemDoTenant origem) { *pronto = origem; };
#ifndef TOCAVISO_SEM_HISTORICO
  s.execucao.abrirHistorico = [] {
    return std::make_unique<historico::Historico>(caminhoHistorico());
  };
#endif  // else the reference build of the latency figure: the same program without the call list
  s.execucao.agendar = agendarNaTela;
  s.tela.rodar = [pronto](App& app, const FonteLigacoes& ligacoes) {
    Ferramentas ferramentas;
    ferramentas.enviarTeste = [](const std::string& numero, const Config& cfg) {
      // The command-line test's alert; its success logs itself.
      const Julgamento j = enviarAviso(numero, cfg);
      if (j.desfecho != Desfecho::Entregue)
        logf("ERRO no aviso de teste para %s: %s", numero, j.erro);
      TesteDeAviso t;
      t.aviso = j.destino;
      t.resposta = j.resposta;
      return t;
    };
    rodarBandeja(app, areaDoWindows(), ligacoes, *pronto, ferramentas);
  };
  s.execucao.prepararFim = [](App& app, std::function<void()> pendente) {
    definirFim(
        [&app, pendente = std::move(pendente)] {
          app.parada().pedir();
          app.reiniciar().postar();  // wakes the session or the wait between attempts
          if (!app.parada().esperarConfirmacao(std::chrono::seconds(1)))
            log("aviso: o monitor não fechou a porta em 1 s; o sistema a fecha ao sair");
          if (pendente) pendente();
        },
        [] {
          if (arquivoLog) arquivoLog->descarregar();
        });
  };
  // At once: the threads still running (alerts, scenes, menu actions) use objects that a return
  // from wmain would destroy under them.
  s.execucao.encerrar = encerrarProcesso;
  return iniciar(args, s);
}
