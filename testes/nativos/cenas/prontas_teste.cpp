// The built-in scenes: the variant each builder picks, what the flows rely on (ids, fields, steps),
// and the colours of each style.
#include <gtest/gtest.h>

#include "base/regras.hpp"
#include "cenas/prontas.hpp"

namespace tocaviso::cenas {
namespace {

// Flattens a scene's items to their icon names in item order, so that one vector comparison checks
// how many lines there are, which ones and in what order.
std::vector<std::string> icones(const Cena& c) {
  std::vector<std::string> r;
  for (const auto& i : c.itens) r.push_back(i.icone);
  return r;
}

// The domain suffix passed in must reach two places: the field itself as given, and the field's
// hint with "/…" added.
TEST(CenaConfigurar, CamposBotoesEEtapas) {
  const Cena c = cenaConfigurar("1.3.0", ".exemplo.com");
  EXPECT_EQ(c.tipo, TipoConfigurar);
  EXPECT_EQ(c.titulo, "Conectar a bina ao seu sistema");
  EXPECT_EQ(c.etapa, 1);
  EXPECT_EQ(c.etapas, kEtapasPadrao);
  EXPECT_TRUE(c.ajuda);
  EXPECT_EQ(c.produto, "Tocaviso");
  EXPECT_EQ(c.versao, "1.3.0");
  // ASSERT rather than EXPECT, because the lines below index campos[0] and campos[1] and would
  // read past the end of a shorter vector.
  ASSERT_EQ(c.campos.size(), 2u);
  EXPECT_EQ(c.campos[0].id, "tenant");
  EXPECT_EQ(c.campos[0].sufixo, ".exemplo.com");
  EXPECT_EQ(c.campos[0].max, static_cast<int>(kMaximoTenant));  // what the tenant rule allows
  ASSERT_TRUE(c.campos[0].dica.has_value());
  EXPECT_EQ(c.campos[0].dica->sufixo, ".exemplo.com/…");
  EXPECT_EQ(c.campos[1].id, "ddd");
  EXPECT_EQ(c.campos[1].largura, 92);
  EXPECT_FALSE(c.campos[1].dica.has_value());
  ASSERT_EQ(c.botoes.size(), 2u);
  EXPECT_EQ(c.botoes[0].id, "sim");
  EXPECT_EQ(c.botoes[1].id, "nao");
  EXPECT_EQ(c.botoes[1].rotulo, "Agora não");
}

// The device name decides first: with "Toptron" the port makes no difference to the variant. The
// port counts only when the name is empty, where "COM3" gives the test-call scene and "" the
// alert.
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
    const Cena c = cenaPronto("1.3.0", k.bina, k.porta);
    EXPECT_EQ(c.tipo, k.tipo) << k.bina << k.porta;
    EXPECT_EQ(c.etapa, k.etapa);
    EXPECT_EQ(icones(c), k.icones);
    EXPECT_EQ(c.titulo, k.titulo);
    ASSERT_EQ(c.botoes.size(), 1u);
    EXPECT_EQ(c.botoes[0].id, "ok");
    EXPECT_EQ(c.etapas, kEtapasPadrao);
    // Naming the system adds its line first and changes nothing else of the variant.
    const Cena nomeada = cenaPronto("1.3.0", k.bina, k.porta, "loja.exemplo.com");
    // The loop below reads nomeada.itens[i + 1], so a wrong size has to stop the test here.
    ASSERT_EQ(nomeada.itens.size(), c.itens.size() + 1) << k.bina << k.porta;
    EXPECT_EQ(nomeada.itens[0].icone, "check");
    EXPECT_EQ(nomeada.itens[0].texto, "Avisando o sistema loja.exemplo.com");
    // The added line sits at index 0, so plain item i is named item i + 1: the three items of the
    // COM3 variant are compared with items 1 to 3.
    for (size_t i = 0; i < c.itens.size(); ++i)
      EXPECT_EQ(nomeada.itens[i + 1].texto, c.itens[i].texto);
    EXPECT_EQ(nomeada.titulo, c.titulo);
    EXPECT_EQ(nomeada.texto, c.texto);
  }
  EXPECT_EQ(cenaPronto("1", "Toptron", "").itens[0].texto, "Bina encontrada: Toptron.");
  EXPECT_EQ(
      cenaPronto("1", "", "COM7").texto,
      "O endereço está salvo e eu já estou escutando a porta COM7, a mais provável de ser a bina.");
  // Any device name brings the footer, even one that is no known model; with neither name nor port
  // it stays empty.
  EXPECT_EQ(cenaPronto("1", "x", "").rodape, "Só envia o número de quem liga");
  EXPECT_EQ(cenaPronto("1", "", "").rodape, "");
}

