// The dialog flows over the built-in scenes.
#include "janelas/fluxos.hpp"

#include <algorithm>
#include <thread>
#include <utility>

#include "base/produto.hpp"
#include "cenas/desenho.hpp"
#include "cenas/prontas.hpp"
#include "diagnostico/log.hpp"
#include "janelas/cena_disposicao.hpp"
#include "janelas/linhas_ligacoes.hpp"
#include "janelas/situacao.hpp"
#include "sistema/pastas.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

const std::string kVersao(kVersaoAtual);

std::string dominio() { return "." + std::string(kDominioServico); }

}  // namespace

Resposta mostrar(const AreaDeTrabalho& area, cenas::MapaTexto* valores, const cenas::Cena& cena,
                 const Acompanhamento& acompanhar) {
  cenas::MapaTexto proprios;
  cenas::MapaTexto& v = valores ? *valores : proprios;
  const bool segue = acompanhar && area.mostrarCenaQueSegue;
  // The scene as the window last laid it out, for the way back from the help; the window runs on
  // this thread, so `acompanhar` is asked here too.
  std::optional<cenas::Cena> atual;
  const Acompanhamento seguir = [&acompanhar, &atual]() -> std::optional<cenas::Cena> {
    std::optional<cenas::Cena> nova = acompanhar();
    if (nova) atual = *nova;
    return nova;
  };
  for (;;) {
    std::optional<std::string> id;
    if (segue) {
      (void)seguir();
      const cenas::Cena mostrada = atual ? *atual : cena;
      id = area.mostrarCenaQueSegue(v, mostrada, seguir);
    } else {
      id = area.mostrarCena(v, cena);
    }
    if (!id) return {};
    if (*id != cenas::kIdAjuda) return {*id, true};
    mostrarAjuda(area);
  }
}

bool configurar(const AreaDeTrabalho& area, App& app, const std::string& aviso) {
  Config copia = app.configAtual();
  cenas::MapaTexto valores{{"tenant", copia.tenant}, {"ddd", copia.ddd}};
  cenas::Cena cena = cenas::cenaConfigurar(kVersao, dominio());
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
    } else if (r.id != cenas::kBotaoConectar) {
      return false;
    } else {
      // An address typed and not finished still names its tenant, as the validator read it.
      cena.concluir(valores);
    }
    const std::string tenant = cenas::valorDe(valores, "tenant");
    const std::string ddd = cenas::valorDe(valores, "ddd");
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
    cena.texto = "Não consegui guardar a configuração. " + textoDaFalha(s.erro());
  }
}

namespace {

// " — what became of the alert", or nothing for a call that sent none.
std::string comTraco(const std::string& aviso) { return aviso.empty() ? aviso : " — " + aviso; }

// What the status scene tells; two states that tell the same give one scene.
struct TextosSituacao {
  std::string endereco, situacao, ultima, marca;
  bool conectada = false;
  bool ultimoFalhou = false;  // the last alert that ended
  bool ultimaFalhou = false;  // the last call's own alert, which its line can send again
  bool semIdentificacao = false;

  bool operator==(const TextosSituacao&) const = default;
};

TextosSituacao textosSituacao(const EstadoApp& e) {
  TextosSituacao t;
  // Where the alerts really go: a url template may send them elsewhere than the tenant's host.
  t.endereco = e.cfg.enderecoDoSistema();
  t.situacao = textoDaSituacao(e.situacao);
  // The device line and the last-call line are each true on their own.
  if (e.ultima) t.ultima = textoDaLigacao(*e.ultima) + comTraco(textoDoAvisoDa(*e.ultima));
  t.marca = e.ultima ? marcaDoAviso(e.ultima->aviso) : std::string("check");
  t.conectada = e.situacao.fase == Fase::Conectada;
  t.ultimoFalhou = e.avisoFalho.has_value();
  t.ultimaFalhou =
      e.ultima && e.ultima->aviso.etapa == EtapaAviso::Falhou && !e.ultima->numero.empty();
  t.semIdentificacao = e.semIdentificacao;
  return t;
}

}  // namespace

