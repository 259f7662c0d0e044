#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/utf.hpp"
#include "instancia/instancia.hpp"
#include "janelas/bandeja_windows.hpp"
#include "janelas/telas.hpp"
#include "janelas/win.hpp"
#include "janelas/win_windows.hpp"

namespace tocaviso {
namespace {

// What the shell was asked, by a stand-in for Shell_NotifyIconW that also notices two callers
// inside it at once.
struct ShellGravado {
  std::mutex mu;
  std::vector<DWORD> mensagens;
  std::vector<std::wstring> dicas;
  std::atomic<int> dentro{0};
  std::atomic<bool> sobreposto{false};

  ChamadaShell chamada() {
    return [this](DWORD m, NOTIFYICONDATAW* d) {
      if (dentro.fetch_add(1) != 0) sobreposto = true;
      Sleep(0);  // widen the window in which a second caller would overlap
      {
        std::lock_guard<std::mutex> t(mu);
        mensagens.push_back(m);
        dicas.emplace_back(d->szTip);
      }
      dentro.fetch_sub(1);
      return TRUE;
    };
  }
  size_t quantas(DWORD m) {
    std::lock_guard<std::mutex> t(mu);
    return static_cast<size_t>(std::count(mensagens.begin(), mensagens.end(), m));
  }
};

bool haJanelas() {
  // Under Wine without an X display no window can be made; the tray then blocks for ever.
  HWND h = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!h) return false;
  DestroyWindow(h);
  return true;
}

TEST(BandejaWindows, ReadicionaOIconeQuandoOShellRecomecaESerializaAsDicas) {
  if (!haJanelas()) GTEST_SKIP() << "sem tela: nenhuma janela pode ser criada";
  ShellGravado shell;
  Bandeja icone(nullptr, shell.chamada());
  std::thread bandeja([&] { icone.rodar("Tocaviso — procurando a bina"); });
  for (int i = 0; i < 500 && shell.quantas(NIM_ADD) == 0; ++i) Sleep(10);
  ASSERT_EQ(shell.quantas(NIM_ADD), 1u);
  HWND janela = janelaBandeja();
  ASSERT_NE(janela, nullptr);
  EXPECT_EQ(janela, icone.janela());

  // A restarted shell broadcasts "TaskbarCreated": the icon must come back.
  SendMessageW(janela, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_EQ(shell.quantas(NIM_ADD), 2u);

  const std::vector<std::string> textos = {"Tocaviso — procurando a bina",
                                           "Tocaviso — bina conectada (COM7, Toptron)",
                                           "Tocaviso — bina conectada (COM12, Modem)"};
  std::vector<std::thread> monitores;
  for (int t = 0; t < 6; ++t)
    monitores.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) icone.atualizarDica(textos[(t + i) % textos.size()]);
    });
  for (auto& m : monitores) m.join();
  EXPECT_FALSE(shell.sobreposto);
  EXPECT_EQ(shell.quantas(NIM_MODIFY), 600u);
  std::set<std::wstring> validas;
  for (const auto& t : textos) validas.insert(largo(t));
  for (const auto& d : shell.dicas) EXPECT_TRUE(validas.count(d)) << estreito(d);

  // A request from another thread runs on the tray's own.
  std::atomic<DWORD> naThread{0};
  ASSERT_TRUE(icone.executar([&] { naThread = GetCurrentThreadId(); }));
  for (int i = 0; i < 500 && naThread == 0; ++i) Sleep(10);
  EXPECT_EQ(naThread.load(), GetWindowThreadProcessId(janela, nullptr));

  encerrarIcone();
  bandeja.join();
  EXPECT_EQ(shell.quantas(NIM_DELETE), 1u);
  EXPECT_FALSE(icone.executar([] {}));
  EXPECT_EQ(janelaBandeja(), nullptr);
  icone.atualizarDica("depois do fim");
  EXPECT_EQ(shell.quantas(NIM_MODIFY), 600u);
}

