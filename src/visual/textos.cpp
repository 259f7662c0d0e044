// The built-in scenes. The texts are the product's voice: short, plain Portuguese for shop staff.
#include "visual/textos.hpp"

#include "visual/campos.hpp"

namespace tocaviso::visual {

// Builds the scenes of the dialogs as plain data: the setup form, the result after setup, the
// about box, the help and a simple message. Each builder starts from base, which sets the kind,
// version and product name, then fills in texts, items and buttons and returns the scene by value.
// Texts given by the caller are joined into the Portuguese sentences as they come. The data shared
// here are constants, but etapasPadrao is a vector built at program start, so the initializer of a
// global in another source file must not rely on it.
const std::vector<std::string> etapasPadrao = {"Seu sistema", "Bina", "Pronto!"};

namespace {

constexpr const char* produto = "Tocaviso";
constexpr const char* rodapePrivacidade = "Só envia o número de quem liga";

// Returns a fresh scene each time, so assigning its result to a scene already in use drops
// everything set on it before.
Cena base(Tipo tipo, const std::string& versao) {
  Cena c;
  c.Tipo = tipo;
  c.Versao = versao;
  c.Produto = produto;
  return c;
}

}  // namespace

Cena CenaConfigurar(const std::string& versao, const std::string& dominio) {
  Cena c = base(TipoConfigurar, versao);
  c.Titulo = "Conectar a bina ao seu sistema";
  c.Texto = "Quando o telefone tocar, quem está ligando aparece na tela do seu sistema.";
  c.Etapa = 1;
  c.Etapas = etapasPadrao;
  c.Rodape = rodapePrivacidade;
  c.Ajuda = true;

  Campo tenant;
  tenant.ID = "tenant";
  tenant.Rotulo = "Endereço do seu sistema";
  tenant.Prefixo = "https://";
  tenant.Sufixo = dominio;
  tenant.Exemplo = "minhaloja";
  tenant.Ajuda = "Digite só o nome. Se colar o endereço inteiro, eu separo.";
  tenant.Max = 40;
  // FiltroSubdominio is called here because the filter depends on the domain, while FiltroDigitos
  // below needs no setting and is handed over as it is.
  tenant.Filtro = FiltroSubdominio(dominio);
  tenant.Dica = Dica{
      .Titulo = "Onde eu acho esse nome?",
      .Texto = "Abra o seu sistema no navegador e olhe o endereço, lá em cima. É o nome que vem logo "
               "depois de https://",
      .Prefixo = "https://",
      .Destaque = "minhaloja",
      .Sufixo = dominio + "/…",
      .Legenda = "é este nome",
  };

  Campo ddd;
  ddd.ID = "ddd";
  ddd.Rotulo = "DDD da loja";
  ddd.Exemplo = "51";
  ddd.Ajuda = "Para quando alguém da sua cidade liga e o número chega sem o DDD.";
  ddd.Max = 2;
  ddd.Largura = 92;
  ddd.Filtro = FiltroDigitos;

  // Both fields are moved from here, so any further change to them has to come above this line.
  c.Campos = {std::move(tenant), std::move(ddd)};
  // Stores the check without running it; nothing is validated while the scene is being built.
  c.Validar = validarConfigurar;
  c.Botoes = {{"sim", "Conectar"}, {"nao", "Agora não"}};
  return c;
}

// The device wins over the port: with bina "X" and porta "COM3" the success scene comes out and
// the port is not mentioned. Only when both are empty does the scene ask to check the cable.
Cena CenaPronto(const std::string& versao, const std::string& bina, const std::string& porta) {
  // Made before the branches because all three end their list with this same item.
  const Item fecho{"mao",
                   "O Tocaviso fica perto do relógio, abre sozinho com o computador e volta sozinho se "
                   "for fechado."};
  Cena c;
  if (!bina.empty()) {
    c = base(TipoSucesso, versao);
    c.Titulo = "Pronto! Está tudo certo";
    c.Texto = "Faça uma ligação de teste para a loja: o número de quem liga vai aparecer no seu sistema.";
    // One past the three labels of etapasPadrao, where the two unfinished outcomes below use 2,
    // the place of "Bina" when counting from 1 as the setup scene does.
    c.Etapa = 4;
    c.Rodape = rodapePrivacidade;
    c.Itens = {{"telefone", "Bina encontrada: " + bina + "."}, fecho};
  } else if (!porta.empty()) {
    c = base(TipoPadrao, versao);
    c.Titulo = "Agora faça uma ligação de teste";
    c.Texto = "O endereço está salvo e eu já estou escutando a porta " + porta +
              ", a mais provável de ser a bina.";
    c.Etapa = 2;
    c.Itens = {
        {"telefone", "Ligue para a loja de outro telefone: o número deve aparecer no seu sistema."},
        {"aviso",
         "Não apareceu? Clique no ícone do Tocaviso perto do relógio e escolha outra porta da bina."},
        fecho};
  } else {
    c = base(TipoAlerta, versao);
    c.Titulo = "Falta achar a bina";
    c.Texto = "O endereço está salvo. Agora confira se a bina está ligada no computador pelo cabo USB.";
    c.Etapa = 2;
    c.Itens = {{"aviso",
                "Eu continuo procurando sozinho: assim que a bina aparecer, começo a avisar o seu "
                "sistema."},
               fecho};
  }
  // What the three outcomes share is set after the branches, since each of them replaces the whole
  // scene through base and would wipe it.
  c.Etapas = etapasPadrao;
  c.Ajuda = true;
  c.Botoes = {{"ok", "Entendi"}};
  return c;
}

Cena CenaSobre(const std::string& versao, const std::string& endereco, const std::string& situacao,
               const std::string& ultimaLigacao, bool binaAtiva) {
  Cena c = base(TipoSobre, versao);
  c.Titulo = "Tocaviso está ligado";
  c.Texto = "O programa da Brevanta que lê a bina e mostra, no seu sistema, quem está ligando para a "
            "loja.";
  c.Ajuda = true;
  // binaAtiva picks just the icon; the sentence is the caller's, so the two have to be kept in
  // agreement there.
  c.Itens.push_back({binaAtiva ? "telefone" : "aviso", situacao});
  c.Itens.push_back({"check", "Avisa o sistema " + endereco});
  // With no call to tell about the row is left out instead of shown blank, so the list has three
  // items or four.
  if (!ultimaLigacao.empty()) c.Itens.push_back({"check", "Última ligação: " + ultimaLigacao});
  c.Itens.push_back(
      {"mao", "Fica perto do relógio, abre sozinho com o computador e volta sozinho se for fechado."});
  c.Botoes = {{"ok", "Fechar"}, {"trocar", "Trocar o endereço"}};
  return c;
}

Cena CenaAjuda(const std::string& versao) {
  Cena c = base(TipoInfo, versao);
  c.Titulo = "Como o Tocaviso funciona";
  c.Texto = "Ele mostra, no seu sistema, quem está ligando para a loja — antes mesmo de você atender.";
  // Beyond the three labels set on the next line, so it matches none of them.
  c.Etapa = 5;
  c.Etapas = {"Telefone toca", "A bina lê", "Aparece na tela"};
  c.Itens = {
      {"telefone",
       "A bina fica ligada no fio do telefone e no USB do computador. Quando alguém liga, ela lê o "
       "número."},
      {"check",
       "O Tocaviso avisa o seu sistema e o cliente aparece na tela. Deixe o sistema aberto no "
       "navegador."},
      {"mao",
       "Ele fica perto do relógio. Clique no ícone para ver a situação, trocar o endereço ou a porta "
       "da bina."},
      {"aviso",
       "O número não apareceu? Confira o cabo da bina e fale com o suporte: a bina precisa estar "
       "ativada no seu sistema."},
  };
  c.Botoes = {{"ok", "Entendi"}, {"site", "Ver o passo a passo com fotos"}};
  return c;
}

// An empty title falls back to the product name, while an empty message is kept as it is.
Cena CenaInfo(const std::string& titulo, const std::string& mensagem, const std::string& versao) {
  Cena c = base(TipoInfo, versao);
  c.Titulo = titulo.empty() ? "Tocaviso" : titulo;
  c.Texto = mensagem;
  c.Ajuda = true;
  c.Botoes = {{"ok", "Ok"}};
  return c;
}

}  // namespace tocaviso::visual
