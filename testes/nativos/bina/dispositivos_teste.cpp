// The devices' answers to the identification probes, and the bytes of the Toptron clock.

#include <gtest/gtest.h>

#include "bina/dispositivos.hpp"

namespace tocaviso {
namespace {

const std::string kRegistro = "0123456789001133334444EXXXXXXXXXXXXXXXIYYYYYY";

TEST(ParserRespostas, Toptron) {
  EXPECT_TRUE(ehRespostaToptron("G1A"));
  EXPECT_TRUE(ehRespostaToptron(std::string_view("\x00\xffxxGEF\r", 8)));
  EXPECT_FALSE(ehRespostaToptron("GF0"));  // the second character stops at E
  EXPECT_FALSE(ehRespostaToptron("G1G"));
  EXPECT_FALSE(ehRespostaToptron("g1a"));
  EXPECT_FALSE(ehRespostaToptron(""));
}

TEST(ParserRespostas, IcBox) {
  EXPECT_TRUE(ehRespostaIcBox("I\r\n"));
  EXPECT_TRUE(ehRespostaIcBox("lixo\nO\r\n"));
  EXPECT_TRUE(ehRespostaIcBox(kRegistro + "\r\n"));
  EXPECT_TRUE(ehRespostaIcBox("F\r\n" + kRegistro + "\r\n"));
  EXPECT_FALSE(ehRespostaIcBox("xI\r\n"));   // must begin the answer or follow a line feed
  EXPECT_FALSE(ehRespostaIcBox("\rI\r\n"));  // a CR alone does not start a line here
  EXPECT_FALSE(ehRespostaIcBox("I\n"));
  EXPECT_FALSE(ehRespostaIcBox("x" + kRegistro + "\r\n"));
  std::string comLf = kRegistro;
  comLf[5] = '\n';  // a record cannot span a line feed
  EXPECT_FALSE(ehRespostaIcBox(comLf + "\r\n"));
  std::string outroEvento = kRegistro;
  outroEvento[38] = 'X';
  EXPECT_FALSE(ehRespostaIcBox(outroEvento + "\r\n"));
}

TEST(ParserRespostas, Modem) {
  EXPECT_TRUE(ehRespostaModem("AT\r\r\nOK\r\n"));
  EXPECT_FALSE(ehRespostaModem("ok"));
  EXPECT_FALSE(ehRespostaModem("ERROR\r\n"));
}

TEST(ParserComandos, RelogioToptronEmBytesCrus) {
  // 5 March, 09:07:02 → 05 03 09 07 02 after the command byte "f".
  EXPECT_EQ(kComandoRelogioToptron, 'f');
  auto b = bytesRelogioToptron(5, 3, 9, 7, 2);
  EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{5, 3, 9, 7, 2}));
}

}  // namespace
}  // namespace tocaviso
