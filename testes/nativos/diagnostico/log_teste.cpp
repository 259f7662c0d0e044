#include <gtest/gtest.h>

#include <thread>

#include "apoio/apoio.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {
namespace {

TEST(RegistroLinha, PrefixoSoNaPrimeiraLinhaENovaLinhaNoFim) {
  std::tm q{};
  q.tm_year = 126;
  q.tm_mon = 0;
  q.tm_mday = 2;
  q.tm_hour = 3;
  q.tm_min = 4;
  q.tm_sec = 5;
  EXPECT_EQ(linhaDeLog(q, "oi"), "2026/01/02 03:04:05 oi\n");
  EXPECT_EQ(linhaDeLog(q, "já tem\n"), "2026/01/02 03:04:05 já tem\n");
  EXPECT_EQ(linhaDeLog(q, "a\nb\nc"), "2026/01/02 03:04:05 a\nb\nc\n");
  EXPECT_EQ(linhaDeLog(q, ""), "2026/01/02 03:04:05 \n");
}

TEST(RegistroLinha, LinhasDeVariasThreadsNaoSeMisturam) {
  std::string tudo;
  definirDestinoLog([&](std::string_view l) { tudo += l; });
  std::vector<std::thread> ts;
  for (int i = 0; i < 4; ++i)
    ts.emplace_back([i] {
      for (int k = 0; k < 200; ++k)
        logf("thread %d linha %d com um texto comprido o bastante", i, k);
    });
  for (auto& t : ts) t.join();
  definirDestinoLog(nullptr);
  size_t linhas = 0;
  for (size_t i = 0, j; (j = tudo.find('\n', i)) != std::string::npos; i = j + 1, ++linhas)
    EXPECT_NE(tudo.substr(i, j - i).find("com um texto comprido o bastante"), std::string::npos);
  EXPECT_EQ(linhas, 800u);
}

class RegistroArquivo : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::string log() const { return pasta.em("tocaviso.log"); }
};

TEST_F(RegistroArquivo, GiraNaLinhaSeguinteAQuePassaDoLimite) {
  Saida s(log());
  std::string grande(Saida::kLimiteRotacao - 10, 'x');
  grande += '\n';
  EXPECT_EQ(s.escrever(grande), grande.size());
  EXPECT_EQ(s.escrever("passa do limite\n"), 16u);  // still written to the current file
  EXPECT_FALSE(std::filesystem::exists(log() + ".old"));
  s.escrever("primeira do novo\n");
  EXPECT_EQ(teste::ler(log()), "primeira do novo\n");
  EXPECT_EQ(std::filesystem::file_size(log() + ".old"), grande.size() + 16);
}

TEST_F(RegistroArquivo, ArquivoGrandeNoInicioGiraNaSegundaLinha) {
  teste::gravar(log(), std::string(3 * 1024 * 1024, 'y'));
  Saida s(log());
  s.escrever("um\n");
  EXPECT_FALSE(std::filesystem::exists(log() + ".old"));
  s.escrever("dois\n");
  EXPECT_EQ(teste::ler(log()), "dois\n");
  EXPECT_EQ(std::filesystem::file_size(log() + ".old"), 3u * 1024 * 1024 + 3);
}

TEST_F(RegistroArquivo, DuasRotacoesDeixamSoOOldMaisNovo) {
  Saida s(log());
  std::string grande(Saida::kLimiteRotacao + 1, 'a');
  s.escrever(grande);
  s.escrever("b\n");  // rotates: .old holds the a's
  s.escrever(std::string(Saida::kLimiteRotacao + 1, 'c'));
  s.escrever("d\n");  // rotates again
  std::string old = teste::ler(log() + ".old");
  EXPECT_EQ(old.substr(0, 2), "b\n");
  EXPECT_EQ(old.find('a'), std::string::npos);
  EXPECT_EQ(teste::ler(log()), "d\n");
}

TEST_F(RegistroArquivo, OldTravadoSegueNoMesmoArquivoETentaDeNovo) {
  std::filesystem::create_directories(log() +
                                      ".old/ocupado");  // rename over a non-empty folder fails
  Saida s(log());
  s.escrever(std::string(Saida::kLimiteRotacao + 1, 'a'));
  s.escrever("b\n");
  s.escrever("c\n");
  EXPECT_EQ(std::filesystem::file_size(log()), Saida::kLimiteRotacao + 5);
  std::filesystem::remove_all(log() + ".old");
  s.escrever("d\n");
  EXPECT_EQ(teste::ler(log()), "d\n");
}

TEST_F(RegistroArquivo, LogQueNaoAbreNuncaFalhaParaQuemChama) {
  Saida s(pasta.em("nao-existe/tocaviso.log"));
  EXPECT_EQ(s.escrever("perdida\n"), 8u);
  std::filesystem::create_directories(pasta.em("nao-existe"));
  s.escrever("achada\n");  // the next line tries again
  EXPECT_EQ(teste::ler(pasta.em("nao-existe/tocaviso.log")), "achada\n");
}

}  // namespace
}  // namespace tocaviso