Acompanhamento seguirSituacao(const App& app, bool comLista, bool comReenvio, bool comTeste) {
  return [&app, comLista, comReenvio, comTeste,
          dada = std::optional<TextosSituacao>()]() mutable -> std::optional<cenas::Cena> {
    TextosSituacao t = textosSituacao(app.estado());
    if (dada == t) return std::nullopt;
    dada = t;
    return cenas::cenaSobre(kVersao, t.endereco, t.situacao, t.ultima, t.conectada, t.marca,
                            comLista,
                            cenas::FalhaDoAviso{t.ultimoFalhou, comReenvio && t.ultimaFalhou},
                            t.semIdentificacao, comTeste);
  };
}

void mostrarSituacao(const AreaDeTrabalho& area, App& app, const FonteLigacoes& ligacoes,
                     const Ferramentas& ferramentas) {
  for (;;) {
    const Acompanhamento acompanhar = seguirSituacao(app, static_cast<bool>(ligacoes.listar),
                                                     static_cast<bool>(ligacoes.reenviar),
                                                     static_cast<bool>(ferramentas.enviarTeste));
    Resposta r = mostrar(area, nullptr, *acompanhar(), acompanhar);
    if (r.ok && r.id == cenas::kLinkReenviar) {
      // The same resend as the list's; the scene comes back and follows its outcome.
      if (const std::optional<Ligacao> l = app.estado().ultima) ligacoes.reenviar(l->id);
      continue;
    }
    if (r.ok && r.id == cenas::kBotaoTrocar) (void)configurar(area, app);
    if (r.ok && r.id == cenas::kLinkLigacoes) mostrarLigacoes(area, ligacoes);
    if (r.ok && r.id == cenas::kLinkTestar) mostrarAvisoDeTeste(area, app, ferramentas);
    return;
  }
}

std::string numeroDeTeste(const std::string& ddd) {
  return (ddd.size() == 2 ? ddd : std::string("11")) + "00000000";
}

namespace {

// The test alert's scene for its state now.
cenas::Cena cenaDoTeste(const TesteDeAviso& t, const std::string& sistema) {
  const std::string numero = formatarTelefone(t.numero);
  switch (t.aviso.etapa) {
    case EtapaAviso::Entregue:
      return cenas::cenaTeste(kVersao, cenas::FaseTeste::Entregue, sistema, numero, t.resposta);
    case EtapaAviso::Falhou: {
      // A failed call's words, as a sentence.
      std::string motivo = textoDoAviso(t.aviso);
      if (!motivo.empty()) motivo[0] = 'O';
      return cenas::cenaTeste(kVersao, cenas::FaseTeste::Falhou, sistema, numero, motivo + ".");
    }
    case EtapaAviso::Enviando:
    case EtapaAviso::NaoEnviado:
      break;
  }
  return cenas::cenaTeste(kVersao, cenas::FaseTeste::Enviando, sistema, numero);
}

}  // namespace

void mostrarAvisoDeTeste(const AreaDeTrabalho& area, App& app, const Ferramentas& ferramentas) {
  if (!ferramentas.enviarTeste) return;
  for (;;) {
    const Config cfg = app.configAtual();
    const std::string numero = numeroDeTeste(cfg.ddd);
    const std::string sistema = cfg.enderecoDoSistema();
    const std::uint64_t vez = app.iniciarTeste(numero);
    logf("TESTE: enviando um aviso de teste para %s", numero);
    // Not joined: the App outlives every thread, and a test still in flight when the program
    // ends is lost like any alert.
    std::thread([&app, enviar = ferramentas.enviarTeste, vez, numero, cfg] {
      TesteDeAviso t = enviar(numero, cfg);
      t.vez = vez;
      t.numero = numero;
      app.definirTeste(t);
    }).detach();
    const Acompanhamento acompanhar =
        [&app, vez, sistema,
         dado = std::optional<TesteDeAviso>()]() mutable -> std::optional<cenas::Cena> {
      const std::optional<TesteDeAviso> t = app.estado().teste;
      if (!t || t->vez != vez || dado == t) return std::nullopt;
      dado = t;
      return cenaDoTeste(*t, sistema);
    };
    // None when another test was asked for meanwhile: that one's scene tells.
    const std::optional<cenas::Cena> primeira = acompanhar();
    if (!primeira) return;
    const Resposta r = mostrar(area, nullptr, *primeira, acompanhar);
    if (!r.ok || r.id != cenas::kBotaoDeNovo) return;
  }
}

