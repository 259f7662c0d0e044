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

Resposta mostrar(const AreaDeTrabalho& area, visual::MapaTexto* valores, const visual::Cena& cena) {
  visual::MapaTexto proprios;
  visual::MapaTexto& v = valores ? *valores : proprios;
  for (;;) {
    std::optional<std::string> id = area.mostrarCena(v, cena);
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

}  // namespace

void mostrarSituacao(const AreaDeTrabalho& area, App& app) {
  EstadoApp e = app.estado();
  // The device line and the last-call line are each true on their own.
  const std::string ultima =
      e.ultima ? textoDaLigacao(*e.ultima) + comTraco(textoDoAviso(e.ultima->aviso))
               : std::string();
  const std::string marca = e.ultima ? marcaDoAviso(e.ultima->aviso) : std::string("check");
  Resposta r =
      mostrar(area, nullptr,
              visual::cenaSobre(kVersao, e.cfg.tenant + dominio(), textoDaSituacao(e.situacao),
                                ultima, e.situacao.fase == Fase::Conectada, marca));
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

Descoberta descobertaAgora(const App& app) {
  const SituacaoBina s = app.estado().situacao;
  Descoberta a;
  if (s.fase == Fase::Conectada) a.bina = textoDaBina(s);
  if (s.fase == Fase::Escutando) a.porta = s.porta;
  return a;
}

Descoberta esperarDescoberta(const App& app, const Dormir& dormir) {
  Descoberta a;
  for (int i = 0; i < kVoltasPronto && a.vazia(); ++i) {
    dormir(kPassoPronto);
    a = descobertaAgora(app);
  }
  return a;
}

void mostrarPronto(const AreaDeTrabalho& area, const Descoberta& descoberta) {
  (void)mostrar(area, nullptr, visual::cenaPronto(kVersao, descoberta.bina, descoberta.porta));
}

void fluxoPronto(const AreaDeTrabalho& area, const App& app, const Dormir& dormir) {
  mostrarPronto(area, esperarDescoberta(app, dormir));
}

}  // namespace tocaviso
