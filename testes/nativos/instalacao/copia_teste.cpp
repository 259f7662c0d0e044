#include <gtest/gtest.h>

#include "apoio/apoio.hpp"
#include "instalacao/copia.hpp"
#include "sistema/pastas.hpp"

namespace tocaviso {
namespace {

class Instalacao : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  teste::VariavelTemporaria local{"LOCALAPPDATA", pasta.caminho()};
  std::string instalado() const { return pasta.caminho() + "/Programs/Tocaviso/tocaviso.exe"; }
  std::string origem() const { return pasta.em("Downloads/tocaviso.exe"); }
  void SetUp() override {
    std::filesystem::create_directories(pasta.em("Downloads"));
    teste::gravar(origem(), "programa novo");
  }
};

TEST_F(Instalacao, CaminhosSobLocalAppData) {
  auto c = caminhoInstalado();
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c.valor(), instalado());
  EXPECT_TRUE(std::filesystem::is_directory(pasta.caminho() + "/Programs/Tocaviso"));
  EXPECT_EQ(pastaDadosPerfil(), pasta.caminho() + "/Tocaviso");
  EXPECT_TRUE(std::filesystem::is_directory(pastaDadosPerfil()));
}

TEST(InstalacaoSemVariavel, FalhaSemEfeitos) {
  for (std::optional<std::string> valor :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    teste::VariavelTemporaria local{"LOCALAPPDATA", valor};
    auto c = caminhoInstalado();
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.erro().mensagem(), "sem LOCALAPPDATA");
    EXPECT_EQ(pastaDadosPerfil(), "");
    auto [caminho, erro] = instalarCopia("/tmp/x.exe");
    EXPECT_EQ(caminho, "/tmp/x.exe");
    ASSERT_TRUE(erro.has_value());
  }
}

TEST_F(Instalacao, CopiaPoeDeLadoOAntigoEApagaOOldVelho) {
  ASSERT_TRUE(caminhoInstalado().ok());
  teste::gravar(instalado(), "programa velho");
  teste::gravar(instalado() + ".old", "de uma troca anterior");
  auto [caminho, erro] = instalarCopia(origem());
  ASSERT_FALSE(erro.has_value()) << erro->mensagem();
  EXPECT_EQ(caminho, instalado());
  EXPECT_EQ(teste::ler(instalado()), "programa novo");
  EXPECT_FALSE(std::filesystem::exists(instalado() + ".novo"));
}

TEST_F(Instalacao, OProprioInstaladoNaoTocaEmNada) {
  ASSERT_TRUE(caminhoInstalado().ok());
  teste::gravar(instalado(), "eu mesmo");
  auto antes = std::filesystem::last_write_time(instalado());
  auto [caminho, erro] = instalarCopia(instalado());
  EXPECT_FALSE(erro.has_value());
  EXPECT_EQ(caminho, instalado());
  EXPECT_EQ(std::filesystem::last_write_time(instalado()), antes);
  EXPECT_FALSE(std::filesystem::exists(instalado() + ".novo"));
}

TEST_F(Instalacao, FalhaNoMeioVoltaComAOrigemSemNovoEComOInstaladoIntacto) {
  ASSERT_TRUE(caminhoInstalado().ok());
  teste::gravar(instalado(), "programa velho");
  // A folder opens for reading but fails at the first read: the copy breaks half way.
  std::string quebrado = pasta.em("Downloads/quebrado.exe");
  std::filesystem::create_directories(quebrado);
  auto [caminho, erro] = instalarCopia(quebrado);
  EXPECT_EQ(caminho, quebrado);
  ASSERT_TRUE(erro.has_value());
  EXPECT_FALSE(std::filesystem::exists(instalado() + ".novo"));
  EXPECT_EQ(teste::ler(instalado()), "programa velho");

  auto [c2, e2] = instalarCopia(pasta.em("nao-existe.exe"));
  EXPECT_EQ(c2, pasta.em("nao-existe.exe"));
  EXPECT_TRUE(e2.has_value());
}

}  // namespace
}  // namespace tocaviso
