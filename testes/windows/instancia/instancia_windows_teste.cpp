// The single-instance protocol between real processes: the mutex, the 15 s wait, the quit event;
// and path comparison as the system resolves it. The children are instancia_filho.exe, so this
// process never holds the name itself.
#include <gtest/gtest.h>

#include <chrono>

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
  if (WaitForSingleObject(h.get(), ms) != WAIT_OBJECT_0) {
    TerminateProcess(h.get(), 9);
    WaitForSingleObject(h.get(), 5000);
    return -1;
  }
  DWORD c = 0;
  GetExitCodeProcess(h.get(), &c);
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
    TerminateProcess(antiga.get(), 0);
    WaitForSingleObject(antiga.get(), 5000);
  }
  // Nobody left: the wait answers at once.
  const auto t = Relogio::now();
  EXPECT_EQ(status(teste::iniciarProcesso(filho(), L"esperar"), 10000), 0);
  EXPECT_LT(segundosDesde(t), 5.0);
}

TEST(InstanciaWindows, AvisoDeSairEncerraACopiaEmUso) {
  const auto t0 = Relogio::now();
  avisarParaSair();  // nobody to tell: nothing happens, at once
  EXPECT_LT(segundosDesde(t0), 1.0);

  Handle copia = teste::iniciarProcesso(filho(), L"obedecer");
  ASSERT_TRUE(copia);
  // The event exists once the child armed its waiter.
  for (int i = 0; i < 100; ++i) {
    Handle e(OpenEventW(SYNCHRONIZE, FALSE, L"Local\\TocavisoSair"));
    if (e) break;
    Sleep(50);
  }
  const auto t = Relogio::now();
  avisarParaSair();
  EXPECT_EQ(status(copia, 5000), 0);
  EXPECT_GT(segundosDesde(t), 0.4);  // the half second the tray gets to remove its icon
  // The name is free again.
  EXPECT_EQ(status(teste::iniciarProcesso(filho(), L"ver"), 5000), 0);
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