// Every alert's outcome and every tick show the state; the shell is told only what changed (each
// modification is a call into its process), and a balloon always goes.
TEST(BandejaWindows, AtualizarSoChamaOShellQuandoAlgoMuda) {
  if (!haJanelas()) GTEST_SKIP() << "sem tela: nenhuma janela pode ser criada";
  ShellGravado shell;
  Bandeja icone(nullptr, shell.chamada());
  std::thread bandeja([&] { icone.rodar("Tocaviso — procurando a bina"); });
  for (int i = 0; i < 500 && shell.quantas(NIM_ADD) == 0; ++i) Sleep(10);
  ASSERT_EQ(shell.quantas(NIM_ADD), 1u);

  const std::string conectada = "Tocaviso — bina conectada (COM9, Modem)";
  struct Passo {
    std::string dica;
    bool atencao;
    std::string balao;
    size_t modificacoes;  // NIM_MODIFY so far
  };
  const Passo passos[] = {
      {"Tocaviso — procurando a bina", false, "", 0},  // what the add already showed
      {conectada, false, "", 1},
      {conectada, false, "", 1},
      {conectada, true, "", 2},  // the icon alone changes
      {conectada, true, "", 2},
      {conectada, true, "O aviso não chegou", 3},
      {conectada, true, "O aviso não chegou", 4},
      {conectada, true, "", 4},
  };
  for (const Passo& p : passos) {
    icone.atualizar(p.dica, p.atencao, p.balao);
    EXPECT_EQ(shell.quantas(NIM_MODIFY), p.modificacoes) << p.dica << " " << p.atencao;
  }
  EXPECT_EQ(shell.dicas.back(), largo(conectada));

  encerrarIcone();
  bandeja.join();
}

TEST(BandejaWindows, EncerrarAntesDaBandejaNaoFazNada) {
  ShellGravado shell;
  Bandeja icone(nullptr, shell.chamada());
  encerrarIcone();
  icone.atualizarDica("nada");
  EXPECT_EQ(shell.quantas(NIM_MODIFY), 0u);
}

TEST(JanelasWindows, IconeDoProgramaCarrega) { EXPECT_NE(iconeDoExe(), nullptr); }

TEST(JanelasWindows, LacoComSaidaNaFilaVoltaNaHora) {
  std::thread t([] {
    PostQuitMessage(0);
    laco();
  });
  t.join();
}

// The running copy takes another start's request to show itself in its tray thread's message loop:
// once per request, on that thread, and the start that asked is told it was taken. A timer step
// runs there too, until it says it is done.
TEST(JanelasWindows, LacoTomaOPedidoParaMostrarEOsPassos) {
  std::atomic<int> pedidos{0}, passos{0};
  std::atomic<DWORD> linhaDoPedido{0}, linhaDoLaco{0};
  std::thread t([&] {
    vigiarPedidoDeMostrar([&] {
      linhaDoPedido = GetCurrentThreadId();
      ++pedidos;
    });
    aCadaIntervalo(std::chrono::milliseconds(10), [&] { return ++passos == 3; });
    linhaDoLaco = GetCurrentThreadId();
    laco();
  });
  while (linhaDoLaco == 0) Sleep(1);
  EXPECT_TRUE(pedirParaMostrar());
  for (int i = 0; i < 500 && pedidos == 0; ++i) Sleep(10);
  EXPECT_EQ(pedidos.load(), 1);
  EXPECT_EQ(linhaDoPedido.load(), linhaDoLaco.load());
  for (int i = 0; i < 500 && passos < 3; ++i) Sleep(10);
  // A second request, while the loop goes on past the step that said it was done.
  EXPECT_TRUE(pedirParaMostrar());
  for (int i = 0; i < 500 && pedidos < 2; ++i) Sleep(10);
  EXPECT_EQ(pedidos.load(), 2);
  EXPECT_EQ(passos.load(), 3);
  PostThreadMessageW(linhaDoLaco, WM_QUIT, 0, 0);
  t.join();
}

}  // namespace
}  // namespace tocaviso