// The final flag picks the icon of the first line, "aviso" or "telefone", while the state text is
// shown as given. An empty last call adds no line, hence three items against four.
TEST(CenaSobre, ItensConformeLigacaoEBina) {
  const Cena sem = cenaSobre("1.3.0", "loja.exemplo.com", "Procurando a bina", "", false);
  EXPECT_EQ(icones(sem), (std::vector<std::string>{"aviso", "check", "mao"}));
  EXPECT_EQ(sem.itens[0].texto, "Procurando a bina");
  EXPECT_EQ(sem.itens[1].texto, "Avisa o sistema loja.exemplo.com");
  const Cena com =
      cenaSobre("1.3.0", "loja.exemplo.com", "Bina ligada", "(51) 3333-4444 às 10:02", true);
  EXPECT_EQ(icones(com), (std::vector<std::string>{"telefone", "check", "check", "mao"}));
  EXPECT_EQ(com.itens[2].texto, "Última ligação: (51) 3333-4444 às 10:02");
  EXPECT_EQ(com.etapa, 0);
  ASSERT_EQ(com.botoes.size(), 2u);
  EXPECT_EQ(com.botoes[1].id, "trocar");
}

TEST(CenaAjuda, EtapasPropriasSemBotaoDeAjuda) {
  const Cena c = cenaAjuda("1.3.0");
  EXPECT_EQ(c.tipo, TipoInfo);
  // The step number goes past the three labels, so it cannot serve as an index into etapas.
  EXPECT_EQ(c.etapa, 5);
  EXPECT_EQ(c.etapas, (std::vector<std::string>{"Telefone toca", "A bina lê", "Aparece na tela"}));
  EXPECT_FALSE(c.ajuda);
  EXPECT_EQ(icones(c), (std::vector<std::string>{"telefone", "check", "mao", "aviso"}));
  ASSERT_EQ(c.botoes.size(), 2u);
  EXPECT_EQ(c.botoes[1].id, "site");
}

// Only an empty title falls back to the product name; a given one is kept.
TEST(CenaInfo, TituloPadrao) {
  EXPECT_EQ(cenaInfo("", "m", "1").titulo, "Tocaviso");
  const Cena c = cenaInfo("Aviso", "Mensagem", "1.3.0");
  EXPECT_EQ(c.titulo, "Aviso");
  EXPECT_EQ(c.texto, "Mensagem");
  EXPECT_TRUE(c.ajuda);
  ASSERT_EQ(c.botoes.size(), 1u);
  EXPECT_EQ(c.botoes[0].rotulo, "OK");
}

TEST(CenaCores, PorTipo) {
  // Sets nothing but tipo on a default scene, so the colours compared below can depend on the type
  // alone.
  auto cor = [](Tipo t) {
    Cena c;
    c.tipo = t;
    return c.cores();
  };
  const auto [tSucesso, aSucesso] = cor(TipoSucesso);
  EXPECT_EQ(tSucesso, (visual::Cor{0x17, 0x3A, 0x2A, 255}));
  EXPECT_EQ(aSucesso, (visual::Cor{0x5E, 0xDB, 0x8E, 255}));
  const auto [tAlerta, aAlerta] = cor(TipoAlerta);
  EXPECT_EQ(tAlerta, (visual::Cor{0x3D, 0x2F, 0x14, 255}));
  EXPECT_EQ(aAlerta, (visual::Cor{0xFB, 0xBF, 0x5A, 255}));
  // All these values share one default pair. The cast lets through a negative number too, which
  // must reach the same fallback instead of being used as an index.
  for (int t : {0, 3, 4, 5, 9, -1}) {
    const auto [tinta, acento] = cor(static_cast<Tipo>(t));
    EXPECT_EQ(tinta, (visual::Cor{0x2A, 0x17, 0x45, 255})) << t;
    EXPECT_EQ(acento, (visual::Cor{0x00, 0xCC, 0xE8, 255})) << t;
  }
}

}  // namespace
}  // namespace tocaviso::cenas
