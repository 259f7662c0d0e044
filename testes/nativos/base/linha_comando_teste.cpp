#include <gtest/gtest.h>

#include "base/linha_comando.hpp"

namespace tocaviso {
namespace {

// What CommandLineToArgvW must give back is the argument itself; these are the cases where a naive
// quote-around gets it wrong.
TEST(CitarArgumento, VoltaIgualPeloAnalisadorDoWindows) {
  struct Caso {
    const char* arg;
    const char* citado;
  } casos[] = {
      {"--segundo-plano", "--segundo-plano"},
      {"", "\"\""},
      {"C:\\Users\\João da Silva\\tocaviso.exe", "\"C:\\Users\\João da Silva\\tocaviso.exe\""},
      {"C:\\pasta com espaço\\", "\"C:\\pasta com espaço\\\\\""},
      {"diz \"oi\"", "\"diz \\\"oi\\\"\""},
      {"a\\\"b c", "\"a\\\\\\\"b c\""},
      {"C:\\sem\\espaco", "C:\\sem\\espaco"},
  };
  for (const Caso& c : casos) EXPECT_EQ(citarArgumento(c.arg), c.citado) << c.arg;
}

}  // namespace
}  // namespace tocaviso
