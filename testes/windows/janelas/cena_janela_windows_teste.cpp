// Where a scene opens on this machine's screen: the work area of the monitor under a point and
// that monitor's own scale, read as Windows gives them to a per-monitor aware program.
#include <windows.h>

#include <shellscalingapi.h>

#include <gtest/gtest.h>

#include "janelas/cena_disposicao.hpp"
#include "janelas/cena_janela_windows.hpp"

namespace tocaviso {
namespace {

Retangulo areaDe(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  EXPECT_TRUE(GetMonitorInfoW(monitor, &info));
  return {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
}

bool igual(const Retangulo& a, const Retangulo& b) {
  return a.esquerda == b.esquerda && a.topo == b.topo && a.direita == b.direita && a.base == b.base;
}

// The monitor's DPI as shcore.dll reports it, where it exists (Windows 8.1 on, and Wine).
int dpiEsperado(HMONITOR monitor) {
  HDC tela = GetDC(nullptr);
  int dpi = tela ? GetDeviceCaps(tela, LOGPIXELSY) : 96;
  if (tela) ReleaseDC(nullptr, tela);
  if (HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    auto f = reinterpret_cast<decltype(GetDpiForMonitor)*>(
        reinterpret_cast<void (*)()>(GetProcAddress(shcore, "GetDpiForMonitor")));
    UINT x = 0, y = 0;
    if (f && SUCCEEDED(f(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && y > 0) dpi = static_cast<int>(y);
    FreeLibrary(shcore);
  }
  return dpi;
}

TEST(LugarDaCena, AreaEEscalaDoMonitorSobOPonto) {
  const POINT dentro{10, 10};
  const HMONITOR monitor = MonitorFromPoint(dentro, MONITOR_DEFAULTTOPRIMARY);
  ASSERT_NE(monitor, nullptr);
  const LugarDaCena lugar = lugarDaCena(&dentro);
  EXPECT_TRUE(igual(lugar.area, areaDe(monitor)));
  EXPECT_GT(lugar.area.altura(), 0);
  EXPECT_DOUBLE_EQ(lugar.escala, dpiEsperado(monitor) / 96.0);

  // A point on no monitor, and no point at all: the primary monitor's.
  const POINT fora{-30000, -30000};
  const HMONITOR primario = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  EXPECT_TRUE(igual(lugarDaCena(&fora).area, areaDe(primario)));
  RECT r{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0));
  const LugarDaCena semPonto = lugarDaCena(nullptr);
  EXPECT_TRUE(igual(semPonto.area, Retangulo{r.left, r.top, r.right, r.bottom}));
  EXPECT_GE(semPonto.escala, 1.0);
}

}  // namespace
}  // namespace tocaviso
