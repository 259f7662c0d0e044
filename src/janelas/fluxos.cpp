// The dialog flows over the built-in scenes.
#include "janelas/fluxos.hpp"
#include "base/produto.hpp"
#include "sistema/pastas.hpp"

#include "cenas/prontas.hpp"
#include "diagnostico/log.hpp"
#include "janelas/situacao.hpp"

namespace tocaviso {
namespace {

const std::string kVersao(kVersaoAtual);

std::string dominio() { return "." + std::string(kDominioServico); }

}  // namespace

Resposta mostrar(const AreaDeTrabalho& area, visual::MapaTexto* valores, const visual::Cena& cena,
                 const Renovar& renovar) {
  visual::MapaTexto proprios;
  visual::MapaTexto& v = valores ? *valores : proprios;
  const bool segue = renovar && area.mostrarCenaQueSegue;
  // The scene as the window last laid it out, for the way back from the help; the window runs on
  // this thread, so `renovar` is asked here too.
  std::optional<visual::Cena> atual;
  const Renovar acompanhar = [&renovar, &atual]() -> std::optional<visual::Cena> {
    std::optional<visual::Cena> nova = renovar();
    if (nova) atual = *nova;
    return nova;
  };
  for (;;) {
    std::optional<std::string> id;
    if (segue) {
      (void)acompanhar();
      const visual::Cena mostrada = atual ? *atual : cena;
      id = area.mostrarCenaQueSegue(v, mostrada, acompanhar);
    } else {
      id = area.mostrarCena(v, cena);
    }
    if (!id) return {};
    if (*id != visual::kIdAjuda) return {*id, true};
    mostrarAjuda(area);
  }
}

bool configurar(const AreaDeTrabalho& area, App& app, const std::string& aviso) {
  Config copia = app.configAtual();
  visual::MapaTexto valores{{"tenant", copia.tenant}, {"ddd", copia.ddd}};
  visual::Cena cena = visual::cenaConfigurar(kVersao, dominio());
  if (!aviso.empty()) cena.texto = aviso;
  // Until a save succeeds the scene comes back with the values typed and why the last one failed:
  // settings that are not on disk would be lost at the next start, and nothing may be handed over.
  for (;;) {
    Resposta r = mostrar(area, &valores, cena);
    const bool console = !r.ok;
    if (console) {
      Status perguntas = area.perguntarConsole ? area.perguntarConsole(copia)
                                               : Status(Erro("tenant não configurado"));
      if (!perguntas) {
        logf("ERRO: %v — preencha %s", perguntas.erro(), caminhoConfig());
        return false;
      }
      valores["tenant"] = copia.tenant;
      valores["ddd"] = copia.ddd;
    } else if (r.id != visual::kBotaoConectar) {
      return false;
    }
    const std::string tenant = visual::valorDe(valores, "tenant");
    const std::string ddd = visual::valorDe(valores, "ddd");
    Status s = app.trocarConfig([&](Config& c) {
      c.tenant = tenant;
      c.ddd = ddd;
    });
    if (s) {
      logf("configurado: tenant=%s ddd=%s", tenant, ddd);
      return true;
    }
    logf("aviso: não foi possível gravar %s: %v", caminhoConfig(), s.erro());
    // The console has no scene to come back to.
    if (console) return false;
    cena.texto = "Não consegui guardar a configuração: " + s.erro().mensagem();
  }
}

namespace {

// " — what became of the alert", or nothing for a call that sent none.
std::string comTraco(const std::string& aviso) { return aviso.empty() ? aviso : " — " + aviso; }

// What the status scene tells; two states that tell the same give one scene.
struct TextosSituacao {
  std::string endereco, situacao, ultima, marca;
  bool conectada = false;

  bool operator==(const TextosSituacao&) const = default;
};

TextosSituacao textosSituacao(const EstadoApp& e) {
  TextosSituacao t;
  t.endereco = e.cfg.tenant + dominio();
  t.situacao = textoDaSituacao(e.situacao);
  // The device line and the last-call line are each true on their own.
  if (e.ultima) t.ultima = textoDaLigacao(*e.ultima) + comTraco(textoDoAviso(e.ultima->aviso));
  t.marca = e.ultima ? marcaDoAviso(e.ultima->aviso) : std::string("check");
  t.conectada = e.situacao.fase == Fase::Conectada;
  return t;
}

}  // namespace

Renovar seguirSituacao(const App& app) {
  return [&app, dada = std::optional<TextosSituacao>()]() mutable -> std::optional<visual::Cena> {
    TextosSituacao t = textosSituacao(app.estado());
    if (dada == t) return std::nullopt;
    dada = t;
    return visual::cenaSobre(kVersao, t.endereco, t.situacao, t.ultima, t.conectada, t.marca);
  };
}

void mostrarSituacao(const AreaDeTrabalho& area, App& app) {
  const Renovar renovar = seguirSituacao(app);
  Resposta r = mostrar(area, nullptr, *renovar(), renovar);
  if (r.ok && r.id == visual::kBotaoTrocar) (void)configurar(area, app);
}

void mostrarAjuda(const AreaDeTrabalho& area) {
  visual::MapaTexto valores;
  std::optional<std::string> id = area.mostrarCena(valores, visual::cenaAjuda(kVersao));
  if (id && *id == visual::kBotaoSite && area.abrirArquivo)
    area.abrirArquivo(std::string(kEnderecoAjuda));
}

Resposta avisar(const AreaDeTrabalho& area, const std::string& titulo, const std::string& texto) {
  log(texto);
  return mostrar(area, nullptr, visual::cenaInfo(titulo, texto, kVersao));
}

void avisarFalha(const AreaDeTrabalho& area, const std::string& oQue, const Erro& erro) {
  (void)mostrar(area, nullptr, visual::cenaInfo(oQue, erro.amigavel(), kVersao));
}

bool removerComConfirmacao(const AreaDeTrabalho& area, const std::function<void()>& remover) {
  const Resposta r = mostrar(area, nullptr, visual::cenaRemover(kVersao));
  if (!r.ok || r.id != "remover") return false;
  remover();
  const std::string adeus = "O Tocaviso foi removido deste computador.";
  log(adeus);
  visual::Cena despedida = visual::cenaInfo("", adeus, kVersao);
  despedida.ajuda = false;
  (void)mostrar(area, nullptr, despedida);
  return true;
}

Descoberta esperarDescoberta(const App& app, const Dormir& dormir) {
  constexpr int kVoltas = 80;
  constexpr std::chrono::milliseconds kPasso{100};
  Descoberta a;
  for (int i = 0; i < kVoltas && a.bina.empty() && a.porta.empty(); ++i) {
    dormir(kPasso);
    const SituacaoBina s = app.estado().situacao;
    if (s.fase == Fase::Conectada) a.bina = textoDaBina(s);
    if (s.fase == Fase::Escutando) a.porta = s.porta;
  }
  return a;
}

void fluxoPronto(const AreaDeTrabalho& area, const App& app, const Dormir& dormir,
                 OrigemDoTenant origem) {
  Descoberta a = esperarDescoberta(app, dormir);
  const bool semPergunta =
      origem == OrigemDoTenant::NomeDoArquivo || origem == OrigemDoTenant::LinhaDeComando;
  const std::string sistema = semPergunta ? app.configAtual().enderecoDoSistema() : std::string();
  (void)mostrar(area, nullptr, visual::cenaPronto(kVersao, a.bina, a.porta, sistema));
}

}  // namespace tocaviso
