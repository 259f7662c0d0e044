// The single-instance protocol between real processes: the mutex, the 15 s wait, the quit event
// (taken by a copy's tray, its menu open or not); and path comparison as the system resolves it.
// The children are instancia_filho.exe, so this process never holds the name itself.
#include <atomic>
#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "apoio/apoio_windows.hpp"
#include "instancia/instancia.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

using Relogio = std::chrono::steady_clock;

std::string filho() {
  return sistema::juntar(sistema::pasta(*sistema::caminhoExecutavel()), "instancia_filho.exe");
}

// Waits for a child and gives its exit status, or -1 when it did not end within `ms`.
int status(const Handle& h, DWORD ms) {
  if (WaitForSingleObject(h.valor(), ms) != WAIT_OBJECT_0) {
    TerminateProcess(h.valor(), 9);
    WaitForSingleObject(h.valor(), 5000);
    return -1;
  }
  DWORD c = 0;
  GetExitCodeProcess(h.valor(), &c);
  return static_cast<int>(c);
}

double segundosDesde(Relogio::time_point t) {
  return std::chrono::duration<double>(Relogio::now() - t).count();
}

TEST(InstanciaWindows, DuasCopiasAoMesmoTempoSoUmaGanha) {
  Handle a = teste::iniciarProcesso(filho(), L"segurar 1500");
  Handle b = teste::iniciarProcesso(filho(), L"segurar 1500");
  ASSERT_TRUE(a && b);
  const int sa = status(a, 10000), sb = status(b, 10000);
  EXPECT_EQ(sa + sb, 1) << sa << " " << sb;  // one 0 (the running copy), one 1
}

TEST(InstanciaWindows, EsperaACopiaAntigaSairOuDesisteEm15s) {
  {
    Handle antiga = teste::iniciarProcesso(filho(), L"segurar 2000");
    ASSERT_TRUE(antiga);
    Sleep(300);
    EXPECT_EQ(status(teste::iniciarProcesso(filho(), L"ver"), 5000), 1);
    const auto t = Relogio::now();
    Handle nova = teste::iniciarProcesso(filho(), L"esperar");
    EXPECT_EQ(status(nova, 20000), 0);  // got the mutex once the old copy ended
    EXPECT_GT(segundosDesde(t), 1.0);
    EXPECT_LT(segundosDesde(t), 10.0);
    EXPECT_EQ(status(antiga, 5000), 0);
  }
  {
    Handle antiga = teste::iniciarProcesso(filho(), L"segurar 25000");
    ASSERT_TRUE(antiga);
    Sleep(300);
    const auto t = Relogio::now();
    EXPECT_EQ(status(teste::iniciarProcesso(filho(), L"esperar"), 30000), 1);
    EXPECT_GT(segundosDesde(t), 14.5);
    TerminateProcess(antiga.valor(), 0);
    WaitForSingleObject(antiga.valor(), 5000);
  }
  // Nobody left: the wait answers at once.
  const auto t = Relogio::now();
  EXPECT_EQ(status(teste::iniciarProcesso(filho(), L"esperar"), 10000), 0);
  EXPECT_LT(segundosDesde(t), 5.0);
}

// The running copy's loops watch the quit signal, the tray menu's modal loop included: a newer
// copy or a removal is not held up by a menu left open.
TEST(InstanciaWindows, AvisoDeSairEncerraACopiaEmUsoTambemComOMenuAberto) {
  const auto t0 = Relogio::now();
  avisarParaSair();  // nobody to tell: nothing happens, at once
  EXPECT_LT(segundosDesde(t0), 1.0);

  for (const wchar_t* modo : {L"obedecer", L"menu"}) {
    SCOPED_TRACE(estreito(modo));
    Handle copia = teste::iniciarProcesso(filho(), modo);
    ASSERT_TRUE(copia);
    // The event exists once the child watches it; the menu is open once its window shows.
    for (int i = 0; i < 200 && !Handle(OpenEventW(SYNCHRONIZE, FALSE, L"Local\\TocavisoSair")); ++i)
      Sleep(50);
    if (std::wstring(modo) == L"menu") {
      if (!teste::haJanelas()) GTEST_SKIP() << "sem tela: nenhum menu pode abrir";
      const DWORD pid = GetProcessId(copia.valor());
      bool aberto = false;
      for (int i = 0; i < 200 && !(aberto = teste::menuAbertoDe(pid)); ++i) Sleep(50);
      ASSERT_TRUE(aberto) << "o menu da bandeja não abriu";
    }
    avisarParaSair();
    EXPECT_EQ(status(copia, 5000), 0);
    // The name is free again.
    EXPECT_EQ(status(teste::iniciarProcesso(filho(), L"ver"), 5000), 0);
  }
}

