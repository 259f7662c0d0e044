// A file opened to append, cut back through its own handle: what the log writer does after a line
// that a full disk stopped part-way.
#include <gtest/gtest.h>

#include "apoio/apoio_windows.hpp"

namespace tocaviso {
namespace {

TEST(ArquivoWindows, AnexadoEncurtaPeloProprioHandleESegueNoFim) {
  teste::PastaAcentuada pasta;
  const std::string caminho = pasta.em("tocaviso.log");
  auto a = sistema::Arquivo::abrir(caminho, sistema::Modo::Anexar);
  ASSERT_TRUE(a.ok()) << a.erro().mensagem();
  sistema::Arquivo f = std::move(a).valor();
  ASSERT_TRUE(f.escrever("inteira\npedaco").ok());
  Status s = f.encurtar(8);
  ASSERT_TRUE(s.ok()) << s.erro().mensagem();
  ASSERT_TRUE(f.escrever("seguinte\n").ok());
  EXPECT_EQ(f.tamanho().valorOu(-1), 17);
  ASSERT_TRUE(f.fechar().ok());
  EXPECT_EQ(teste::ler(caminho), "inteira\nseguinte\n");
}

}  // namespace
}  // namespace tocaviso
