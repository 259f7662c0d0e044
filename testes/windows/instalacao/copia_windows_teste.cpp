// The data paths and the install copy with UTF-16 paths with accents, against files that other
// handles hold open.
#include <gtest/gtest.h>

#include "apoio/apoio_windows.hpp"
#include "configuracao/config.hpp"
#include "instalacao/copia.hpp"
#include "sistema/pastas.hpp"

namespace tocaviso {
namespace {

// LOCALAPPDATA points at the accented folder for the whole test, so the data paths and the saved
// configuration are expected below it.
TEST(CaminhosWindows, PerfilComAcentosGuardaEleConfiguracao) {
  teste::PastaAcentuada pasta;
  teste::VariavelTemporaria local(L"LOCALAPPDATA", pasta.caminho());
  EXPECT_EQ(pastaDados(), pasta.em("Tocaviso"));
  EXPECT_EQ(caminhoConfig(), pasta.em("Tocaviso\\tocaviso.json"));
  Config c;
  c.tenant = "loja";
  c.url = "http://127.0.0.1/ação/{numero}";
  ASSERT_TRUE(salvarConfig(c).ok());
  auto [lido, erro] = carregarConfig();
  EXPECT_FALSE(erro.has_value());
  EXPECT_EQ(lido, c);
  // The file is really where the UTF-16 path says, not under a mangled ANSI name.
  EXPECT_NE(GetFileAttributesW((largo(pasta.caminho()) + L"\\Tocaviso\\tocaviso.json").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

TEST(CaminhosWindows, ExecutavelEPastaDoExecutavel) {
  auto exe = sistema::caminhoExecutavel();
  ASSERT_TRUE(exe.has_value());
  EXPECT_EQ(sistema::nomeBase(*exe), "testes_windows.exe");
  EXPECT_EQ(pastaExe(), sistema::pasta(*exe));
  // At a drive root the backslash has to stay, since "C:" alone means the current directory of
  // that drive.
  EXPECT_EQ(sistema::pasta("C:\\tocaviso.exe"), "C:\\");
}

class InstalacaoWindows : public ::testing::Test {
 protected:
  teste::PastaAcentuada pasta;
  // Built from pasta, so it has to stay declared after it: members are initialized in declaration
  // order.
  teste::VariavelTemporaria local{L"LOCALAPPDATA", pasta.caminho()};
  std::string instalado() const { return pasta.em("Programs\\Tocaviso\\tocaviso.exe"); }
  std::string origem() const { return pasta.em("Downloads\\Tocaviso-Loja.exe"); }
  void SetUp() override {
    ASSERT_TRUE(sistema::criarPastas(pasta.em("Downloads")).ok());
    teste::gravar(origem(), "programa novo");
    ASSERT_TRUE(caminhoInstalado().ok());
    teste::gravar(instalado(), "programa velho");
  }
};

TEST_F(InstalacaoWindows, InstaladoRodandoVaiParaOOld) {
  std::string filho = sistema::juntar(pastaExe(), "queda_filho.exe");
  // FALSE lets the copy replace the "programa velho" that SetUp wrote, so the installed file is
  // now a program that can run.
  ASSERT_TRUE(CopyFileW(largo(filho).c_str(), largo(instalado()).c_str(), FALSE));
  // An older .old is already in place, so the swap also has to get past a taken name.
  teste::gravar(instalado() + ".old", "de uma troca anterior");
  Handle rodando = teste::iniciarProcesso(instalado(), L"dormir");
  ASSERT_TRUE(rodando);
  Sleep(300);  // let the loader map the file
  auto [caminho, erro] = instalarCopia(origem());
  // Ended before the first assertion, so a failing check leaves no child running. TerminateProcess
  // only starts the ending; the wait sees it through.
  TerminateProcess(rodando.valor(), 0);
  WaitForSingleObject(rodando.valor(), 5000);
  ASSERT_FALSE(erro.has_value()) << erro->mensagem();
  EXPECT_EQ(caminho, instalado());
  EXPECT_EQ(teste::ler(instalado()), "programa novo");
  // The size tells the two candidates apart: .old must now be the program that was running, not
  // the short text written above.
  EXPECT_EQ(teste::tamanho(instalado() + ".old"), teste::tamanho(filho));
  EXPECT_FALSE(sistema::existe(instalado() + ".novo"));
}

TEST_F(InstalacaoWindows, InstaladoAbertoSemPartilhaDeApagarFalhaSemEstragos) {
  // Sharing only reads makes Windows refuse others both writing to the file and renaming or
  // deleting it while this handle is open.
  Handle travado = teste::abrirComPartilha(instalado(), FILE_SHARE_READ);
  ASSERT_TRUE(travado);
  auto [caminho, erro] = instalarCopia(origem());
  // On failure the path handed back is the source, next to the error.
  EXPECT_EQ(caminho, origem());
  ASSERT_TRUE(erro.has_value());
  EXPECT_FALSE(sistema::existe(instalado() + ".novo"));
  travado.fechar();
  EXPECT_EQ(teste::ler(instalado()), "programa velho");
}

}  // namespace
}  // namespace tocaviso
