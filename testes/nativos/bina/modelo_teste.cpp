#include <gtest/gtest.h>

#include "bina/modelo.hpp"

namespace tocaviso {
namespace {

TEST(Modelo, CadaNomeVoltaAoSeuModelo) {
  for (Modelo m : {Modelo::Auto, Modelo::Toptron, Modelo::IcBox, Modelo::Modem, Modelo::Generico})
    EXPECT_EQ(modeloDoNome(nomeDoModelo(m)), m) << nomeDoModelo(m);
}

TEST(Modelo, NomeSemCaixaNemEspacosVazioEhAutoDesconhecidoNao) {
  EXPECT_EQ(modeloDoNome(" TopTron\t"), Modelo::Toptron);
  EXPECT_EQ(modeloDoNome("ICBOX"), Modelo::IcBox);
  EXPECT_EQ(modeloDoNome(""), Modelo::Auto);
  EXPECT_EQ(modeloDoNome("   "), Modelo::Auto);
  EXPECT_EQ(modeloDoNome("bina"), std::nullopt);
  EXPECT_EQ(modeloDoNome("genérico"), std::nullopt);
}

TEST(Modelo, RotuloParaQuemLe) {
  EXPECT_EQ(rotuloDoModelo(Modelo::Toptron), "Toptron");
  EXPECT_EQ(rotuloDoModelo(Modelo::IcBox), "IcBox");
  EXPECT_EQ(rotuloDoModelo(Modelo::Modem), "modem");
  EXPECT_EQ(rotuloDoModelo(Modelo::Generico), "genérica");
  EXPECT_EQ(rotuloDoModelo(Modelo::Auto), "genérica");
}

}  // namespace
}  // namespace tocaviso
