#include <gtest/gtest.h>

#include "base/formatar.hpp"
#include "base/utf.hpp"

namespace tocaviso {
namespace {

TEST(Formatar, VerbosDasMensagens) {
  EXPECT_EQ(formatar("%s %d (%s)", "COM3", 80, "chip"), "COM3 80 (chip)");
  EXPECT_EQ(formatar("%v e %v", true, false), "true e false");
  EXPECT_EQ(formatar("ERRO: %v", Erro("falhou")), "ERRO: falhou");
  EXPECT_EQ(formatar("%w", Erro("externo", Erro("interno"))), "externo");
  EXPECT_EQ(formatar("%02d:%02d", 5, 7), "05:07");
  EXPECT_EQ(formatar("%x %X", 255, 3054), "ff BEE");
  EXPECT_EQ(formatar("100%%"), "100%");
}

TEST(Formatar, ArgumentoFaltandoFicaVisivelSemQuebrar) {
  EXPECT_EQ(formatar("a %s b %d", "x"), "a x b %!d(FALTANDO)");
  EXPECT_EQ(formatar("fim %"), "fim %!(NOVERB)");
}

TEST(Citar, EscapaComoOFormatoQ) {
  struct Caso {
    std::string entrada, esperado;
  } casos[] = {
      {"", "\"\""},
      {"-loja", "\"-loja\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"linha\nnova\t\r", "\"linha\\nnova\\t\\r\""},
      {"São Paulo", "\"São Paulo\""},
      {std::string("\x01\x7f", 2), "\"\\x01\\x7f\""},
      {"\xff\xfe", "\"\\xff\\xfe\""},
      {"\xc3", "\"\\xc3\""},  // truncated sequence
  };
  for (const auto& c : casos) EXPECT_EQ(citar(c.entrada), c.esperado) << c.entrada;
}

TEST(Utf, IdaEVoltaComAcentosESubstituicaoDoInvalido) {
  std::string texto = "C:\\Users\\Usuário\\AppData\\Local\\Tocaviso — ok 😀";
  EXPECT_EQ(estreito(largo(texto)), texto);
  EXPECT_EQ(estreito(largo("a\xff"
                           "b")),
            "a\xef\xbf\xbd"
            "b");
}

}  // namespace
}  // namespace tocaviso
