// The command line as the program reads it, and the usage it prints.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programa/opcoes.hpp"

namespace tocaviso {
namespace {

// Values are read back field by field because a wrongly split line can still parse as Ok with a
// value in the wrong option.
TEST(Opcoes, FormasAceitas) {
  // One dash or two, and a value after "=" or in the next argument, are interchangeable here. A
  // bare boolean must not consume what follows: -segundo-plano is followed by --pos-troca=false,
  // which still has to be read as its own option.
  auto a = analisarOpcoes({"--tenant=Loja", "-porta", "COM3", "--baud", "0x2580", "-segundo-plano",
                           "--pos-troca=false", "-oculto=true", "--ddd=", "depois", "--versao"});
  ASSERT_EQ(a.resultado, AnaliseOpcoes::Resultado::Ok);
  EXPECT_EQ(a.opcoes.tenant, "Loja");
  EXPECT_EQ(a.opcoes.porta, "COM3");
  // Hexadecimal is accepted for integers: 0x2580 is 2*4096 + 5*256 + 8*16 = 9600.
  EXPECT_EQ(a.opcoes.baud, 9600);
  EXPECT_TRUE(a.opcoes.segundoPlano);
  EXPECT_FALSE(a.opcoes.posTroca);
  EXPECT_TRUE(a.opcoes.oculto);
  // Nothing after "=" is a valid empty value, unlike a bare --tenant at the end of the line, which
  // is an error.
  EXPECT_EQ(a.opcoes.ddd, "");
  EXPECT_FALSE(a.opcoes.versao);  // after the first non-option nothing is read

  // A lone "--" ends the options without failing the line, so --remover after it stays unset.
  auto b = analisarOpcoes({"-instalado", "--", "--remover"});
  ASSERT_EQ(b.resultado, AnaliseOpcoes::Resultado::Ok);
  EXPECT_TRUE(b.opcoes.instalado);
  EXPECT_FALSE(b.opcoes.remover);

  // A string option takes the next argument even when it looks like an option.
  auto c = analisarOpcoes({"--testar", "-5133334444"});
  EXPECT_EQ(c.opcoes.testar, "-5133334444");
}

// Only the outcome is compared here, not the parsed fields. Help wins over an unknown option that
// comes later, as in --help --nada, and 99999999999 is rejected because it exceeds a 32-bit
// integer's 2147483647.
TEST(Opcoes, LinhaDeComandoRuimOuAjuda) {
  struct Caso {
    std::vector<std::string> args;
    AnaliseOpcoes::Resultado r;
  } casos[] = {
      {{"--nada"}, AnaliseOpcoes::Resultado::Erro},
      {{"--baud=rapido"}, AnaliseOpcoes::Resultado::Erro},
      {{"--baud=99999999999"}, AnaliseOpcoes::Resultado::Erro},
      {{"--versao=talvez"}, AnaliseOpcoes::Resultado::Erro},
      {{"--tenant"}, AnaliseOpcoes::Resultado::Erro},
      {{"---tenant=x"}, AnaliseOpcoes::Resultado::Erro},
      {{"-=x"}, AnaliseOpcoes::Resultado::Erro},
      {{"-h"}, AnaliseOpcoes::Resultado::Ajuda},
      {{"--help", "--nada"}, AnaliseOpcoes::Resultado::Ajuda},
      {{"/?"}, AnaliseOpcoes::Resultado::Ajuda},
      {{"-?"}, AnaliseOpcoes::Resultado::Ajuda},
      {{"/h"}, AnaliseOpcoes::Resultado::Ajuda},
      {{"--tenant=loja", "/H"}, AnaliseOpcoes::Resultado::Ajuda},
      {{"--testar", "/?"}, AnaliseOpcoes::Resultado::Ok},  // a value, not a switch
      {{"depois", "/?"}, AnaliseOpcoes::Resultado::Ok},    // after the options nothing is read
      {{"/tenant=loja"}, AnaliseOpcoes::Resultado::Ok},
      {{"-"}, AnaliseOpcoes::Resultado::Ok},
  };
  // The failure message prints args[0], so every case needs at least one argument.
  for (const auto& c : casos) EXPECT_EQ(analisarOpcoes(c.args).resultado, c.r) << c.args[0];
}

// Matching is by substring, so the order and layout of the usage text can change freely.
TEST(Opcoes, UsoListaAsOpcoesDeQuemUsaSemAsInternas) {
  std::string uso = textoDeUso();
  for (const char* trecho : {"--tenant texto", "subdomínio do cliente (ex.: dev)", "--baud inteiro",
                             "velocidade da porta (0 = automático)", "--versao", "--portas",
                             "--testar texto", "--remover", "--ddd texto", "--modelo texto",
                             "--porta texto", "start /wait tocaviso --testar ", "--silencioso",
                             "start /wait tocaviso --remover --silencioso"})
    EXPECT_NE(uso.find(trecho), std::string::npos) << trecho;
  // These names are searched without dashes, so even a mention inside another option's description
  // fails. The parser still accepts all four.
  for (const char* interna : {"segundo-plano", "pos-troca", "instalado", "oculto"})
    EXPECT_EQ(uso.find(interna), std::string::npos) << interna;
}

}  // namespace
}  // namespace tocaviso
