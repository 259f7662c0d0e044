// What a screen reader is told of each kind of scene: the parts in reading order with their roles,
// names, values and states, where they stand, and the changes it hears about while the user types,
// tabs, gets an error or the scene follows the state.
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cenas/desenho.hpp"
#include "cenas/prontas.hpp"
#include "janelas/acessivel.hpp"
#include "janelas/cena_controle.hpp"

namespace tocaviso {
namespace {

using cenas::MapaTexto;

const char* nomeDoPapel(Papel p) {
  switch (p) {
    case Papel::Dialogo:
      return "diálogo";
    case Papel::Texto:
      return "texto";
    case Papel::Campo:
      return "campo";
    case Papel::Botao:
      return "botão";
    case Papel::Link:
      return "link";
    case Papel::Lista:
      return "lista";
    case Papel::ItemLista:
      return "item";
    case Papel::Alerta:
      return "alerta";
  }
  return "?";
}

// One line per part, indented by depth: role, name, then the value and description when there.
void linhasDoNo(const NoAcessivel& n, int nivel, std::vector<std::string>& saida) {
  std::string l(static_cast<size_t>(2 * nivel), ' ');
  l += nomeDoPapel(n.papel);
  l += " " + n.nome;
  if (!n.valor.empty()) l += " = " + n.valor;
  if (!n.descricao.empty()) l += " (" + n.descricao + ")";
  saida.push_back(l);
  for (const NoAcessivel& f : n.filhos) linhasDoNo(f, nivel + 1, saida);
}

std::vector<std::string> leituraDe(const NoAcessivel& raiz) {
  std::vector<std::string> r;
  linhasDoNo(raiz, 0, r);
  return r;
}

// A scene shown as the window shows it, driven through its controller.
struct Vista {
  cenas::Desenho d;
  ControleCena c;
  int escolhas = 0;

  explicit Vista(const cenas::Cena& cena, MapaTexto valores = {}, double escala = 1.5,
                 cenas::Disposicao disp = {})
      : d(cena, escala, std::move(disp)), c(d, std::move(valores), [this] { ++escolhas; }) {}