// Another kind of object under the mutex's name (made by this process, which never runs as a copy)
// neither lets two copies run nor keeps the only one out; nor does someone's mutex of that name,
// owned or not, without the quit signal of a copy.
TEST(InstanciaWindows, ObjetoAlheioNoNomeNaoDerrubaACopiaUnica) {
  struct Caso {
    const char* nome;
    std::function<Handle()> criar;
  } casos[] = {
      {"evento", [] { return Handle(CreateEventW(nullptr, TRUE, FALSE, L"Local\\Tocaviso")); }},
      {"mapeamento",
       [] {
         return Handle(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                          L"Local\\Tocaviso"));
       }},
      {"mutex com dono", [] { return Handle(CreateMutexW(nullptr, TRUE, L"Local\\Tocaviso")); }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Handle alheio = c.criar();
    ASSERT_TRUE(alheio);
    EXPECT_EQ(status(teste::iniciarProcesso(filho(), L"ver"), 10000), 0);
    Handle a = teste::iniciarProcesso(filho(), L"segurar 2000");
    Handle b = teste::iniciarProcesso(filho(), L"segurar 2000");
    ASSERT_TRUE(a && b);
    const int sa = status(a, 15000), sb = status(b, 15000);
    EXPECT_EQ(sa + sb, 1) << sa << " " << sb;
  }
}

// The mutex without the file lock, with a quit signal: a running copy of an older version, which
// holds only the mutex. It counts as a copy to be asked to quit, never as no copy at all.
TEST(InstanciaWindows, MutexSemTravaComSinalDeSairEUmaCopiaAntiga) {
  Handle mutex(CreateMutexW(nullptr, FALSE, L"Local\\Tocaviso"));
  Handle sair(CreateEventW(nullptr, FALSE, FALSE, L"Local\\TocavisoSair"));
  ASSERT_TRUE(mutex && sair);
  EXPECT_EQ(status(teste::iniciarProcesso(filho(), L"ver"), 10000), 1);
  // It quits: the one waiting takes over.
  Handle nova = teste::iniciarProcesso(filho(), L"esperar");
  Sleep(700);
  mutex.fechar();
  sair.fechar();
  EXPECT_EQ(status(nova, 20000), 0);
}

// A quit signal squatted by another kind of object: the running copy cannot be asked to quit, and a
// start that asks and waits says that it still runs instead of taking over.
TEST(InstanciaWindows, SinalDeSairTomadoNaoDeixaDuasCopias) {
  Handle alheio(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                   L"Local\\TocavisoSair"));
  ASSERT_TRUE(alheio);
  Handle copia = teste::iniciarProcesso(filho(), L"obedecer");
  ASSERT_TRUE(copia);
  Sleep(500);
  avisarParaSair();
  EXPECT_EQ(status(teste::iniciarProcesso(filho(), L"esperar"), 30000), 1);
  EXPECT_EQ(WaitForSingleObject(copia.valor(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
  TerminateProcess(copia.valor(), 0);
  WaitForSingleObject(copia.valor(), 5000);
}

// Opening it again: with nobody taking the request (no running copy, or the event made by someone
// else) the start is told so and shows its own notice. The running copy's side is the message
// loop's (JanelasWindows.LacoTomaOPedidoParaMostrarEOsPassos).
TEST(InstanciaWindows, PedidoParaMostrarSemNinguemQueOTomeFalha) {
  EXPECT_FALSE(pedirParaMostrar());
  Handle ninguem(CreateEventW(nullptr, TRUE, FALSE, L"Local\\TocavisoMostrar"));
  ASSERT_TRUE(ninguem);
  EXPECT_FALSE(pedirParaMostrar());
}

TEST(InstanciaWindows, MesmoArquivoSemCaixaEComCaminhoRelativo) {
  teste::PastaAcentuada pasta;
  teste::gravar(pasta.em("tocaviso.exe"), "x");
  const std::string abs = pasta.em("tocaviso.exe");
  wchar_t antes[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, antes);
  ASSERT_TRUE(SetCurrentDirectoryW(largo(pasta.caminho()).c_str()));
  struct Caso {
    std::string a, b;
    bool igual;
  } casos[] = {
      {abs, abs, true},
      {abs, pasta.em("TOCAVISO.EXE"), true},
      {abs, pasta.em("Tocaviso.Exe"), true},
      {abs, "tocaviso.exe", true},
      {abs, ".\\tocaviso.exe", true},
      {abs, pasta.em("sub\\..\\tocaviso.exe"), true},
      {abs, pasta.em("tocaviso.exe.old"), false},
      {abs, "C:\\outro\\tocaviso.exe", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(mesmoArquivo(c.a, c.b), c.igual) << c.a << " / " << c.b;
  SetCurrentDirectoryW(antes);
}

TEST(InstanciaWindows, ForaDoLugarSegundoOLocalappdata) {
  teste::PastaAcentuada pasta;
  {
    teste::VariavelTemporaria local(L"LOCALAPPDATA", pasta.caminho());
    EXPECT_TRUE(foraDoLugar());  // this test runner is not the installed copy
  }
  {
    teste::VariavelTemporaria local(L"LOCALAPPDATA", "");
    EXPECT_FALSE(foraDoLugar());  // cannot be told: counts as the installed one
  }
}

}  // namespace
}  // namespace tocaviso