size_t linhasPorPagina(double alturaUtil) {
  // As many rows as fit with the card laid out as the window lays it out without making it
  // smaller: the regular card where it fits, else the compact one with its body text at the
  // floor. The rows all have one height.
  const cenas::LinhaLista amostra{
      "0", "check", "51 3333-4444", "hoje às 10:00", "aviso entregue", "Reenviar"};
  const double limite = kFracaoAlturaUtil * alturaUtil;
  cenas::Disposicao compacta;
  compacta.compacta = true;
  compacta.piso = kCorpoMinimoPx;
  const auto cabe = [&](size_t n) {
    const cenas::Cena c =
        cenas::cenaLigacoes(kVersao, std::vector<cenas::LinhaLista>(n, amostra), true, true);
    return cenas::Desenho(c, 1).altura() <= limite ||
           cenas::Desenho(c, 1, compacta).altura() <= limite;
  };
  constexpr size_t kMaximo = 30;  // a page never holds more than a tall screen needs
  size_t n = 1;
  while (n < kMaximo && cabe(n + 1)) ++n;
  return n;
}

namespace {

// One page of the list as it stands: the scene, and the calls it was made from.
struct Pagina {
  cenas::Cena cena;
  std::vector<Ligacao> lista;
};

}  // namespace

void mostrarLigacoes(const AreaDeTrabalho& area, const FonteLigacoes& ligacoes) {
  if (!ligacoes.listar) return;
  size_t inicio = 0;
  std::string nota, foco;
  // A page past the first is held by its first row: calls that come while it is read go on the
  // first page, counted at the top of this one, instead of pushing its rows along.
  std::optional<std::uint64_t> ancora;
  std::optional<std::uint64_t> conhecida;  // the newest call when the first page was last made
  size_t novas = 0;                        // the calls since, which the page shown tells of
  for (;;) {
    const size_t porPagina = linhasPorPagina(area.alturaUtil ? area.alturaUtil() : 720);
    // The confirmation goes with this window only, also when the list changes under it.
    const std::string notaDaPagina = std::exchange(nota, {});
    // The page as the list stands now. The shown one's rows are what an answer refers to.
    std::optional<Pagina> mostrada;
    auto montar = [&]() -> Pagina {
      std::vector<Ligacao> lista = ligacoes.listar();
      const std::tm hoje = ligacoes.hoje ? ligacoes.hoje() : sistema::horaLocal();
      const auto posicao = [&lista](std::optional<std::uint64_t> id) -> std::optional<size_t> {
        for (size_t i = 0; id && i < lista.size(); ++i)
          if (lista[i].id == *id) return i;
        return std::nullopt;
      };
      if (const std::optional<size_t> p = posicao(ancora)) inicio = *p;
      // The list may have shrunk (entries past the age limit) since the page was chosen.
      if (inicio >= lista.size())
        inicio = lista.empty() ? 0 : (lista.size() - 1) / porPagina * porPagina;
      ancora.reset();
      if (inicio > 0) ancora = lista[inicio].id;
      novas = 0;
      if (inicio == 0)
        conhecida = lista.empty() ? std::nullopt : std::optional(lista.front().id);
      else
        novas = posicao(conhecida).value_or(0);
      std::vector<cenas::LinhaLista> linhas;
      for (size_t i = inicio; i < std::min(lista.size(), inicio + porPagina); ++i)
        linhas.push_back(linhaDaLista(lista[i], hoje));
      const bool maisAntigas = inicio + porPagina < lista.size();
      // Pages of one size: the window keeps its size and place from one to the next.
      const size_t reservadas = lista.size() > porPagina || inicio > 0 ? porPagina : 0;
      return {cenas::cenaLigacoes(kVersao, std::move(linhas), maisAntigas, inicio > 0, notaDaPagina,
                                  cenas::linhaDe(foco), reservadas, novas),
              std::move(lista)};
    };
    // Asked by the window once it is up and at every change while it is open: an outcome, a call
    // or an entry gone since the page was made shows in the same window.
    const Acompanhamento acompanhar = [&]() -> std::optional<cenas::Cena> {
      Pagina agora = montar();
      if (mostrada && agora.cena.linhas == mostrada->cena.linhas &&
          agora.cena.links == mostrada->cena.links && agora.cena.texto == mostrada->cena.texto)
        return std::nullopt;
      mostrada = std::move(agora);
      return mostrada->cena;
    };
    cenas::MapaTexto valores;
    const cenas::Cena primeira = *acompanhar();
    const std::optional<std::string> resposta =
        area.mostrarCenaQueSegue ? area.mostrarCenaQueSegue(valores, primeira, acompanhar)
                                 : area.mostrarCena(valores, primeira);
    if (!resposta) break;
    const std::string& id = *resposta;
    if (id == cenas::kIdAjuda) {
      mostrarAjuda(area);
      continue;
    }
    if (id == cenas::kLinkMaisAntigas) {
      inicio += porPagina;
      ancora.reset();
      foco.clear();
      continue;
    }
    if (id == cenas::kLinkMaisRecentes) {
      // Back past the new calls is the first page, which shows them.
      inicio = inicio > porPagina + novas ? inicio - porPagina : 0;
      ancora.reset();
      foco.clear();
      continue;
    }
    auto daLista = [&mostrada](const std::string& linha) -> const Ligacao* {
      for (const Ligacao& l : mostrada->lista)
        if (std::to_string(l.id) == linha) return &l;
      return nullptr;
    };
    if (const std::string linha = cenas::acaoDe(id); !linha.empty()) {
      if (ligacoes.reenviar && daLista(linha)) ligacoes.reenviar(daLista(linha)->id);
      foco = cenas::areaDaLinha(linha);
      continue;
    }
    if (const std::string linha = cenas::linhaDe(id); !linha.empty()) {
      const Ligacao* l = daLista(linha);
      // The digits as normalised: what the shop's system searches by.
      if (l && !l->numero.empty() && area.copiar && area.copiar(l->numero)) {
        nota = "Número copiado";
      }
      foco = id;
      continue;
    }
    break;  // "Fechar", the cross or Esc
  }
}

