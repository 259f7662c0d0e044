/*
 * Checks how text left by a crash becomes a dated report, and how the crash file is read, emptied
 * and armed again, with lambdas in place of the real arming.
 */
#include <gtest/gtest.h>

#include "apoio/apoio.hpp"
#include "diagnostico/queda.hpp"

namespace tocaviso {
namespace {

TEST(Queda, RelatorioComHoraEPrimeiros4000Bytes) {
  std::tm m{};
  m.tm_mday = 9;
  // Months count from 0, so 11 prints as 12.
  m.tm_mon = 11;
  m.tm_hour = 8;
  m.tm_min = 7;
  m.tm_sec = 6;
  // The three leading blanks must go before the cut: cutting first would leave 3997 z's, not 4000.
  std::string texto = "\n  " + std::string(10000, 'z') + "\n\n";
  EXPECT_EQ(relatorioDeQueda(texto, m), "às 09/12 08:07:06:\n" + std::string(4000, 'z'));
  EXPECT_EQ(relatorioDeQueda(" \n\t\r\n ", m), "");
  EXPECT_EQ(relatorioDeQueda("  exceção 0xC0000005\n", m),
            "às 09/12 08:07:06:\nexceção 0xC0000005");
}

TEST(Queda, PrepararLeOAnteriorEsvaziaEArma) {
  teste::PastaTemporaria pasta;
  std::string caminho = pasta.em("queda.log");
  std::vector<std::string> armados;
  auto armar = [&](const std::string& c) { armados.push_back(c); };

  EXPECT_EQ(prepararQuedaEm(caminho, armar), "");  // no file yet
  ASSERT_EQ(armados.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(caminho));

  teste::gravar(caminho, "exceção 0xC0000005 em tocaviso.exe+0x1234\n");
  std::string r = prepararQuedaEm(caminho, armar);
  // No clock is passed in, so only the text around the time is compared.
  EXPECT_EQ(r.rfind("às ", 0), 0u);
  EXPECT_NE(r.find(":\nexceção 0xC0000005 em tocaviso.exe+0x1234"), std::string::npos);
  EXPECT_EQ(std::filesystem::file_size(caminho), 0u);
  EXPECT_EQ(prepararQuedaEm(caminho, armar), "");  // emptied for this run
}

TEST(Queda, ArquivoQueNaoAbreNaoArma) {
  teste::PastaTemporaria pasta;
  int armados = 0;
  EXPECT_EQ(
      prepararQuedaEm(pasta.em("sem-pasta/queda.log"), [&](const std::string&) { ++armados; }), "");
  // The empty result also means "no earlier crash"; only this counter tells them apart.
  EXPECT_EQ(armados, 0);
}

}  // namespace
}  // namespace tocaviso
