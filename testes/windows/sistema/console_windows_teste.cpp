// Where a one-shot job's answer goes: into the pipes a script or a test gave it, as UTF-8 bytes,
// or, with no standard handles at all (a GUI program started from a cmd window), onto the console
// of the process that started it, accents intact whatever the code page.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso::sistema {
namespace {

const std::wstring kArgumentos = L"\"Saída: ligação de 5133334444\" \"ERRO: não chegou\"";

std::string filho() { return juntar(pasta(*caminhoExecutavel()), "console_filho.exe"); }

// Starts the child with these standard handles and creation flags; its exit status, or -1 when
// it could not start or did not end within 30 s.
int rodarFilho(HANDLE saida, HANDLE erro, DWORD flags) {
  std::wstring linha = L"\"" + largo(filho()) + L"\" " + kArgumentos;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = saida;
  si.hStdError = erro;
  PROCESS_INFORMATION pi{};
  const BOOL herdar = saida != nullptr || erro != nullptr;
  if (!CreateProcessW(nullptr, linha.data(), nullptr, nullptr, herdar, flags, nullptr, nullptr, &si,
                      &pi))
    return -1;
  Handle processo(pi.hProcess), fio(pi.hThread);
  if (WaitForSingleObject(processo.valor(), 30000) != WAIT_OBJECT_0) return -1;
  DWORD status = 0;
  GetExitCodeProcess(processo.valor(), &status);
  return static_cast<int>(status);
}

std::string lerAteOFim(HANDLE h) {
  std::string r;
  char b[512];
  DWORD n = 0;
  while (ReadFile(h, b, sizeof b, &n, nullptr) && n > 0) r.append(b, n);
  return r;
}

TEST(ConsoleWindows, PipesHerdadosRecebemOsBytesUtf8) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE l1 = nullptr, e1 = nullptr, l2 = nullptr, e2 = nullptr;
  ASSERT_TRUE(CreatePipe(&l1, &e1, &sa, 0));
  Handle leituraSaida(l1), escritaSaida(e1);
  ASSERT_TRUE(CreatePipe(&l2, &e2, &sa, 0));
  Handle leituraErro(l2), escritaErro(e2);
  SetHandleInformation(leituraSaida.valor(), HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(leituraErro.valor(), HANDLE_FLAG_INHERIT, 0);

  ASSERT_EQ(rodarFilho(escritaSaida.valor(), escritaErro.valor(), CREATE_NO_WINDOW), 0);
  escritaSaida = Handle();
  escritaErro = Handle();
  EXPECT_EQ(lerAteOFim(leituraSaida.valor()), "Saída: ligação de 5133334444\n");
  EXPECT_EQ(lerAteOFim(leituraErro.valor()), "ERRO: não chegou\n");
}

// This process gets a console of its own for the test, as cmd.exe has one, and restores what it
// had afterwards.
class ConsoleProprio {
 public:
  ConsoleProprio()
      : saida_(GetStdHandle(STD_OUTPUT_HANDLE)),
        erro_(GetStdHandle(STD_ERROR_HANDLE)),
        entrada_(GetStdHandle(STD_INPUT_HANDLE)) {
    FreeConsole();
    pronto_ = AllocConsole() != FALSE;
  }
  ~ConsoleProprio() {
    FreeConsole();
    SetStdHandle(STD_OUTPUT_HANDLE, saida_);
    SetStdHandle(STD_ERROR_HANDLE, erro_);
    SetStdHandle(STD_INPUT_HANDLE, entrada_);
  }
  ConsoleProprio(const ConsoleProprio&) = delete;
  ConsoleProprio& operator=(const ConsoleProprio&) = delete;
  bool pronto() const { return pronto_; }

  // The first `n` rows of the screen, each without its trailing blanks; empty when the buffer
  // cannot be read.
  std::vector<std::string> linhas(int n) const {
    Handle tela(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                            nullptr));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!tela || !GetConsoleScreenBufferInfo(tela.valor(), &info)) return {};
    std::vector<std::string> r;
    for (SHORT y = 0; y < n; ++y) {
      std::wstring linha(static_cast<size_t>(info.dwSize.X), L' ');
      DWORD lidos = 0;
      if (!ReadConsoleOutputCharacterW(tela.valor(), linha.data(), info.dwSize.X, COORD{0, y},
                                       &lidos))
        return {};
      linha.resize(lidos);
      linha.erase(linha.find_last_not_of(L' ') + 1);
      r.push_back(estreito(linha));
    }
    return r;
  }

 private:
  HANDLE saida_, erro_, entrada_;
  bool pronto_ = false;
};

TEST(ConsoleWindows, SemHandlesEscreveNoConsoleDeQuemIniciou) {
  ConsoleProprio console;
  // Under Wine a console's screen exists only where windows can be made (a display).
  if (!console.pronto() || console.linhas(1).empty())
    GTEST_SKIP() << "sem console legível (no Wine, só com uma tela)";
  // No console of its own and no standard handles: what a GUI program started from cmd.exe has.
  ASSERT_EQ(rodarFilho(nullptr, nullptr, DETACHED_PROCESS), 0);
  EXPECT_EQ(console.linhas(3),
            (std::vector<std::string>{"Saída: ligação de 5133334444", "ERRO: não chegou", ""}));
}

}  // namespace
}  // namespace tocaviso::sistema
