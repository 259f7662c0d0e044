// The system's error texts as the log shows them: FormatMessageW's own words, without the line
// break Windows ends them with, and a plain fallback where no table has the code.
#include <windows.h>

#include <gtest/gtest.h>

#include "sistema/sistema.hpp"

namespace tocaviso::sistema {
namespace {

bool terminaLimpo(const std::string& s) {
  return !s.empty() && s.back() != '\n' && s.back() != '\r' && s.back() != ' ';
}

TEST(MensagemWindows, TextoDoSistemaSemQuebraNoFim) {
  const std::string m = mensagemDoSistema(ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(terminaLimpo(m)) << "[" << m << "]";
  EXPECT_EQ(m.find('\n'), std::string::npos) << m;
  EXPECT_EQ(mensagemDoSistema(0x2000FFFF), "erro 536936447 do Windows");
}

TEST(MensagemWindows, ModuloSemATabelaCaiNoSistema) {
  EXPECT_EQ(mensagemDoModulo("winhttp.dll", ERROR_FILE_NOT_FOUND),
            mensagemDoSistema(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(mensagemDoModulo("nao-carregado.dll", ERROR_FILE_NOT_FOUND),
            mensagemDoSistema(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(mensagemDoModulo("winhttp.dll", 0x2000FFFF), "") << "no table has it: empty";
}

}  // namespace
}  // namespace tocaviso::sistema
