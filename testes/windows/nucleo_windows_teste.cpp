// What only Windows can show of the core: UTF-16 paths with accents, the install copy and the log
// rotation against files that other handles hold open, and the crash report of a process that
// really crashes.
#include <gtest/gtest.h>

#include "apoio_windows.hpp"
#include "config.hpp"
#include "inicio/inicio.hpp"
#include "queda.hpp"
#include "recursos.hpp"
#include "registro.hpp"

namespace tocaviso {
namespace {

// With LOCALAPPDATA pointing into an accented folder, the paths, the saved file and its reading
// back all have to cross between the program's UTF-8 strings and UTF-16. The accented URL puts the
// same demand on the file's contents, and comparing the whole Config catches a loss in either
// direction.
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
  // The root keeps its backslash: a bare "C:" would mean the current directory of that drive, not
  // its root.
  EXPECT_EQ(sistema::Pasta("C:\\tocaviso.exe"), "C:\\");
}

TEST(RecursosWindows, FontesELogoEmbutidos) {
  // The explicit length matters: the literal starts with a NUL, so without it the view would be
  // empty and could not match four bytes.
  EXPECT_EQ(DadosRecurso(Recurso::FonteMedia).substr(0, 4), std::string_view("\0\1\0\0", 4));
  EXPECT_EQ(DadosRecurso(Recurso::FonteNegrito).substr(0, 4), std::string_view("\0\1\0\0", 4));
  EXPECT_EQ(DadosRecurso(Recurso::Logo).substr(1, 3), "PNG");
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
    // Only success is checked here; instalado() spells the path out itself, so the tests compare
    // against a value that does not come from the code under test.
    ASSERT_TRUE(CaminhoInstalado().ok());
    teste::gravar(instalado(), "programa velho");
  }
};

// Windows refuses to overwrite or delete the file of a running program but lets it be renamed. The
// copy can therefore succeed only by moving the running one aside to ".old", over a leftover from
// an earlier exchange.
TEST_F(InstalacaoWindows, InstaladoRodandoVaiParaOOld) {
  std::string filho = sistema::Juntar(pastaExe(), "queda_filho.exe");
  // The fixture's text file cannot be started, so a real executable takes its place first.
  ASSERT_TRUE(CopyFileW(Largo(filho).c_str(), Largo(instalado()).c_str(), FALSE));
  teste::gravar(instalado() + ".old", "de uma troca anterior");
  Handle rodando = teste::iniciarProcesso(instalado(), L"dormir");
  ASSERT_TRUE(rodando);
  Sleep(300);  // let the loader map the file
  auto [caminho, erro] = InstalarCopia(origem());
  // The child ends before any assertion can leave the test, and the wait is needed because
  // termination is asynchronous: its file stays in use until the process is gone.
  TerminateProcess(rodando.get(), 0);
  WaitForSingleObject(rodando.get(), 5000);
  ASSERT_FALSE(erro.has_value()) << erro->Mensagem();
  EXPECT_EQ(caminho, instalado());
  EXPECT_EQ(teste::ler(instalado()), "programa novo");
  // The child's size tells the moved program from the short text that was in ".old" before.
  EXPECT_EQ(teste::tamanho(instalado() + ".old"), teste::tamanho(filho));
  EXPECT_FALSE(sistema::Existe(instalado() + ".novo"));
}

// A handle that shares only reading blocks both writing and renaming. The failure must come back
// with the source path beside the error, leave no ".novo" behind and keep the old program intact.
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

class RotacaoWindows : public ::testing::Test {
 protected:
  teste::PastaAcentuada pasta;
  std::string log() const { return pasta.em("tocaviso.log"); }
};

