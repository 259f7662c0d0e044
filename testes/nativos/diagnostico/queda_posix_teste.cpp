// The native crash capture in a child process that really dies: the report must reach the crash
// file (signal number and stack), and the child must still end by its own signal.
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

#include "apoio/apoio.hpp"
#include "diagnostico/queda.hpp"

namespace tocaviso {
namespace {

class QuedaPosix : public testing::Test {
 protected:
  // The child is a fork of this process (gtest's default death-test style), so it writes into this
  // very scratch folder and dies before it could remove it.
  void SetUp() override { teste::gravar(arquivo, ""); }

  teste::PastaTemporaria pasta;
  const std::string arquivo = pasta.em("queda.log");
};

TEST_F(QuedaPosix, SinalFatalVaiParaOArquivoComAPilha) {
  EXPECT_EXIT(
      {
        armarCapturaDeQueda(arquivo);
        std::raise(SIGSEGV);
      },
      testing::KilledBySignal(SIGSEGV), "sinal fatal 11\n");
  const std::string r = teste::ler(arquivo);
  EXPECT_EQ(r.rfind("sinal fatal 11\n", 0), 0u) << r;
  EXPECT_GE(std::count(r.begin(), r.end(), '\n'), 3) << "no stack frames after the first line:\n"
                                                     << r;
}

TEST_F(QuedaPosix, ExcecaoNaoTratadaVaiParaOArquivoComOTexto) {
  EXPECT_EXIT(
      {
        armarCapturaDeQueda(arquivo);
        try {
          throw std::runtime_error("configuração corrompida");
        } catch (...) {
          std::terminate();
        }
      },
      testing::KilledBySignal(SIGABRT), "exceção C\\+\\+ não tratada: configuração corrompida");
  const std::string r = teste::ler(arquivo);
  EXPECT_EQ(r.rfind("exceção C++ não tratada: configuração corrompida\n", 0), 0u) << r;
}

}  // namespace
}  // namespace tocaviso
