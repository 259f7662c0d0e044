// The dialog flows over the built-in scenes.
#include "janelas/fluxos.hpp"

#include "diagnostico/log.hpp"
#include "cenas/prontas.hpp"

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
    if (*id != "ajuda") return {*id, true};
    mostrarAjuda(area);
  }
}

bool configurar(const AreaDeTrabalho& area, App& app) {
  Config copia = app.configAtual();
  visual::MapaTexto valores{{"tenant", copia.tenant}, {"ddd", copia.ddd}};
  Resposta r = mostrar(area, &valores, visual::cenaConfigurar(kVersao, dominio()));
  if (!r.ok) {
    Status perguntas = area.perguntarConsole ? area.perguntarConsole(copia)
                                             : Status(Erro("tenant não configurado"));
    if (!perguntas) {
      logf("ERRO: %v — preencha %s", perguntas.erro(), caminhoConfig());
      return false;
    }
    valores["tenant"] = copia.tenant;
    valores["ddd"] = copia.ddd;
  } else if (r.id != "sim") {
    return false;
  }
  const std::string tenant = visual::valorDe(valores, "tenant");
  const std::string ddd = visual::valorDe(valores, "ddd");
  if (auto s = app.trocarConfig([&](Config& c) {
        c.tenant = tenant;
        c.ddd = ddd;
      });
      !s)
    logf("aviso: não foi possível gravar %s: %v", caminhoConfig(), s.erro());
  logf("configurado: tenant=%s ddd=%s", tenant, ddd);
  return true;
}

void mostrarSituacao(const AreaDeTrabalho& area, App& app) {
  EstadoApp e = app.estado();
  Resposta r = mostrar(
      area, nullptr,
      visual::cenaSobre(kVersao, e.cfg.tenant + dominio(), e.situacao, e.ultima, e.conectada));
  if (r.ok && r.id == "trocar") (void)configurar(area, app);
}

void mostrarAjuda(const AreaDeTrabalho& area) {
  visual::MapaTexto valores;
  std::optional<std::string> id = area.mostrarCena(valores, visual::cenaAjuda(kVersao));
  if (id && *id == "site" && area.abrirArquivo) area.abrirArquivo(std::string(kEnderecoAjuda));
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
    EstadoApp e = app.estado();
    a.bina = e.bina;
    if (e.situacao.rfind("Estou escutando", 0) == 0) a.porta = app.portas().second;
  }
  return a;
}

void fluxoPronto(const AreaDeTrabalho& area, const App& app, const Dormir& dormir) {
  Descoberta a = esperarDescoberta(app, dormir);
  (void)mostrar(area, nullptr, visual::cenaPronto(kVersao, a.bina, a.porta));
}

}  // namespace tocaviso