// The size is checked against what is already in the file, so the first write may pass the limit
// by one byte and stay; the next one moves those limit + 1 bytes to ".old" and starts a new log.
TEST_F(RotacaoWindows, LeitorComPartilhaNaoImpedeAGiro) {
  saida s(log());
  s.Write(std::string(saida::limiteRotacao + 1, 'a'));
  Handle leitor =
      teste::abrirComPartilha(log(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(leitor);
  s.Write("b\n");
  EXPECT_EQ(teste::ler(log()), "b\n");
  EXPECT_EQ(teste::tamanho(log() + ".old"), saida::limiteRotacao + 1);
}

TEST_F(RotacaoWindows, LogPresoPorOutroProgramaSegueCrescendoEGiraDepois) {
  saida s(log());
  s.Write(std::string(saida::limiteRotacao + 1, 'a'));
  {
    // Another program holds the log without delete sharing: the rename fails, lines keep coming.
    Handle preso = teste::abrirComPartilha(log(), FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(preso);
    s.Write("b\n");
    s.Write("c\n");
    // The limit + 1 bytes already there plus two lines of two bytes each: limit + 5.
    EXPECT_EQ(teste::tamanho(log()), saida::limiteRotacao + 5);
    EXPECT_FALSE(sistema::Existe(log() + ".old"));
  }
  // The handle closed with the block above, so this write can rename at last.
  s.Write("d\n");
  EXPECT_EQ(teste::ler(log()), "d\n");
  EXPECT_EQ(teste::tamanho(log() + ".old"), saida::limiteRotacao + 5);
}

// Runs the crashing child and returns what it left in its crash file.
std::string quedaDoFilho(const teste::PastaAcentuada& pasta, const wchar_t* modo, DWORD& codigo) {
  std::string exe = sistema::Juntar(pastaExe(), "queda_filho.exe");
  std::string arquivo = pasta.em("queda.log");
  // The path is quoted so that a space in it would not split the argument.
  Handle processo = teste::iniciarProcesso(exe, std::wstring(modo) + L" \"" + Largo(arquivo) + L"\"");
  // This text matches none of the searches, so the callers fail and print it.
  if (!processo) return "<não iniciou>";
  WaitForSingleObject(processo.get(), 30000);
  GetExitCodeProcess(processo.get(), &codigo);
  return teste::ler(arquivo);
}

TEST(QuedaWindows, AcessoInvalidoNumaThreadDeixaCodigoModuloEPilha) {
  teste::PastaAcentuada pasta;
  DWORD codigo = 0;
  std::string r = quedaDoFilho(pasta, L"acesso", codigo);
  EXPECT_NE(codigo, 0u);
  EXPECT_NE(r.find("exceção 0xC0000005"), std::string::npos) << r;
  EXPECT_NE(r.find("queda_filho.exe+0x"), std::string::npos) << r;
  EXPECT_NE(r.find("pilha:\n  "), std::string::npos) << r;
  EXPECT_NE(r.find("acesso inválido (escrita) ao endereço 0x0"), std::string::npos) << r;
}

TEST(QuedaWindows, ExcecaoCxxNaoTratadaDeixaOTextoEAPilha) {
  teste::PastaAcentuada pasta;
  DWORD codigo = 0;
  std::string r = quedaDoFilho(pasta, L"cxx", codigo);
  EXPECT_NE(codigo, 0u);
  EXPECT_NE(r.find("exceção C++ não tratada"), std::string::npos) << r;
  EXPECT_NE(r.find("configuração corrompida"), std::string::npos) << r;
  EXPECT_NE(r.find("pilha:\n  "), std::string::npos) << r;
}

TEST(QuedaWindows, ProximaExecucaoRelataAQueda) {
  teste::PastaAcentuada pasta;
  DWORD codigo = 0;
  (void)quedaDoFilho(pasta, L"acesso", codigo);
  // Preparing the crash file hands back what the previous run left there and empties it, so one
  // crash is not reported again at the following start.
  std::string relatorio = prepararQuedaEm(pasta.em("queda.log"), nullptr);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(relatorio.rfind("às ", 0), 0u);
  EXPECT_NE(relatorio.find(":\nexceção 0xC0000005"), std::string::npos) << relatorio;
  EXPECT_EQ(teste::tamanho(pasta.em("queda.log")), 0);
}

}  // namespace
}  // namespace tocaviso
