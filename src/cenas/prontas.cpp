// The built-in scenes. The texts are the product's voice: short, plain Portuguese for shop staff.
#include "cenas/prontas.hpp"

#include "base/regras.hpp"
#include "cenas/campos.hpp"

namespace tocaviso::cenas {

// Cenas count these from 1: cenaConfigurar shows etapa 1 ("Seu sistema") and cenaPronto shows 2
// ("Bina") until a device is identified, then kEtapasFeitas. A step added or moved here needs
// those numbers changed too.
const std::vector<std::string> kEtapasPadrao = {"Seu sistema", "Bina", "Pronto!"};

namespace {

constexpr const char* kProduto = "Tocaviso";
constexpr const char* kRodapePrivacidade = "Só envia o número de quem liga";

// Returns a whole new Cena in which only type, version and product are set; the other fields keep
// Cena's defaults. A caller that assigns the result to an existing scene loses what it had filled
// in, so the call comes before any other field is set.
Cena base(Tipo tipo, const std::string& versao) {
  Cena c;
  c.tipo = tipo;
  c.versao = versao;
  c.produto = kProduto;
  return c;
}

}  // namespace

// Builds the two-field form. Only `dominio` varies its content: it feeds the suffix shown after
// the field, the tenant's filter and the illustrated hint, so the three agree on one address.
Cena cenaConfigurar(const std::string& versao, const std::string& dominio) {
  Cena c = base(TipoConfigurar, versao);
  c.titulo = "Conectar a bina ao seu sistema";
  c.texto = "Quando o telefone tocar, quem está ligando aparece na tela do seu sistema.";
  c.etapa = 1;
  c.etapas = kEtapasPadrao;
  c.rodape = kRodapePrivacidade;
  c.ajuda = true;

  Campo tenant;
  tenant.id = "tenant";
  tenant.rotulo = "Endereço do seu sistema";
  tenant.prefixo = "https://";
  tenant.sufixo = dominio;
  tenant.exemplo = "minhaloja";
  tenant.ajuda = "Digite só o nome. Se colar o endereço inteiro, eu separo.";
  tenant.recusa = "Use só letras sem acento, números e hífen";
  // The same constant sets the limit and is written into `excesso`, so the message can't state a
  // different number from the one enforced.
  tenant.max = static_cast<int>(kMaximoTenant);
  tenant.excesso = "O nome tem no máximo " + std::to_string(kMaximoTenant) + " caracteres";
  tenant.filtro = filtroSubdominio(dominio);
  // The text in `ajuda` promises that a pasted full address is taken apart; this step passes the
  // field's value through tenantDoEndereco for that.
  tenant.concluir = [](const std::string& v) { return tenantDoEndereco(v); };
  // The parts are meant to be read joined, with `destaque` the piece to copy. `dominio` brings its
  // own leading dot, so with ".a.b" the end reads "minhaloja.a.b/…"; a dot added here would be
  // doubled.
  tenant.dica = Dica{
      .titulo = "Onde eu acho esse nome?",
      .texto =
          "Abra o seu sistema no navegador e olhe o endereço, lá em cima. É o nome que vem logo "
          "depois de https://",
      .prefixo = "https://",
      .destaque = "minhaloja",
      .sufixo = dominio + "/…",
      .legenda = "é este nome",
  };

  Campo ddd;
  ddd.id = "ddd";
  ddd.rotulo = "DDD da loja";
  ddd.exemplo = "ex.: 51";
  ddd.ajuda = "Para quando alguém da sua cidade liga e o número chega sem o DDD.";
  ddd.recusa = "Só números";
  // Brazilian area codes have two digits, as in the example 51, so the leading zero of
  // long-distance dialling doesn't fit along with the code.
  ddd.max = 2;
  ddd.largura = 92;
  ddd.filtro = filtroDigitos;

  c.campos = {std::move(tenant), std::move(ddd)};
  c.validar = validarConfigurar;
  // Order matters: Desenho::principal() answers with the first button's id and
  // Desenho::secundario() with the second's.
  c.botoes = {{kBotaoConectar, "Conectar"}, {kBotaoAgoraNao, "Agora não"}};
  c.cancelar = kBotaoAgoraNao;
  return c;
}

// Picks one of three outcomes, in this order: a described device wins even if `porta` is also
// given; a port alone asks for a test call; with both empty the scene warns that no device was
// found. For example, `bina` empty and `porta` "COM3" gives the test call scene, at step 2. What
// the three share is set after the branches, because each branch replaces `c` with a new base().
Cena cenaPronto(const std::string& versao, const std::string& bina, const std::string& porta,
                const std::string& sistema) {
  // The closing line of all three outcomes, kept last in each list.
  const Item fecho{
      "mao",
      "O Tocaviso fica perto do relógio, abre sozinho com o computador e volta sozinho se "
      "for fechado."};
  Cena c;
  if (!bina.empty()) {
    c = base(TipoSucesso, versao);
    c.titulo = "Pronto! Está tudo certo";
    c.texto =
        "Faça uma ligação de teste para a loja: o número de quem liga vai aparecer no seu sistema.";
    c.etapa = kEtapasFeitas;
    c.rodape = kRodapePrivacidade;
    c.itens = {{"telefone", "Bina encontrada: " + bina + "."}, fecho};
  } else if (!porta.empty()) {
    c = base(TipoPadrao, versao);
    c.titulo = "Agora faça uma ligação de teste";
    c.texto = "O endereço está salvo e eu já estou escutando a porta " + porta +
              ", a mais provável de ser a bina.";
    // The port is only a likely one, so the "Bina" step stays current until a device is
    // identified.
    c.etapa = 2;
    c.itens = {
        {"telefone", "Ligue para a loja de outro telefone: o número deve aparecer no seu sistema."},
        {"aviso",
         "Não apareceu? Clique no ícone do Tocaviso perto do relógio e escolha outra porta da "
         "bina."},
        fecho};
  } else {
    c = base(TipoAlerta, versao);
    c.titulo = "Falta achar a bina";
    c.texto =
        "O endereço está salvo. Agora confira se a bina está ligada no computador pelo cabo USB.";
    c.etapa = 2;
    c.itens = {{"aviso",
                "Eu continuo procurando sozinho: assim que a bina aparecer, começo a avisar o seu "
                "sistema."},
               fecho};
  }
  // Has to come after the branches, since each one assigns `c.itens` anew and would discard an
  // item put in earlier. Inserting at the beginning keeps `fecho` last.
  if (!sistema.empty())
    c.itens.insert(c.itens.begin(), Item{"check", "Avisando o sistema " + sistema});
  c.etapas = kEtapasPadrao;
  c.ajuda = true;
  c.botoes = {{kBotaoOk, "Entendi"}};
  return c;
}

// Lines come in a fixed order: device, system, last call if there was one, then the closing line.
// The two failure flags are independent: `ultimoFalhou` drives the title and the system's line,
// `reenviar` only the last call's line. With the first true and the second false, as when an older
// call's resend failed, the title warns but no "Reenviar" is offered.
Cena cenaSobre(const std::string& versao, const std::string& endereco, const std::string& situacao,
               const std::string& ultimaLigacao, bool binaAtiva, const std::string& marcaUltima,
               bool verLigacoes, FalhaDoAviso falha, bool semIdentificacao, bool testar) {
  Cena c = base(TipoSobre, versao);
  c.titulo = falha.ultimoFalhou ? "O último aviso não chegou ao sistema" : "Tocaviso está ligado";
  c.texto =
      "O programa da Brevanta que lê a bina e mostra, no seu sistema, quem está ligando para a "
      "loja.";
  c.ajuda = true;
  c.itens.push_back({binaAtiva ? "telefone" : "aviso", situacao});
  // The system's mark tells how the last alert that ended went.
  Item sistema{falha.ultimoFalhou ? "aviso" : "check", "Avisa o sistema " + endereco};
  // Set before the move below, which leaves `sistema` with unspecified text.
  sistema.atencao = falha.ultimoFalhou;
  c.itens.push_back(std::move(sistema));
  // back() is the system's line only because it was pushed just above; another push in between
  // would hang the test link on the wrong item.
  if (testar) c.itens.back().link = Botao{kLinkTestar, "Enviar um aviso de teste"};
  // With no call yet the line is left out altogether, and `marcaUltima`, `reenviar` and
  // `verLigacoes` then have no effect.
  if (!ultimaLigacao.empty()) {
    Item ultima{marcaUltima, "Última ligação: " + ultimaLigacao};
    ultima.atencao = falha.reenviar;
    // `acao` and `link` are separate fields, so a failed last call can offer the resend and the
    // list at once.
    if (falha.reenviar) ultima.acao = Botao{kLinkReenviar, "Reenviar"};
    if (verLigacoes) ultima.link = Botao{kLinkLigacoes, "Ver as últimas ligações"};
    c.itens.push_back(std::move(ultima));
  }
  // What the shop must act on takes the place of the reminder of where the program lives: the
  // scene stays as tall as it was.
  if (semIdentificacao)
    c.itens.push_back({"aviso", kSemIdentificacao});
  else
    c.itens.push_back(
        {"mao",
         "Fica perto do relógio, abre sozinho com o computador e volta sozinho se for fechado."});
  c.botoes = {{kBotaoOk, "Fechar"}, {kBotaoTrocar, "Trocar o endereço"}};
  return c;
}

// Each phase starts from its own base(), so nothing carries over between cases. `detalhe` is
// ignored while sending, quoted after a label when delivered, and is the item's entire text when
// the test failed, so it has to read as a full sentence there.
Cena cenaTeste(const std::string& versao, FaseTeste fase, const std::string& sistema,
               const std::string& numero, const std::string& detalhe) {
  Cena c;
  switch (fase) {
    case FaseTeste::Enviando:
      c = base(TipoPadrao, versao);
      c.titulo = "Enviando um aviso de teste…";
      c.texto = "Estou mandando o número de teste " + numero + " para o sistema " + sistema +
                ". Pode levar alguns segundos.";
      c.etapa = kEtapasPulsando;
      // These steps replace kEtapasPadrao: they trace the alert's route, not the progress of the
      // set-up.
      c.etapas = {"Tocaviso", "Internet", "Seu sistema"};
      break;
    case FaseTeste::Entregue:
      c = base(TipoSucesso, versao);
      c.titulo = "O aviso de teste chegou ao sistema";
      c.texto = "O sistema " + sistema + " recebeu o número de teste " + numero +
                ". Se ele estiver aberto no navegador, a ligação de teste aparece lá.";
      // A delivered alert may come back with an empty answer, and the fallback keeps the label
      // from standing with nothing after it. With "ok" the line reads "Resposta do sistema: ok".
      c.itens = {{"check", detalhe.empty() ? std::string("O sistema respondeu sem texto.")
                                           : "Resposta do sistema: " + detalhe}};
      break;
    case FaseTeste::Falhou:
      c = base(TipoAlerta, versao);
      c.titulo = "O aviso de teste não chegou ao sistema";
      c.texto = "Mandei o número de teste " + numero + " para o sistema " + sistema + ".";
      c.itens = {{"aviso", detalhe}};
      break;
  }
  c.ajuda = true;
  c.botoes = {{kBotaoOk, "Fechar"}};
  // Offered only once the test has ended, so this scene can't ask for a second one while the first
  // is under way. Added after "Fechar", which stays the first button and so the principal one.
  if (fase != FaseTeste::Enviando) c.botoes.push_back({kBotaoDeNovo, "Enviar de novo"});
  return c;
}

// Lays out one page from what the caller already selected: rows are neither sorted nor cut here,
// and the two flags alone decide which page links have text.
Cena cenaLigacoes(const std::string& versao, std::vector<LinhaLista> linhas, bool maisAntigas,
                  bool maisRecentes, const std::string& nota, const std::string& linhaInicial,
                  size_t reservadas, size_t novas) {
  Cena c = base(TipoInfo, versao);
  c.titulo = "Últimas ligações";
  // News of calls takes precedence over the usual text: 1 gives "1 ligação nova, em Mais
  // recentes.", 3 gives "3 ligações novas, em Mais recentes.". Otherwise "Nenhuma ligação ainda."
  // needs both an empty page and no newer page, since an empty page further back doesn't mean
  // there were no calls.
  if (novas > 0)
    c.texto =
        (novas == 1 ? std::string("1 ligação nova") : std::to_string(novas) + " ligações novas") +
        ", em Mais recentes.";
  else
    c.texto = linhas.empty() && !maisRecentes
                  ? "Nenhuma ligação ainda."
                  : "Escolha uma ligação para copiar o número de quem ligou.";
  c.linhasReservadas = reservadas;
  c.ajuda = true;
  // Moved only now because the text above still had to test whether `linhas` was empty.
  c.linhas = std::move(linhas);
  c.linhaInicial = linhaInicial;
  c.nota = nota;
  // Both links are present or neither. The one that leads nowhere keeps its place with an empty
  // label: on the first of several pages the list holds "" and then "Mais antigas", so newer stays
  // first and older second.
  if (maisAntigas || maisRecentes)
    c.links = {{kLinkMaisRecentes, maisRecentes ? "Mais recentes" : ""},
               {kLinkMaisAntigas, maisAntigas ? "Mais antigas" : ""}};
  c.botoes = {{kBotaoOk, "Fechar"}};
  return c;
}

// Fixed content apart from the version. `ajuda` is left at Cena's default, unlike in the scenes
// that set it to true.
Cena cenaAjuda(const std::string& versao) {
  Cena c = base(TipoInfo, versao);
  c.titulo = "Como o Tocaviso funciona";
  c.texto =
      "Ele mostra, no seu sistema, quem está ligando para a loja — antes mesmo de você atender.";
  c.etapa = kEtapasPulsando;
  c.etapas = {"Telefone toca", "A bina lê", "Aparece na tela"};
  c.itens = {
      {"telefone",
       "A bina fica ligada no fio do telefone e no USB do computador. Quando alguém liga, ela lê o "
       "número."},
      {"check",
       "O Tocaviso avisa o seu sistema e o cliente aparece na tela. Deixe o sistema aberto no "
       "navegador."},
      {"mao",
       "Ele fica perto do relógio. Clique no ícone para ver a situação, trocar o endereço ou a "
       "porta "
       "da bina."},
      {"aviso",
       "O número não apareceu? Confira o cabo da bina e fale com o suporte: a bina precisa estar "
       "ativada no seu sistema."},
  };
  c.botoes = {{kBotaoOk, "Entendi"}, {kBotaoSite, "Ver o passo a passo com fotos"}};
  return c;
}

// Here `versao` is the last parameter, while the other scenes take it first; all three are
// strings, so swapped arguments would still compile. An empty title falls back to the product's
// name, and the message is shown as given.
Cena cenaInfo(const std::string& titulo, const std::string& mensagem, const std::string& versao) {
  Cena c = base(TipoInfo, versao);
  c.titulo = titulo.empty() ? "Tocaviso" : titulo;
  c.texto = mensagem;
  c.ajuda = true;
  c.botoes = {{kBotaoOk, "OK"}};
  return c;
}

Cena cenaRemover(const std::string& versao) {
  Cena c = base(TipoAlerta, versao);
  c.titulo = "Remover o Tocaviso deste computador?";
  c.texto = "Ele para de avisar as ligações e apaga a configuração e as últimas ligações.";
  // The safe answer first: Enter, like Esc and the close button, keeps the program.
  c.botoes = {{"cancelar", "Cancelar"}, {kBotaoRemover, "Remover"}};
  return c;
}

}  // namespace tocaviso::cenas