void mostrarAjuda(const AreaDeTrabalho& area) {
  cenas::MapaTexto valores;
  std::optional<std::string> id = area.mostrarCena(valores, cenas::cenaAjuda(kVersao));
  if (id && *id == cenas::kBotaoSite && area.abrirArquivo)
    area.abrirArquivo(std::string(kEnderecoAjuda));
}

Resposta avisar(const AreaDeTrabalho& area, const std::string& titulo, const std::string& texto) {
  log(texto);
  return mostrar(area, nullptr, cenas::cenaInfo(titulo, texto, kVersao));
}

void avisarFalha(const AreaDeTrabalho& area, const std::string& oQue, const Erro& erro) {
  (void)mostrar(area, nullptr, cenas::cenaInfo(oQue, textoDaFalha(erro), kVersao));
}

bool removerComConfirmacao(const AreaDeTrabalho& area, const std::function<void()>& remover) {
  const Resposta r = mostrar(area, nullptr, cenas::cenaRemover(kVersao));
  if (!r.ok || r.id != cenas::kBotaoRemover) return false;
  remover();
  log(kAdeus);
  cenas::Cena despedida = cenas::cenaInfo("", kAdeus, kVersao);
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

std::string sistemaDoPronto(const App& app, OrigemDoTenant origem) {
  const bool semPergunta =
      origem == OrigemDoTenant::NomeDoArquivo || origem == OrigemDoTenant::LinhaDeComando;
  return semPergunta ? app.configAtual().enderecoDoSistema() : std::string();
}

void mostrarPronto(const AreaDeTrabalho& area, const Descoberta& descoberta,
                   const std::string& sistema) {
  (void)mostrar(area, nullptr,
                cenas::cenaPronto(kVersao, descoberta.bina, descoberta.porta, sistema));
}

}  // namespace tocaviso
