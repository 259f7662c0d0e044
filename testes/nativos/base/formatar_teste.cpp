/*
 * Pins the exact text that a printf-like formatter and a string quoter give for ordinary, faulty
 * and extreme input; the cases share no state.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "base/formatar.hpp"

namespace tocaviso {
namespace {

TEST(Formatar, ConversoesDasMensagens) {
  EXPECT_EQ(formatar("%s %d (%s)", "COM3", 80, "chip"), "COM3 80 (chip)");
  EXPECT_EQ(formatar("%v e %v", true, false), "true e false");
  EXPECT_EQ(formatar("ERRO: %v", Erro("falhou")), "ERRO: falhou");
  // Only the outer error's text comes out; the wrapped one is not appended.
  EXPECT_EQ(formatar("%w", Erro("externo", Erro("interno"))), "externo");
  EXPECT_EQ(formatar("%02d:%02d", 5, 7), "05:07");
  EXPECT_EQ(formatar("%x %X", 255, 3054), "ff BEE");
  EXPECT_EQ(formatar("100%%"), "100%");
}

TEST(Formatar, ArgumentoFaltandoFicaVisivelSemQuebrar) {
  EXPECT_EQ(formatar("a %s b %d c", "x"), "a x b <%d sem argumento> c");
  EXPECT_EQ(formatar("fim %"), "fim <% incompleto>");
  EXPECT_EQ(formatar("fim %05"), "fim <% incompleto>");
  // An unknown conversion still consumes its argument: 5 goes into the marker, so %s gets "resto".
  EXPECT_EQ(formatar("%y e %s", 5, "resto"), "<%y desconhecido: 5> e resto");
  EXPECT_EQ(formatar("%s", "a", "b"), "a") << "extra arguments are ignored";
}

TEST(Formatar, LarguraEHexadecimaisNosExtremos) {
  // Width is a minimum, so 12345 stays whole under %03d; the sign counts towards it and precedes
  // the zeros.
  EXPECT_EQ(formatar("[%5s] [%05d] [%03d]", "ab", -42, 12345), "[   ab] [-0042] [12345]");
  // The magnitude, 2^63, does not fit in int64_t, so negating the value in that type would
  // overflow.
  EXPECT_EQ(formatar("%x", INT64_MIN), "-8000000000000000");
  EXPECT_EQ(formatar("%X", UINT64_MAX), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(formatar("%x", "A\xff"), "41ff");
}

// Well-formed UTF-8 passes unchanged, while control characters without a short escape and
// malformed bytes become \x with two digits.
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

}  // namespace
}  // namespace tocaviso
