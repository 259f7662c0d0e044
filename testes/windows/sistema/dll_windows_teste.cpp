// Loading a system DLL at run time: found in System32, a missing one or a missing export is an
// error value naming what was asked for, and the typed export is callable.
#include <windows.h>

#include <winhttp.h>

#include <gtest/gtest.h>

#include "sistema/dll_windows.hpp"

namespace tocaviso {
namespace {

TEST(DllSistemaWindows, CarregaDoSistemaEAchaAFuncaoTipada) {
  auto dll = DllSistema::carregar("winhttp.dll");
  ASSERT_TRUE(dll.ok()) << dll.erro().mensagem();
  auto verificar = dll.valor().funcao<decltype(WinHttpCheckPlatform)>("WinHttpCheckPlatform");
  ASSERT_TRUE(verificar.ok()) << verificar.erro().mensagem();
  (void)verificar.valor()();  // callable through the SDK's own type

  auto falta = dll.valor().funcao<decltype(WinHttpCheckPlatform)>("NaoExisteAqui");
  ASSERT_FALSE(falta.ok());
  EXPECT_NE(falta.erro().mensagem().find("winhttp.dll!NaoExisteAqui"), std::string::npos)
      << falta.erro().mensagem();
}

TEST(DllSistemaWindows, DllQueNaoEstaNoSistemaEhErro) {
  auto dll = DllSistema::carregar("tocaviso-nao-existe.dll");
  ASSERT_FALSE(dll.ok());
  EXPECT_NE(dll.erro().mensagem().find("LoadLibraryEx tocaviso-nao-existe.dll"), std::string::npos)
      << dll.erro().mensagem();
}

}  // namespace
}  // namespace tocaviso
