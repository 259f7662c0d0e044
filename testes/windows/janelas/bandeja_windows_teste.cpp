#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "apoio/apoio_windows.hpp"
#include "base/utf.hpp"
#include "configuracao/app.hpp"
#include "instancia/instancia.hpp"
#include "janelas/bandeja_windows.hpp"
#include "janelas/telas.hpp"
#include "janelas/win.hpp"
#include "janelas/win_windows.hpp"

namespace tocaviso {
namespace {

// What the shell was asked and from which thread, by a stand-in for Shell_NotifyIconW.
struct ShellGravado {
  std::mutex mu;
  std::vector<DWORD> mensagens;
  std::vector<std::wstring> dicas;
  std::vector<std::wstring> baloes;  // szInfo of each call that carried NIF_INFO
  std::set<DWORD> linhas;            // the threads it was called on

  ChamadaShell chamada() {
    return [this](DWORD m, NOTIFYICONDATAW* d) {
      std::lock_guard<std::mutex> t(mu);
      mensagens.push_back(m);
      dicas.emplace_back(d->szTip);
      if (d->uFlags & NIF_INFO) baloes.emplace_back(d->szInfo);
      linhas.insert(GetCurrentThreadId());
      return TRUE;
    };
  }
  size_t quantas(DWORD m) {
    std::lock_guard<std::mutex> t(mu);
    return static_cast<size_t>(std::count(mensagens.begin(), mensagens.end(), m));
  }
};

template <class Condicao>
bool esperar(Condicao c) {
  for (int i = 0; i < 1000; ++i) {
    if (c()) return true;
    Sleep(10);
  }
  return c();
}

// The state changes on other threads (the monitor, the alerts' workers) reach the tray as one
// posted message each time the tray takes them: the state is read and the shell told on the tray's
// thread alone, with what changed last.
TEST(BandejaWindows, MudancasDeOutrasThreadsChegamPorMensagemEOShellSoNaBandeja) {
  if (!teste::haJanelas()) GTEST_SKIP() << "sem tela: nenhuma janela pode ser criada";
  ShellGravado shell;
  App app(Config{}, nullptr);
  Bandeja icone(nullptr, shell.chamada());
  std::atomic<int> mostradas{0};
  std::atomic<DWORD> linhaDaBandeja{0}, linhaMostrada{0};
  icone.definirAoMudar([&] {
    linhaMostrada = GetCurrentThreadId();
    ++mostradas;
    const EstadoApp e = app.estado();
    icone.mostrar(textoDaDica(e), atencaoDe(e) != Atencao::Nenhuma);
  });
  app.definirAoMudar([&](MudancaDoEstado) { icone.avisarMudanca(); });
  std::thread bandeja([&] {
    linhaDaBandeja = GetCurrentThreadId();
    icone.rodar("Tocaviso — procurando a bina");
  });
  ASSERT_TRUE(esperar([&] { return shell.quantas(NIM_ADD) == 1 && mostradas == 1; }));
  HWND janela = janelaBandeja();
  ASSERT_NE(janela, nullptr);

  // A restarted shell broadcasts "TaskbarCreated": the icon must come back.
  SendMessageW(janela, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
  EXPECT_EQ(shell.quantas(NIM_ADD), 2u);

  // A burst from several threads: the last state shows, in far fewer modifications than changes.
  const SituacaoBina portas[] = {{Fase::Conectada, "COM7", Modelo::Toptron},
                                 {Fase::Conectada, "COM12", Modelo::Modem}};
  std::vector<std::thread> monitores;
  for (int t = 0; t < 6; ++t)
    monitores.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i) app.definirSituacao(portas[(t + i) % 2]);
    });
  for (auto& m : monitores) m.join();
  app.definirSituacao({Fase::Conectada, "COM9", Modelo::Modem});
  const std::wstring ultima = largo("Tocaviso — bina conectada (COM9, modem)");
  ASSERT_TRUE(esperar([&] {
    std::lock_guard<std::mutex> t(shell.mu);
    return !shell.dicas.empty() && shell.dicas.back() == ultima;
  }));
  EXPECT_LT(mostradas.load(), 300);
  EXPECT_EQ(linhaMostrada.load(), linhaDaBandeja.load());
  {
    std::lock_guard<std::mutex> t(shell.mu);
    EXPECT_EQ(shell.linhas, std::set<DWORD>{linhaDaBandeja.load()});
  }

