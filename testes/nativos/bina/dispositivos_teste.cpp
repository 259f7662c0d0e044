// The devices' answers to the identification probes, and the bytes of the Toptron clock.

#include <gtest/gtest.h>

#include "bina/dispositivos.hpp"

namespace tocaviso {
namespace {

const std::string kRegistro = "0123456789001133334444EXXXXXXXXXXXXXXXIYYYYYY";

TEST(ParserRespostas, Toptron) {
  EXPECT_TRUE(respostaToptron("G1A"));
  EXPECT_TRUE(respostaToptron(std::string_view("\x00\xffxxGEF\r", 8)));
  EXPECT_FALSE(respostaToptron("GF0"));  // the second character stops at E
  EXPECT_FALSE(respostaToptron("G1G"));
  EXPECT_FALSE(respostaToptron("g1a"));
  EXPECT_FALSE(respostaToptron(""));
}

TEST(ParserRespostas, IcBox) {
  EXPECT_TRUE(respostaIcBox("I\r\n"));
  EXPECT_TRUE(respostaIcBox("lixo\nO\r\n"));
  EXPECT_TRUE(respostaIcBox(kRegistro + "\r\n"));
  EXPECT_TRUE(respostaIcBox("F\r\n" + kRegistro + "\r\n"));
  EXPECT_FALSE(respostaIcBox("xI\r\n"));   // must begin the answer or follow a line feed
  EXPECT_FALSE(respostaIcBox("\rI\r\n"));  // a CR alone does not start a line here
  EXPECT_FALSE(respostaIcBox("I\n"));
  EXPECT_FALSE(respostaIcBox("x" + kRegistro + "\r\n"));
  std::string comLf = kRegistro;
  comLf[5] = '\n';  // a record cannot span a line feed
  EXPECT_FALSE(respostaIcBox(comLf + "\r\n"));
  std::string outroEvento = kRegistro;
  outroEvento[38] = 'X';
  EXPECT_FALSE(respostaIcBox(outroEvento + "\r\n"));
}

TEST(ParserRespostas, Modem) {
  EXPECT_TRUE(respostaModem("AT\r\r\nOK\r\n"));
  EXPECT_FALSE(respostaModem("ok"));
  EXPECT_FALSE(respostaModem("ERROR\r\n"));
}

TEST(ParserComandos, RelogioToptronEmBytesCrus) {
  // 5 March, 09:07:02 → 05 03 09 07 02 after the command byte "f".
  EXPECT_EQ(kComandoRelogioToptron, 'f');
  auto b = bytesRelogioToptron(5, 3, 9, 7, 2);
  EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{5, 3, 9, 7, 2}));
}

}  // namespace
}  // namespace tocaviso
