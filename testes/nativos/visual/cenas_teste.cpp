// The built-in scenes: the variant each builder picks, what the flows rely on (ids, fields, steps),
// and the colours of each style.
#include <gtest/gtest.h>

#include "visual/textos.hpp"

namespace tocaviso::visual {
namespace {

// Keeps the icons in item order, so one vector comparison in the tests below checks the count, the
// choice and the order of the items.
std::vector<std::string> icones(const Cena& c) {
  std::vector<std::string> r;
  for (const auto& i : c.Itens) r.push_back(i.Icone);
  return r;
}

TEST(CenaConfigurar, CamposBotoesEEtapas) {
  // The second argument is the address ending: it becomes the tenant field's suffix as given, and
  // the hint repeats it with "/…" appended.
  const Cena c = CenaConfigurar("1.3.0", ".exemplo.com");
  EXPECT_EQ(c.Tipo, TipoConfigurar);
  EXPECT_EQ(c.Titulo, "Conectar a bina ao seu sistema");
  EXPECT_EQ(c.Etapa, 1);
  EXPECT_EQ(c.Etapas, etapasPadrao);
  EXPECT_TRUE(c.Ajuda);
  EXPECT_EQ(c.Produto, "Tocaviso");
  EXPECT_EQ(c.Versao, "1.3.0");
  // ASSERT rather than EXPECT, because the lines below index the vector; with fewer fields they
  // would read past its end.
  ASSERT_EQ(c.Campos.size(), 2u);
  EXPECT_EQ(c.Campos[0].ID, "tenant");
  EXPECT_EQ(c.Campos[0].Sufixo, ".exemplo.com");
  EXPECT_EQ(c.Campos[0].Max, 40);
  ASSERT_TRUE(c.Campos[0].Dica.has_value());
  EXPECT_EQ(c.Campos[0].Dica->Sufixo, ".exemplo.com/…");
  EXPECT_EQ(c.Campos[1].ID, "ddd");
  EXPECT_EQ(c.Campos[1].Largura, 92);
  EXPECT_FALSE(c.Campos[1].Dica.has_value());
  ASSERT_EQ(c.Botoes.size(), 2u);
  EXPECT_EQ(c.Botoes[0].ID, "sim");
  EXPECT_EQ(c.Botoes[1].ID, "nao");
  EXPECT_EQ(c.Botoes[1].Rotulo, "Agora não");
}

// The rows cover each combination of empty and filled bina and porta. A filled bina settles the
// variant whatever the port is, which is why the first two rows expect the same scene; the port
// only chooses between the default and the alert variant when bina is empty.
TEST(CenaPronto, VarianteEscolhidaNaOrdem) {
  struct Caso {
    std::string bina, porta;
    Tipo tipo;
    int etapa;
    std::vector<std::string> icones;
    std::string titulo;
  };
  const std::vector<Caso> casos = {
      {"Toptron", "COM3", TipoSucesso, 4, {"telefone", "mao"}, "Pronto! Está tudo certo"},
      {"Toptron", "", TipoSucesso, 4, {"telefone", "mao"}, "Pronto! Está tudo certo"},
      {"", "COM3", TipoPadrao, 2, {"telefone", "aviso", "mao"}, "Agora faça uma ligação de teste"},
      {"", "", TipoAlerta, 2, {"aviso", "mao"}, "Falta achar a bina"},
  };
  for (const auto& k : casos) {
    const Cena c = CenaPronto("1.3.0", k.bina, k.porta);
    // Only this check prints the inputs, so a failure in one of the others has to be matched to
    // its row by the values shown.
    EXPECT_EQ(c.Tipo, k.tipo) << k.bina << k.porta;
    EXPECT_EQ(c.Etapa, k.etapa);
    EXPECT_EQ(icones(c), k.icones);
    EXPECT_EQ(c.Titulo, k.titulo);
    ASSERT_EQ(c.Botoes.size(), 1u);
    EXPECT_EQ(c.Botoes[0].ID, "ok");
    EXPECT_EQ(c.Etapas, etapasPadrao);
  }
  EXPECT_EQ(CenaPronto("1", "Toptron", "").Itens[0].Texto, "Bina encontrada: Toptron.");
  // With no bina, the port name is worked into the lead text, so "COM7" must come out inside the
  // sentence and not as a separate item.
  EXPECT_EQ(CenaPronto("1", "", "COM7").Texto,
            "O endereço está salvo e eu já estou escutando a porta COM7, a mais provável de ser a bina.");
  // The footer depends on bina being filled and not on which name it holds: even "x" brings it
  // out.
  EXPECT_EQ(CenaPronto("1", "x", "").Rodape, "Só envia o número de quem liga");
  EXPECT_EQ(CenaPronto("1", "", "").Rodape, "");
}

TEST(CenaSobre, ItensConformeLigacaoEBina) {
  // An empty call text and a false flag give three items, the first with the warning icon. The
  // second call below fills both, which turns that icon into the phone and puts the last call
  // third, before "mao".
  const Cena sem = CenaSobre("1.3.0", "loja.exemplo.com", "Procurando a bina", "", false);
  EXPECT_EQ(icones(sem), (std::vector<std::string>{"aviso", "check", "mao"}));
  EXPECT_EQ(sem.Itens[0].Texto, "Procurando a bina");
  EXPECT_EQ(sem.Itens[1].Texto, "Avisa o sistema loja.exemplo.com");
  const Cena com = CenaSobre("1.3.0", "loja.exemplo.com", "Bina ligada", "(51) 3333-4444 às 10:02", true);
  EXPECT_EQ(icones(com), (std::vector<std::string>{"telefone", "check", "check", "mao"}));
  EXPECT_EQ(com.Itens[2].Texto, "Última ligação: (51) 3333-4444 às 10:02");
  // Step 0 means no step indicator: the layout reserves room for it only when the step is
  // positive.
  EXPECT_EQ(com.Etapa, 0);
  ASSERT_EQ(com.Botoes.size(), 2u);
  EXPECT_EQ(com.Botoes[1].ID, "trocar");
}

TEST(CenaAjuda, EtapasPropriasSemBotaoDeAjuda) {
  const Cena c = CenaAjuda("1.3.0");
  EXPECT_EQ(c.Tipo, TipoInfo);
  EXPECT_EQ(c.Etapa, 5);
  // The scene must bring exactly three labels, since the drawing falls back to the standard ones
  // for any other count. Step 5 is the one drawn with all three circles purple and gradient
  // connectors, so none reads as done or pending.
  EXPECT_EQ(c.Etapas, (std::vector<std::string>{"Telefone toca", "A bina lê", "Aparece na tela"}));
  EXPECT_FALSE(c.Ajuda);
  EXPECT_EQ(icones(c), (std::vector<std::string>{"telefone", "check", "mao", "aviso"}));
  ASSERT_EQ(c.Botoes.size(), 2u);
  EXPECT_EQ(c.Botoes[1].ID, "site");
}

TEST(CenaInfo, TituloPadrao) {
  // An empty title is replaced by the product name, so a caller may pass "" without leaving the
  // card untitled.
  EXPECT_EQ(CenaInfo("", "m", "1").Titulo, "Tocaviso");
  const Cena c = CenaInfo("Aviso", "Mensagem", "1.3.0");
  EXPECT_EQ(c.Titulo, "Aviso");
  EXPECT_EQ(c.Texto, "Mensagem");
  EXPECT_TRUE(c.Ajuda);
  ASSERT_EQ(c.Botoes.size(), 1u);
  EXPECT_EQ(c.Botoes[0].Rotulo, "Ok");
}

TEST(CenaCores, PorTipo) {
  // Only the type is set, so the pair returned, ink first and accent second, can depend on nothing
  // else in the scene.
  auto cor = [](Tipo t) {
    Cena c;
    c.Tipo = t;
    return c.cores();
  };
  const auto [tSucesso, aSucesso] = cor(TipoSucesso);
  EXPECT_EQ(tSucesso, (Cor{0x17, 0x3A, 0x2A, 255}));
  EXPECT_EQ(aSucesso, (Cor{0x5E, 0xDB, 0x8E, 255}));
  const auto [tAlerta, aAlerta] = cor(TipoAlerta);
  EXPECT_EQ(tAlerta, (Cor{0x3D, 0x2F, 0x14, 255}));
  EXPECT_EQ(aAlerta, (Cor{0xFB, 0xBF, 0x5A, 255}));
  // The types without colours of their own share one pair, and numbers such as 9 and -1 must land
  // on it too.
  for (int t : {0, 3, 4, 5, 9, -1}) {
    const auto [tinta, acento] = cor(static_cast<Tipo>(t));
    EXPECT_EQ(tinta, (Cor{0x2A, 0x17, 0x45, 255})) << t;
    EXPECT_EQ(acento, (Cor{0x00, 0xCC, 0xE8, 255})) << t;
  }
}

}  // namespace
}  // namespace tocaviso::visual
