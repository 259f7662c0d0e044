// The termios port of the native build against a pseudo-terminal: line settings, the read semantics
// the session relies on, exclusive open, and the hang-up of a device pulled out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "serial/serial.hpp"

namespace tocaviso {
namespace {

using namespace std::chrono_literals;
using Relogio_ = std::chrono::steady_clock;

class SerialPosix : public ::testing::Test {
 protected:
  void SetUp() override {
    char nome[256];
    ASSERT_EQ(openpty(&mestre_, &escravo_, nome, nullptr, nullptr), 0);
    nome_ = nome;
    Resultado<std::unique_ptr<PortaSerial>> r = AbrirPortaSerial(nome_, 19200);
    ASSERT_TRUE(r.ok()) << r.erro().Mensagem();
    porta_ = std::move(r).valor();
  }
  void TearDown() override {
    porta_.reset();
    if (escravo_ >= 0) close(escravo_);
    if (mestre_ >= 0) close(mestre_);
  }
  void aparelhoEscreve(std::string_view s) { ASSERT_EQ(write(mestre_, s.data(), s.size()), ssize_t(s.size())); }
  std::string aparelhoLe() {
    std::this_thread::sleep_for(50ms);
    char b[256];
    ssize_t n = read(mestre_, b, sizeof b);
    return n > 0 ? std::string(b, size_t(n)) : "";
  }

  int mestre_ = -1, escravo_ = -1;
  std::string nome_;
  std::unique_ptr<PortaSerial> porta_;
};

TEST_F(SerialPosix, LeituraVoltaJaComOQueHaOuVaziaDepoisDoPrazo) {
  char b[tamanhoLeitura];
  auto antes = Relogio_::now();
  Resultado<size_t> vazio = porta_->Ler(b, sizeof b);
  ASSERT_TRUE(vazio.ok());
  EXPECT_EQ(vazio.valor(), 0u);
  EXPECT_GE(Relogio_::now() - antes, 190ms);

  // Raw line: CR, LF, XON/XOFF and high bytes pass untouched.
  const std::string bruto("A01\r\n\x11\x13\xff", 8);
  aparelhoEscreve(bruto);
  std::this_thread::sleep_for(20ms);
  Resultado<size_t> cheio = porta_->Ler(b, sizeof b);
  ASSERT_TRUE(cheio.ok());
  EXPECT_EQ(std::string(b, cheio.valor()), bruto);

  ASSERT_TRUE(porta_->Escrever("h").ok());
  EXPECT_EQ(aparelhoLe(), "h");
}

TEST_F(SerialPosix, ModoDefineVelocidadeE8N1SemControleDeFluxo) {
  ASSERT_TRUE(porta_->DefinirModo(57600).ok());
  termios t{};
  ASSERT_EQ(tcgetattr(escravo_, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), speed_t(B57600));
  EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  // A speed without a termios constant is refused, so identification skips it.
  EXPECT_FALSE(porta_->DefinirModo(28800).ok());
}

TEST_F(SerialPosix, SegundaAberturaFalha) {
  EXPECT_FALSE(AbrirPortaSerial(nome_, 19200).ok());
}

TEST_F(SerialPosix, AparelhoArrancadoFazALeituraFalhar) {
  close(mestre_);
  mestre_ = -1;
  char b[tamanhoLeitura];
  EXPECT_FALSE(porta_->Ler(b, sizeof b).ok());
}

}  // namespace
}  // namespace tocaviso
