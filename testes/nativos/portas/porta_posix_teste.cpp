// The termios port of the native build against a pseudo-terminal: line settings, the read semantics
// the session relies on, exclusive open, and the hang-up of a device pulled out.
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "serial/serial.hpp"

namespace tocaviso {
namespace {

using namespace std::chrono_literals;
using RelogioMonotonico = std::chrono::steady_clock;

class SerialPosix : public ::testing::Test {
 protected:
  void SetUp() override {
    char nome[256];
    ASSERT_EQ(openpty(&mestre, &escravo, nome, nullptr, nullptr), 0);
    nomePty = nome;
    Resultado<std::unique_ptr<PortaSerial>> r = abrirPortaSerial(nome, 19200);
    ASSERT_TRUE(r.ok()) << r.erro().mensagem();
    porta = std::move(r).valor();
  }
  void TearDown() override {
    porta.reset();
    if (escravo >= 0) close(escravo);
    if (mestre >= 0) close(mestre);
  }
  void aparelhoEscreve(std::string_view s) {
    ASSERT_EQ(write(mestre, s.data(), s.size()), ssize_t(s.size()));
  }
  std::string aparelhoLe() {
    std::this_thread::sleep_for(50ms);
    char b[256];
    ssize_t n = read(mestre, b, sizeof b);
    return n > 0 ? std::string(b, size_t(n)) : "";
  }

  int mestre = -1, escravo = -1;
  std::string nomePty;
  std::unique_ptr<PortaSerial> porta;
};

TEST_F(SerialPosix, LeituraVoltaJaComOQueHaOuVaziaDepoisDoPrazo) {
  char b[kTamanhoLeitura];
  auto antes = RelogioMonotonico::now();
  Resultado<size_t> vazio = porta->ler(b, sizeof b);
  ASSERT_TRUE(vazio.ok());
  EXPECT_EQ(vazio.valor(), 0u);
  EXPECT_GE(RelogioMonotonico::now() - antes, 190ms);

  // Raw line: CR, LF, XON/XOFF and high bytes pass untouched.
  const std::string bruto("A01\r\n\x11\x13\xff", 8);
  aparelhoEscreve(bruto);
  std::this_thread::sleep_for(20ms);
  Resultado<size_t> cheio = porta->ler(b, sizeof b);
  ASSERT_TRUE(cheio.ok());
  EXPECT_EQ(std::string(b, cheio.valor()), bruto);

  ASSERT_TRUE(porta->escrever("h").ok());
  EXPECT_EQ(aparelhoLe(), "h");
}

TEST_F(SerialPosix, ModoDefineVelocidadeE8N1SemControleDeFluxo) {
  ASSERT_TRUE(porta->definirModo(57600).ok());
  termios t{};
  ASSERT_EQ(tcgetattr(escravo, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B57600));
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  // A speed without a termios constant is refused, so identification skips it.
  EXPECT_FALSE(porta->definirModo(28800).ok());
}

TEST_F(SerialPosix, SegundaAberturaFalha) { EXPECT_FALSE(abrirPortaSerial(nomePty, 19200).ok()); }

TEST_F(SerialPosix, AparelhoArrancadoFazALeituraFalhar) {
  close(mestre);
  mestre = -1;
  char b[kTamanhoLeitura];
  EXPECT_FALSE(porta->ler(b, sizeof b).ok());
}

}  // namespace
}  // namespace tocaviso