  NoAcessivel arvore(bool comFoco = true) const {
    return arvoreAcessivel(d, c.estadoAtual(), comFoco);
  }
  void digitar(std::string_view s) {
    for (unsigned char ch : s) c.caractere(ch, nullptr);
  }
};

// The scenes' longer texts, as they read.
const std::string kAjudaTenant = "Digite só o nome. Se colar o endereço inteiro, eu separo.";
const std::string kTextoDica =
    "Abra o seu sistema no navegador e olhe o endereço, lá em cima. É o nome que vem logo depois "
    "de https://";
const std::string kAjudaDdd = "Para quando alguém da sua cidade liga e o número chega sem o DDD.";
const std::string kTextoSobre =
    "O programa da Brevanta que lê a bina e mostra, no seu sistema, quem está ligando para a loja.";
const std::string kFechoSobre =
    "Fica perto do relógio, abre sozinho com o computador e volta sozinho se for fechado.";
const std::string kRecusado = "o aviso não chegou ao sistema (o sistema respondeu com erro 500)";

const std::string kDominioAcessivel = ".tocaviso.exemplo";

cenas::Cena cenaConfigurarAmostra() { return cenas::cenaConfigurar("1.3.0", kDominioAcessivel); }

const NoAcessivel& parteDe(const NoAcessivel& raiz, const std::string& chave) {
  const NoAcessivel* n = procurar(raiz, chave);
  if (!n) {
    ADD_FAILURE() << "sem a parte " << chave;
    static const NoAcessivel vazio;
    return vazio;
  }
  return *n;
}

TEST(Acessivel, ConfiguracaoComValorDigitado) {
  Vista v(cenaConfigurarAmostra());
  v.digitar("minhaloja");
  const NoAcessivel a = v.arvore();
  EXPECT_EQ(
      leituraDe(a),
      (std::vector<std::string>{
          "diálogo Conectar a bina ao seu sistema",
          "  texto Conectar a bina ao seu sistema",
          "  texto Quando o telefone tocar, quem está ligando aparece na tela do seu sistema.",
          "  texto Seu sistema (etapa atual)",
          "  texto Bina (a seguir)",
          "  texto Pronto! (a seguir)",
          "  campo Endereço do seu sistema = minhaloja (" + kAjudaTenant + ")",
          "  texto Onde eu acho esse nome?",
          "  texto " + kTextoDica,
          "  texto https://minhaloja.tocaviso.exemplo/… (minhaloja é este nome)",
          "  campo DDD da loja (" + kAjudaDdd + ")",
          "  botão Conectar",
          "  botão Agora não",
          "  texto Só envia o número de quem liga",
          "  texto Tocaviso 1.3.0",
          "  botão Ajuda",
          "  botão Fechar",
      }));
  const NoAcessivel& tenant = parteDe(a, "campo:tenant");
  EXPECT_TRUE(tenant.estados.focavel && tenant.estados.focado);
  EXPECT_TRUE(tenant.acao.empty());
  EXPECT_FALSE(parteDe(a, "campo:ddd").estados.focado);
  EXPECT_FALSE(a.estados.focado);  // the focus is on the field, not on the scene
  EXPECT_EQ(focado(a), &tenant);
  // What each key does, said on the part it does it to.
  const NoAcessivel& conectar = parteDe(a, cenas::kBotaoConectar);
  EXPECT_TRUE(conectar.estados.padrao);
  EXPECT_EQ(conectar.atalho, "Enter");
  EXPECT_EQ(conectar.acao, "Pressionar");
  EXPECT_EQ(conectar.area, "sim");
  EXPECT_EQ(parteDe(a, cenas::kBotaoAgoraNao).atalho, "Esc");
  EXPECT_EQ(parteDe(a, "ajuda").atalho, "F1");
  EXPECT_EQ(parteDe(a, "fechar").atalho, "");
  // Tab goes on from the fields to the buttons; not to the corner's "?" and close.
  EXPECT_TRUE(conectar.estados.focavel);
  EXPECT_FALSE(parteDe(a, "ajuda").estados.focavel);
}

TEST(Acessivel, LugaresSaoOsDaMontagemEmPixels) {
  Vista v(cenaConfigurarAmostra(), {}, 1.5);
  const NoAcessivel a = v.arvore();
  const auto [w, h] = v.d.tamanho();
  EXPECT_EQ(a.lugar.x1, w);
  EXPECT_EQ(a.lugar.y1, h);
  for (const cenas::Area& area : v.d.areas()) {
    const NoAcessivel* n = procurar(a, area.id);
    ASSERT_NE(n, nullptr) << area.id;
    EXPECT_EQ(n->lugar.x0, static_cast<int>(area.x * 1.5)) << area.id;
    EXPECT_EQ(n->lugar.y1, static_cast<int>(std::ceil((area.y + area.h) * 1.5))) << area.id;
  }
  // Every part stands on the card, in the order it is read: from the top down, the corner
  // controls last.
  int y = 0;
  for (const NoAcessivel& f : a.filhos) {
    EXPECT_GT(f.lugar.x1, f.lugar.x0) << f.chave;
    EXPECT_GT(f.lugar.y1, f.lugar.y0) << f.chave;
    EXPECT_LE(f.lugar.x1, w) << f.chave;
    EXPECT_LE(f.lugar.y1, h) << f.chave;
    if (f.chave == "ajuda") break;
    EXPECT_GE(f.lugar.y0, y) << f.chave;
    y = f.lugar.y0;
  }
}

TEST(Acessivel, ErroDaValidacaoEDicaDoCaractereRecusadoNaDescricao) {
  Vista v(cenaConfigurarAmostra());
  v.c.tecla(Tecla::Enter);  // both fields empty
  NoAcessivel a = v.arvore();
  EXPECT_EQ(parteDe(a, "campo:tenant").descricao,
            "Digite o nome do seu sistema (veja abaixo onde achar).");
  EXPECT_EQ(parteDe(a, "campo:ddd").descricao, "Digite os 2 números do DDD da loja.");
  v.c.tecla(Tecla::Tab);
  v.digitar("x");  // a letter in the DDD field
  a = v.arvore();
  EXPECT_EQ(parteDe(a, "campo:ddd").descricao, "Só números");
  EXPECT_EQ(parteDe(a, "campo:ddd").valor, "");
}

TEST(Acessivel, SituacaoDizOQueAsMarcasDizem) {
  const cenas::Cena cena =
      cenas::cenaSobre("1.3.0", "loja.tocaviso.exemplo",
                       "A bina está conectada na COM7 (Toptron) e pronta para avisar.",
                       "11 3333-7777, às 14:02 — aviso entregue", true, "escudo", true);
  Vista v(cena);
  const NoAcessivel a = v.arvore();
  EXPECT_EQ(leituraDe(a),
            (std::vector<std::string>{
                "diálogo Tocaviso está ligado",
                "  texto Tocaviso está ligado",
                "  texto " + kTextoSobre,
                "  texto A bina está conectada na COM7 (Toptron) e pronta para avisar.",
                "  texto Avisa o sistema loja.tocaviso.exemplo",
                "  texto Última ligação: 11 3333-7777, às 14:02 — aviso entregue",
                "  link Ver as últimas ligações",
                "  texto " + kFechoSobre,
                "  botão Fechar",
                "  botão Trocar o endereço",
                "  texto Tocaviso 1.3.0",
                "  botão Ajuda",
                "  botão Fechar",
            }));
  // No field: the scene itself has the focus.
  EXPECT_TRUE(a.estados.focado);
  EXPECT_EQ(parteDe(a, cenas::kLinkLigacoes).acao, "Ir para");
  // Esc answers "fechar" here: the corner's cross.
  EXPECT_EQ(parteDe(a, "fechar").atalho, "Esc");
  EXPECT_EQ(parteDe(a, cenas::kBotaoOk).atalho, "Enter");
  // Without the window's focus nothing is focused.
  EXPECT_EQ(focado(v.arvore(false)), nullptr);
}

std::vector<cenas::LinhaLista> linhasDeAmostra() {
  return {
      {"9", "check", "51 3333-4444", "hoje às 14:32", "aviso entregue", ""},
      {"8", "aviso", "51 99988-7766", "hoje às 14:05", kRecusado, "Reenviar"},
      {"6", "telefone", "Número não identificado (P)", "ontem às 18:40", "", ""},
  };
}

TEST(Acessivel, ListaDeLigacoesComAsLinhasInteiras) {
  Vista v(cenas::cenaLigacoes("1.3.0", linhasDeAmostra(), true, false, "Número copiado", "8"));
  const NoAcessivel a = v.arvore();
  EXPECT_EQ(leituraDe(a), (std::vector<std::string>{
                              "diálogo Últimas ligações",
                              "  texto Últimas ligações",
                              "  texto Escolha uma ligação para copiar o número de quem ligou.",
                              "  lista ",
                              "    item 51 3333-4444, hoje às 14:32, aviso entregue",
                              "    item 51 99988-7766, hoje às 14:05, " + kRecusado,
                              "      botão Reenviar",
                              "    item Número não identificado (P), ontem às 18:40",
                              "  alerta Número copiado",
                              "  link Mais antigas",
                              "  botão Fechar",
                              "  texto Tocaviso 1.3.0",
                              "  botão Ajuda",
                              "  botão Fechar",
                          }));
  const NoAcessivel& linha = parteDe(a, "linha:8");
  EXPECT_TRUE(linha.estados.focado && linha.estados.selecionado && linha.estados.selecionavel);
  EXPECT_EQ(linha.acao, "Escolher");
  EXPECT_EQ(linha.area, "linha:8");
  EXPECT_EQ(parteDe(a, "acao:8").area, "acao:8");
  // Enter chooses the focused row, not the button.
  EXPECT_FALSE(parteDe(a, cenas::kBotaoOk).estados.padrao);
  EXPECT_EQ(parteDe(a, cenas::kBotaoOk).atalho, "");
  // The list spans its rows; the row's action lies within its row.
  const NoAcessivel& lista = parteDe(a, "lista");
  EXPECT_EQ(lista.lugar.y0, parteDe(a, "linha:9").lugar.y0);
  EXPECT_EQ(lista.lugar.y1, parteDe(a, "linha:6").lugar.y1);
  const NoAcessivel& acao = parteDe(a, "acao:8");
  EXPECT_GE(acao.lugar.y0, linha.lugar.y0);
  EXPECT_LE(acao.lugar.y1, linha.lugar.y1);

  // The empty list says so, and has no list.
  const NoAcessivel vazia = Vista(cenas::cenaLigacoes("1.3.0", {}, false, false)).arvore();
  EXPECT_EQ(procurar(vazia, "lista"), nullptr);
  EXPECT_EQ(parteDe(vazia, "texto").nome, "Nenhuma ligação ainda.");
}

TEST(Acessivel, PerguntaDeRemoverEAvisos) {
  NoAcessivel a = Vista(cenas::cenaRemover("1.3.0")).arvore();
  EXPECT_EQ(
      leituraDe(a),
      (std::vector<std::string>{
          "diálogo Remover o Tocaviso deste computador?",
          "  texto Remover o Tocaviso deste computador?",
          "  texto Ele para de avisar as ligações e apaga a configuração e as últimas ligações.",
          "  botão Cancelar",
          "  botão Remover",
          "  texto Tocaviso 1.3.0",
          "  botão Fechar",
      }));
  // Enter keeps the program: the safe answer is the default one.
  EXPECT_TRUE(parteDe(a, "cancelar").estados.padrao);
  EXPECT_FALSE(parteDe(a, "remover").estados.padrao);

  a = Vista(cenas::cenaInfo("", "O Tocaviso já está aberto.", "1.3.0")).arvore();
  EXPECT_EQ(leituraDe(a), (std::vector<std::string>{
                              "diálogo Tocaviso",
                              "  texto Tocaviso",
                              "  texto O Tocaviso já está aberto.",
                              "  botão OK",
                              "  texto Tocaviso 1.3.0",
                              "  botão Ajuda",
                              "  botão Fechar",
                          }));

  // The steps' marks in words: two done, all three done, all three shown at once.
  struct Caso {
    cenas::Cena cena;
    std::vector<std::string> sentidos;
  } casos[] = {
      {cenas::cenaPronto("1.3.0", "", "COM3"), {"feita", "etapa atual", "a seguir"}},
      {cenas::cenaPronto("1.3.0", "COM3, Toptron", ""), {"feita", "feita", "feita"}},
      {cenas::cenaAjuda("1.3.0"), {"", "", ""}},
  };
  for (const Caso& caso : casos) {
    a = Vista(caso.cena).arvore();
    for (int n = 1; n <= 3; ++n)
      EXPECT_EQ(parteDe(a, "etapa:" + std::to_string(n)).descricao, caso.sentidos[n - 1])
          << caso.cena.titulo << " " << n;
  }
  EXPECT_EQ(parteDe(a, "etapa:1").nome, "Telefone toca");
}

TEST(Acessivel, DicaQueDobraNaMontagemCompacta) {
  cenas::Disposicao compacta;
  compacta.compacta = true;
  Vista fechada(cenaConfigurarAmostra(), {}, 1, compacta);
  NoAcessivel a = fechada.arvore();
  const NoAcessivel& dobra = parteDe(a, "dica:tenant");
  EXPECT_EQ(dobra.papel, Papel::Botao);
  EXPECT_EQ(dobra.nome, "Onde eu acho esse nome?");
  EXPECT_TRUE(dobra.estados.recolhido && !dobra.estados.expandido && dobra.estados.focavel);
  EXPECT_EQ(dobra.acao, "Expandir");
  EXPECT_EQ(procurar(a, "dica-texto:tenant"), nullptr);  // folded: not on the card
  // Its title has the focus after the fields: Enter opens it instead of connecting.
  fechada.c.tecla(Tecla::Tab);
  fechada.c.tecla(Tecla::Tab);
  a = fechada.arvore();
  EXPECT_TRUE(parteDe(a, "dica:tenant").estados.focado);
  EXPECT_FALSE(parteDe(a, cenas::kBotaoConectar).estados.padrao);

  compacta.dicasAbertas = {"tenant"};
  a = Vista(cenaConfigurarAmostra(), {}, 1, compacta).arvore();
  EXPECT_TRUE(parteDe(a, "dica:tenant").estados.expandido);
  EXPECT_EQ(parteDe(a, "dica:tenant").acao, "Recolher");
  EXPECT_EQ(procurar(a, "dica-titulo:tenant"), nullptr);  // the button is its title
  EXPECT_NE(procurar(a, "dica-texto:tenant"), nullptr);

  // The lean layout leaves the text under the title and the steps out: so does the reader.
  compacta.enxuta = true;
  a = Vista(cenaConfigurarAmostra(), {}, 1, compacta).arvore();
  EXPECT_EQ(procurar(a, "texto"), nullptr);
  EXPECT_EQ(procurar(a, "etapa:1"), nullptr);
}

TEST(Acessivel, MudancasAoDigitarTabularEErrar) {
  Vista v(cenaConfigurarAmostra());
  NoAcessivel antes = v.arvore(false);
  // The scene opens: nothing to tell until the window has the keyboard, then its field.
  EXPECT_EQ(mudancas(std::nullopt, antes), std::vector<Mudanca>{});
  NoAcessivel agora = v.arvore();
  EXPECT_EQ(mudancas(antes, agora), (std::vector<Mudanca>{{Evento::Foco, "campo:tenant"}}));

  struct Passo {
    std::function<void(Vista&)> fazer;
    std::vector<Mudanca> esperado;
  } passos[] = {
      {[](Vista& x) { x.digitar("a"); }, {{Evento::Valor, "campo:tenant"}}},
      {[](Vista& x) { x.c.tecla(Tecla::Tab); }, {{Evento::Foco, "campo:ddd"}}},
      // Refused: the value stays, the line under the box says why.
      {[](Vista& x) { x.digitar("x"); }, {{Evento::Descricao, "campo:ddd"}}},
      {[](Vista& x) { x.digitar("5"); },
       {{Evento::Valor, "campo:ddd"}, {Evento::Descricao, "campo:ddd"}}},
      // The pointer's passing is no news.
      {[](Vista& x) {
         const cenas::Area& a = x.d.areas().back();
         x.c.moverMouse(static_cast<int>((a.x + 1) * x.d.escala()),
                        static_cast<int>((a.y + 1) * x.d.escala()));
       },
       {}},
      // Connecting with a one-digit DDD: the error under it, and the focus stays there.
      {[](Vista& x) { x.c.tecla(Tecla::Enter); }, {{Evento::Descricao, "campo:ddd"}}},
  };
  for (size_t i = 0; i < std::size(passos); ++i) {
    antes = std::move(agora);
    passos[i].fazer(v);
    agora = v.arvore();
    EXPECT_EQ(mudancas(antes, agora), passos[i].esperado) << "passo " << i;
  }
  // The window loses the keyboard and gets it back: its focused part is told again.
  const NoAcessivel sem = Vista(cenaConfigurarAmostra()).arvore(false);
  const NoAcessivel com = Vista(cenaConfigurarAmostra()).arvore(true);
  EXPECT_EQ(mudancas(sem, com), (std::vector<Mudanca>{{Evento::Foco, "campo:tenant"}}));
}

TEST(Acessivel, MudancasDaSituacaoQueSegueOEstado) {
  auto sobre = [](const std::string& situacao, const std::string& ultima) {
    return cenas::cenaSobre("1.3.0", "loja.tocaviso.exemplo", situacao, ultima, !ultima.empty(),
                            "escudo");
  };
  const NoAcessivel antes = Vista(sobre("Procurando a bina…", "")).arvore();
  // The device line changes, and the last call's line comes: the rows after it move down.
  const NoAcessivel depois =
      Vista(sobre("A bina está conectada na COM7 (Toptron) e pronta para avisar.",
                  "11 3333-7777, às 14:02 — aviso entregue"))
          .arvore();
  EXPECT_EQ(mudancas(antes, depois),
            (std::vector<Mudanca>{
                {Evento::Nome, "item:0"}, {Evento::Nome, "item:2"}, {Evento::Reordem, ""}}));
  EXPECT_EQ(mudancas(depois, depois), std::vector<Mudanca>{});
  // A confirmation is said when the scene opens with it, and when it changes.
  const NoAcessivel lista =
      Vista(cenas::cenaLigacoes("1.3.0", linhasDeAmostra(), false, false, "Número copiado", "9"))
          .arvore();
  EXPECT_EQ(mudancas(std::nullopt, lista),
            (std::vector<Mudanca>{{Evento::Alerta, "nota"}, {Evento::Foco, "linha:9"}}));
}

TEST(Acessivel, NumeracaoEstavelPorChave) {
  Numeracao n;
  const long a = n.numero("campo:tenant");
  const long b = n.numero("sim");
  EXPECT_GT(a, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(n.numero("campo:tenant"), a);
  EXPECT_EQ(n.chave(b), "sim");
  EXPECT_EQ(n.chave(0), std::nullopt);
  EXPECT_EQ(n.chave(b + 1), std::nullopt);
}

}  // namespace
}  // namespace tocaviso
