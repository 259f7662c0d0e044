// The DDD rule: what the shop may give as its area code, and what is said to be wrong with it.

#include <string>

#include <gtest/gtest.h>

#include "base/regras.hpp"

namespace tocaviso {
namespace {

TEST(RegrasDdd, ProblemaDeCadaEntrada) {
  struct Caso {
    const char* ddd;
    ProblemaDdd problema;
  } casos[] = {
      {"51", ProblemaDdd::Nenhum},
      {"11", ProblemaDdd::Nenhum},
      {"99", ProblemaDdd::Nenhum},
      {"", ProblemaDdd::NaoTemDoisDigitos},
      {"5", ProblemaDdd::NaoTemDoisDigitos},
      {"511", ProblemaDdd::NaoTemDoisDigitos},
      {"5a", ProblemaDdd::NaoTemDoisDigitos},
      {" 51", ProblemaDdd::NaoTemDoisDigitos},
      {"0511", ProblemaDdd::NaoTemDoisDigitos},
      {"0", ProblemaDdd::ComecaComZero},
      {"00", ProblemaDdd::ComecaComZero},
      {"05", ProblemaDdd::ComecaComZero},
      {"051", ProblemaDdd::ComecaComZero},  // the long-distance 0 in front of the code
      {"10", ProblemaDdd::NaoExiste},
      {"20", ProblemaDdd::NaoExiste},
      {"23", ProblemaDdd::NaoExiste},
      {"52", ProblemaDdd::NaoExiste},
      {"90", ProblemaDdd::NaoExiste},
  };
  for (const Caso& c : casos) EXPECT_EQ(problemaDoDdd(c.ddd), c.problema) << '"' << c.ddd << '"';
}

// Every code with the stored shape is either in use or reported as not existing; the shape rule
// alone never accepts what the known list refuses as badly formed.
TEST(RegrasDdd, FormatoGuardadoEConhecidos) {
  int conhecidos = 0;
  for (int n = 0; n <= 99; ++n) {
    const std::string ddd{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    const ProblemaDdd p = problemaDoDdd(ddd);
    if (ehDddConhecido(ddd)) {
      ++conhecidos;
      EXPECT_TRUE(ehDddValido(ddd)) << ddd;
      EXPECT_EQ(p, ProblemaDdd::Nenhum) << ddd;
    } else {
      EXPECT_EQ(p, ehDddValido(ddd) ? ProblemaDdd::NaoExiste : ProblemaDdd::ComecaComZero) << ddd;
    }
  }
  EXPECT_EQ(conhecidos, 67);
}

}  // namespace
}  // namespace tocaviso
