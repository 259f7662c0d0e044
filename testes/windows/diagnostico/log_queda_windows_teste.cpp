// The log rotation against files other programs hold open, and the crash report of a process that
// really crashes.
#include <gtest/gtest.h>

#include "apoio/apoio_windows.hpp"
#include "diagnostico/log.hpp"
#include "diagnostico/queda.hpp"
#include "sistema/pastas.hpp"

namespace tocaviso {
namespace {

// GoogleTest builds a new fixture for each test, so each has its own pasta object, and log() and
// its ".old" neighbour are paths inside it.
class RotacaoWindows : public ::testing::Test {
 protected:
  teste::PastaAcentuada pasta;
  std::string log() const { return pasta.em("tocaviso.log"); }
};

TEST_F(RotacaoWindows, LeitorComPartilhaNaoImpedeAGiro) {
  Saida s(log());
  // One byte over the limit, yet this write stays in the log: the size is acted on at the next
  // write, which moves the old content to ".old" before adding its own line.
  s.escrever(std::string(Saida::kLimiteRotacao + 1, 'a'));
  // Windows lets an open file be renamed only if its holders share delete access; this handle does
  // and stays open through the rotation.
  Handle leitor =
      teste::abrirComPartilha(log(), FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(leitor);
  s.escrever("b\n");
  EXPECT_EQ(teste::ler(log()), "b\n");
  EXPECT_EQ(teste::tamanho(log() + ".old"), Saida::kLimiteRotacao + 1);
}

TEST_F(RotacaoWindows, LogPresoPorOutroProgramaSegueCrescendoEGiraDepois) {
  Saida s(log());
  s.escrever(std::string(Saida::kLimiteRotacao + 1, 'a'));
  {
    // Another program holds the log without delete sharing: the rename fails, lines keep coming.
    Handle preso = teste::abrirComPartilha(log(), FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(preso);
    s.escrever("b\n");
    s.escrever("c\n");
    // The limit plus 1 byte from the first write, then 2 each for "b\n" and "c\n": 1 + 2 + 2 = 5.
    EXPECT_EQ(teste::tamanho(log()), Saida::kLimiteRotacao + 5);
    EXPECT_FALSE(sistema::existe(log() + ".old"));
  }
  // The block's end closed the other handle, so this write can rename the log, with the lines
  // added meanwhile.
  s.escrever("d\n");
  EXPECT_EQ(teste::ler(log()), "d\n");
  EXPECT_EQ(teste::tamanho(log() + ".old"), Saida::kLimiteRotacao + 5);
}

// Runs the crashing child and returns what it left in its crash file.
std::string quedaDoFilho(const teste::PastaAcentuada& pasta, const wchar_t* modo, DWORD& codigo) {
  std::string exe = sistema::juntar(pastaExe(), "queda_filho.exe");
  std::string arquivo = pasta.em("queda.log");
  // The path is quoted so that a space in it can't split the child's second argument.
  Handle processo =
      teste::iniciarProcesso(exe, std::wstring(modo) + L" \"" + largo(arquivo) + L"\"");
  if (!processo) return "<não iniciou>";
  // A child still running after 30 s yields STILL_ACTIVE (259), also non-zero, so the checks on
  // the text are what prove a crash.
  WaitForSingleObject(processo.valor(), 30000);
  GetExitCodeProcess(processo.valor(), &codigo);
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
  // The child writes 42 through a null pointer, hence a write at address 0x0.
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
  std::string relatorio = prepararQuedaEm(pasta.em("queda.log"), nullptr);
  // rfind from position 0 matches only at the start of the report.
  EXPECT_EQ(relatorio.rfind("às ", 0), 0u);
  EXPECT_NE(relatorio.find(":\nexceção 0xC0000005"), std::string::npos) << relatorio;
  // Taking the report empties the file, so the same crash isn't there to be told again.
  EXPECT_EQ(teste::tamanho(pasta.em("queda.log")), 0);
}

}  // namespace
}  // namespace tocaviso
