// The data paths and the install copy with UTF-16 paths with accents, against files that other
// handles hold open.
#include <gtest/gtest.h>

#include "apoio/apoio_windows.hpp"
#include "configuracao/config.hpp"
#include "instalacao/copia.hpp"
#include "instalacao/pastas.hpp"

namespace tocaviso {
namespace {

TEST(CaminhosWindows, PerfilComAcentosGuardaEleConfiguracao) {
  teste::PastaAcentuada pasta;
  teste::VariavelTemporaria local(L"LOCALAPPDATA", pasta.caminho());
  EXPECT_EQ(pastaDados(), pasta.em("Tocaviso"));
  EXPECT_EQ(caminhoConfig(), pasta.em("Tocaviso\\tocaviso.json"));
  Config c;
  c.Tenant = "loja";
  c.URL = "http://127.0.0.1/ação/{numero}";
  ASSERT_TRUE(salvarConfig(c).ok());
  auto [lido, erro] = carregarConfig();
  EXPECT_FALSE(erro.has_value());
  EXPECT_EQ(lido, c);
  // The file is really where the UTF-16 path says, not under a mangled ANSI name.
  EXPECT_NE(GetFileAttributesW((Largo(pasta.caminho()) + L"\\Tocaviso\\tocaviso.json").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

TEST(CaminhosWindows, ExecutavelEPastaDoExecutavel) {
  auto exe = sistema::CaminhoExecutavel();
  ASSERT_TRUE(exe.has_value());
  EXPECT_EQ(sistema::NomeBase(*exe), "testes_windows.exe");
  EXPECT_EQ(pastaExe(), sistema::Pasta(*exe));
  EXPECT_EQ(sistema::Pasta("C:\\tocaviso.exe"), "C:\\");
}

class InstalacaoWindows : public ::testing::Test {
 protected:
  teste::PastaAcentuada pasta;
  teste::VariavelTemporaria local{L"LOCALAPPDATA", pasta.caminho()};
  std::string instalado() const { return pasta.em("Programs\\Tocaviso\\tocaviso.exe"); }
  std::string origem() const { return pasta.em("Downloads\\Tocaviso-Loja.exe"); }
  void SetUp() override {
    ASSERT_TRUE(sistema::CriarPastas(pasta.em("Downloads")).ok());
    teste::gravar(origem(), "programa novo");
    ASSERT_TRUE(CaminhoInstalado().ok());
    teste::gravar(instalado(), "programa velho");
  }
};

TEST_F(InstalacaoWindows, InstaladoRodandoVaiParaOOld) {
  std::string filho = sistema::Juntar(pastaExe(), "queda_filho.exe");
  ASSERT_TRUE(CopyFileW(Largo(filho).c_str(), Largo(instalado()).c_str(), FALSE));
  teste::gravar(instalado() + ".old", "de uma troca anterior");
  Handle rodando = teste::iniciarProcesso(instalado(), L"dormir");
  ASSERT_TRUE(rodando);
  Sleep(300);  // let the loader map the file
  auto [caminho, erro] = InstalarCopia(origem());
  TerminateProcess(rodando.get(), 0);
  WaitForSingleObject(rodando.get(), 5000);
  ASSERT_FALSE(erro.has_value()) << erro->Mensagem();
  EXPECT_EQ(caminho, instalado());
  EXPECT_EQ(teste::ler(instalado()), "programa novo");
  EXPECT_EQ(teste::tamanho(instalado() + ".old"), teste::tamanho(filho));
  EXPECT_FALSE(sistema::Existe(instalado() + ".novo"));
}

TEST_F(InstalacaoWindows, InstaladoAbertoSemPartilhaDeApagarFalhaSemEstragos) {
  Handle travado = teste::abrirComPartilha(instalado(), FILE_SHARE_READ);
  ASSERT_TRUE(travado);
  auto [caminho, erro] = InstalarCopia(origem());
  EXPECT_EQ(caminho, origem());
  ASSERT_TRUE(erro.has_value());
  EXPECT_FALSE(sistema::Existe(instalado() + ".novo"));
  travado.fechar();
  EXPECT_EQ(teste::ler(instalado()), "programa velho");
}

}  // namespace
}  // namespace tocaviso