  // A request from another thread runs on the tray's own.
  std::atomic<DWORD> naThread{0};
  ASSERT_TRUE(icone.executar([&] { naThread = GetCurrentThreadId(); }));
  ASSERT_TRUE(esperar([&] { return naThread != 0; }));
  EXPECT_EQ(naThread.load(), linhaDaBandeja.load());

  encerrarIcone();
  bandeja.join();
  EXPECT_EQ(shell.quantas(NIM_DELETE), 1u);
  EXPECT_FALSE(icone.executar([] {}));
  EXPECT_EQ(janelaBandeja(), nullptr);
  const int antes = mostradas;
  app.definirSituacao({Fase::Procurando, "", Modelo::Auto});  // after the end: nothing runs
  Sleep(50);
  EXPECT_EQ(mostradas.load(), antes);
  app.definirAoMudar(nullptr);
}

// Every change and every tick show the state; the shell is told only what changed (each
// modification is a call into its process), and a balloon always goes, the one taken down too.
TEST(BandejaWindows, MostrarSoChamaOShellQuandoAlgoMuda) {
  if (!teste::haJanelas()) GTEST_SKIP() << "sem tela: nenhuma janela pode ser criada";
  ShellGravado shell;
  Bandeja icone(nullptr, shell.chamada());
  std::thread bandeja([&] { icone.rodar("Tocaviso — procurando a bina"); });
  ASSERT_TRUE(esperar([&] { return shell.quantas(NIM_ADD) == 1; }));

  const std::string conectada = "Tocaviso — bina conectada (COM9, Modem)";
  const Balao falhou{Balao::Acao::Mostrar, "O aviso não chegou"};
  const Balao tirar{Balao::Acao::Tirar, {}};
  struct Passo {
    std::string dica;
    bool atencao;
    std::optional<Balao> balao;
    size_t modificacoes;  // NIM_MODIFY so far
  };
  const Passo passos[] = {
      {"Tocaviso — procurando a bina", false, {}, 0},  // what the add already showed
      {conectada, false, {}, 1},
      {conectada, false, {}, 1},
      {conectada, true, {}, 2},  // the icon alone changes
      {conectada, true, {}, 2},
      {conectada, true, falhou, 3},
      {conectada, true, falhou, 4},
      {conectada, true, {}, 4},
      {conectada, false, tirar, 5},
  };
  for (const Passo& p : passos) {
    std::atomic<bool> feito{false};
    ASSERT_TRUE(icone.executar([&] {
      icone.mostrar(p.dica, p.atencao, p.balao);
      feito = true;
    }));
    ASSERT_TRUE(esperar([&] { return feito.load(); }));
    EXPECT_EQ(shell.quantas(NIM_MODIFY), p.modificacoes) << p.dica << " " << p.atencao;
  }
  EXPECT_EQ(shell.dicas.back(), largo(conectada));
  // The balloon raised twice, and taken down with an empty text.
  EXPECT_EQ(shell.baloes,
            (std::vector<std::wstring>{largo(falhou.texto), largo(falhou.texto), L""}));

  encerrarIcone();
  bandeja.join();
}

TEST(BandejaWindows, EncerrarAntesDaBandejaNaoFazNada) {
  ShellGravado shell;
  Bandeja icone(nullptr, shell.chamada());
  int mostradas = 0;
  icone.definirAoMudar([&] { ++mostradas; });
  encerrarIcone();
  icone.avisarMudanca();
  icone.mostrar("nada", false);
  Sleep(20);
  EXPECT_EQ(mostradas, 0);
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
