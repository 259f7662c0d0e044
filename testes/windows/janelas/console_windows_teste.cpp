// The console questions' input when the standard input is a pipe (a shop's script, or a test):
// lines in the program's own encoding, CR LF or LF, the last one without its end, then the end.
#include <windows.h>

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "janelas/win.hpp"
#include "sistema/raii_windows.hpp"

namespace tocaviso {
namespace {

// Puts a pipe holding `texto` (its writing end closed) on the standard input for one test.
class EntradaDePipe {
 public:
  explicit EntradaDePipe(const std::string& texto) : anterior_(GetStdHandle(STD_INPUT_HANDLE)) {
    HANDLE leitura = nullptr, escrita = nullptr;
    if (!CreatePipe(&leitura, &escrita, nullptr, 0)) return;
    leitura_ = Handle(leitura);
    Handle fim(escrita);
    DWORD escritos = 0;
    WriteFile(fim.valor(), texto.data(), static_cast<DWORD>(texto.size()), &escritos, nullptr);
    SetStdHandle(STD_INPUT_HANDLE, leitura_.valor());
  }
  ~EntradaDePipe() { SetStdHandle(STD_INPUT_HANDLE, anterior_); }
  EntradaDePipe(const EntradaDePipe&) = delete;
  EntradaDePipe& operator=(const EntradaDePipe&) = delete;
  bool pronta() const { return static_cast<bool>(leitura_); }

 private:
  HANDLE anterior_;
  Handle leitura_;
};

TEST(ConsoleEntrada, LinhasDeUmPipeAteOFim) {
  EntradaDePipe entrada("loja\r\nS\xC3\xA3o Jos\xC3\xA9\n\nsem fim");
  ASSERT_TRUE(entrada.pronta());
  EXPECT_EQ(lerLinhaConsole(), std::optional<std::string>("loja"));
  EXPECT_EQ(lerLinhaConsole(), std::optional<std::string>("S\xC3\xA3o Jos\xC3\xA9"));
  EXPECT_EQ(lerLinhaConsole(), std::optional<std::string>(""));
  EXPECT_EQ(lerLinhaConsole(), std::optional<std::string>("sem fim"));
  EXPECT_EQ(lerLinhaConsole(), std::nullopt);
  EXPECT_EQ(lerLinhaConsole(), std::nullopt);
}

TEST(ConsoleEntrada, SemEntradaNaoHaLinha) {
  const HANDLE anterior = GetStdHandle(STD_INPUT_HANDLE);
  SetStdHandle(STD_INPUT_HANDLE, nullptr);
  EXPECT_EQ(lerLinhaConsole(), std::nullopt);
  SetStdHandle(STD_INPUT_HANDLE, anterior);
}

}  // namespace
}  // namespace tocaviso
