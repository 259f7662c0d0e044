// The dialog flows over the built-in scenes.
#include "janelas/fluxos.hpp"
#include "base/produto.hpp"
#include "sistema/pastas.hpp"

#include "cenas/desenho.hpp"
#include "cenas/prontas.hpp"
#include "diagnostico/log.hpp"
#include "janelas/cena_disposicao.hpp"
#include "janelas/linhas_ligacoes.hpp"
#include "janelas/situacao.hpp"
#include "sistema/sistema.hpp"

#include <algorithm>
#include <thread>
#include <utility>

namespace tocaviso {
namespace {

const std::string kVersao(kVersaoAtual);

std::string dominio() { return "." + std::string(kDominioServico); }

}  // namespace

Resposta mostrar(const AreaDeTrabalho& area, visual::MapaTexto* valores, const visual::Cena& cena,
                 const Acompanhamento& acompanhar) {
  visual::MapaTexto proprios;
  visual::MapaTexto& v = valores ? *valores : proprios;
  const bool segue = acompanhar && area.mostrarCenaQueSegue;
  // The scene as the window last laid it out, for the way back from the help; the window runs on
  // this thread, so `acompanhar` is asked here too.
  std::optional<visual::Cena> atual;
  const Acompanhamento seguir = [&acompanhar, &atual]() -> std::optional<visual::Cena> {
    std::optional<visual::Cena> nova = acompanhar();
    if (nova) atual = *nova;
    return nova;
  };
  for (;;) {
    std::optional<std::string> id;
    if (segue) {
      (void)seguir();
      const visual::Cena mostrada = atual ? *atual : cena;
      id = area.mostrarCenaQueSegue(v, mostrada, seguir);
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
  bool semIdentificacao = false;

  bool operator==(const TextosSituacao&) const = default;
};

TextosSituacao textosSituacao(const EstadoApp& e) {
  TextosSituacao t;
  t.endereco = e.cfg.tenant + dominio();
  t.situacao = textoDaSituacao(e.situacao);
  // The device line and the last-call line are each true on their own.
  if (e.ultima) t.ultima = textoDaLigacao(*e.ultima) + comTraco(textoDoAvisoDa(*e.ultima));
  t.marca = e.ultima ? marcaDoAviso(e.ultima->aviso) : std::string("check");
  t.conectada = e.situacao.fase == Fase::Conectada;
  t.semIdentificacao = e.semIdentificacao;
  return t;
}

}  // namespace

Acompanhamento seguirSituacao(const App& app, bool comLista, bool comTeste) {
  return [&app, comLista, comTeste,
          dada = std::optional<TextosSituacao>()]() mutable -> std::optional<visual::Cena> {
    TextosSituacao t = textosSituacao(app.estado());
    if (dada == t) return std::nullopt;
    dada = t;
    return visual::cenaSobre(kVersao, t.endereco, t.situacao, t.ultima, t.conectada, t.marca,
                             comLista, t.semIdentificacao, comTeste);
  };
}

void mostrarSituacao(const AreaDeTrabalho& area, App& app, const FonteLigacoes& ligacoes,
                     const Ferramentas& ferramentas) {
  const Acompanhamento acompanhar = seguirSituacao(app, static_cast<bool>(ligacoes.listar),
                                                   static_cast<bool>(ferramentas.enviarTeste));
  Resposta r = mostrar(area, nullptr, *acompanhar(), acompanhar);
  if (r.ok && r.id == visual::kBotaoTrocar) (void)configurar(area, app);
  if (r.ok && r.id == visual::kLinkLigacoes) mostrarLigacoes(area, ligacoes);
  if (r.ok && r.id == visual::kLinkTestar) mostrarAvisoDeTeste(area, app, ferramentas);
}

std::string numeroDeTeste(const std::string& ddd) {
  return (ddd.size() == 2 ? ddd : std::string("11")) + "00000000";
}

namespace {

// The test alert's scene for its state now.
visual::Cena cenaDoTeste(const TesteDeAviso& t, const std::string& sistema) {
  const std::string numero = formatarTelefone(t.numero);
  switch (t.aviso.etapa) {
    case EtapaAviso::Entregue:
      return visual::cenaTeste(kVersao, visual::FaseTeste::Entregue, sistema, numero, t.resposta);
    case EtapaAviso::Falhou: {
      // A failed call's words, as a sentence.
      std::string motivo = textoDoAviso(t.aviso);
      if (!motivo.empty()) motivo[0] = 'O';
      return visual::cenaTeste(kVersao, visual::FaseTeste::Falhou, sistema, numero, motivo + ".");
    }
    case EtapaAviso::Enviando:
    case EtapaAviso::NaoEnviado:
      break;
  }
  return visual::cenaTeste(kVersao, visual::FaseTeste::Enviando, sistema, numero);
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
         dado = std::optional<TesteDeAviso>()]() mutable -> std::optional<visual::Cena> {
      const std::optional<TesteDeAviso> t = app.estado().teste;
      if (!t || t->vez != vez || dado == t) return std::nullopt;
      dado = t;
      return cenaDoTeste(*t, sistema);
    };
    // None when another test was asked for meanwhile: that one's scene tells.
    const std::optional<visual::Cena> primeira = acompanhar();
    if (!primeira) return;
    const Resposta r = mostrar(area, nullptr, *primeira, acompanhar);
    if (!r.ok || r.id != visual::kBotaoDeNovo) return;
  }
}

size_t linhasPorPagina(double alturaUtil) {
  // The rows all have one height: the scene with one row and both page links, and then a row
  // more for every row's height that still fits in what the scene may take unshrunk.
  const visual::LinhaLista amostra{
      "0", "check", "51 3333-4444", "hoje às 10:00", "aviso entregue", "Reenviar"};
  const visual::Desenho uma(visual::cenaLigacoes(kVersao, {amostra}, true, true), 1);
  const double passo = visual::kAltLinhaLista + visual::kEspacoLinhaLista;
  const double sobra = kFracaoAlturaUtil * alturaUtil - uma.altura();
  return sobra < 0 ? 1 : 1 + static_cast<size_t>(sobra / passo);
}

namespace {

// One page of the list as it stands: the scene, and the calls it was made from.
struct Pagina {
  visual::Cena cena;
  std::vector<Ligacao> lista;
};

}  // namespace

void mostrarLigacoes(const AreaDeTrabalho& area, const FonteLigacoes& ligacoes) {
  if (!ligacoes.listar) return;
  size_t inicio = 0;
  std::string nota, foco;
  for (;;) {
    const size_t porPagina = linhasPorPagina(area.alturaUtil ? area.alturaUtil() : 720);
    // The confirmation goes with this window only, also when the list changes under it.
    const std::string notaDaPagina = std::exchange(nota, {});
    // The page as the list stands now. The shown one's rows are what an answer refers to.
    std::optional<Pagina> mostrada;
    auto montar = [&]() -> Pagina {
      std::vector<Ligacao> lista = ligacoes.listar();
      const std::tm hoje = ligacoes.hoje ? ligacoes.hoje() : sistema::horaLocal();
      // The list may have shrunk (entries past the age limit) since the page was chosen.
      if (inicio >= lista.size())
        inicio = lista.empty() ? 0 : (lista.size() - 1) / porPagina * porPagina;
      std::vector<visual::LinhaLista> linhas;
      for (size_t i = inicio; i < std::min(lista.size(), inicio + porPagina); ++i)
        linhas.push_back(linhaDaLista(lista[i], hoje));
      const bool maisAntigas = inicio + porPagina < lista.size();
      return {visual::cenaLigacoes(kVersao, std::move(linhas), maisAntigas, inicio > 0,
                                   notaDaPagina, visual::linhaDe(foco)),
              std::move(lista)};
    };
    // Asked by the window once it is up and at every change while it is open: an outcome, a call
    // or an entry gone since the page was made shows in the same window.
    const Acompanhamento acompanhar = [&]() -> std::optional<visual::Cena> {
      Pagina agora = montar();
      if (mostrada && agora.cena.linhas == mostrada->cena.linhas &&
          agora.cena.links == mostrada->cena.links)
        return std::nullopt;
      mostrada = std::move(agora);
      return mostrada->cena;
    };
    visual::MapaTexto valores;
    const visual::Cena primeira = *acompanhar();
    const std::optional<std::string> resposta =
        area.mostrarCenaQueSegue ? area.mostrarCenaQueSegue(valores, primeira, acompanhar)
                                 : area.mostrarCena(valores, primeira);
    if (!resposta) break;
    const std::string& id = *resposta;
    if (id == visual::kIdAjuda) {
      mostrarAjuda(area);
      continue;
    }
    if (id == visual::kLinkMaisAntigas) {
      inicio += porPagina;
      foco.clear();
      continue;
    }
    if (id == visual::kLinkMaisRecentes) {
      inicio = inicio > porPagina ? inicio - porPagina : 0;
      foco.clear();
      continue;
    }
    auto daLista = [&mostrada](const std::string& linha) -> const Ligacao* {
      for (const Ligacao& l : mostrada->lista)
        if (std::to_string(l.id) == linha) return &l;
      return nullptr;
    };
    if (const std::string linha = visual::acaoDe(id); !linha.empty()) {
      if (ligacoes.reenviar && daLista(linha)) ligacoes.reenviar(daLista(linha)->id);
      foco = visual::areaDaLinha(linha);
      continue;
    }
    if (const std::string linha = visual::linhaDe(id); !linha.empty()) {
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
  if (!r.ok || r.id != visual::kBotaoRemover) return false;
  remover();
  log(kAdeus);
  visual::Cena despedida = visual::cenaInfo("", kAdeus, kVersao);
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
                visual::cenaPronto(kVersao, descoberta.bina, descoberta.porta, sistema));
}

}  // namespace tocaviso
