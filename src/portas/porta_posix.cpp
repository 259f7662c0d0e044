// The serial port for the native build, over termios: the same line settings and read semantics as
// on Windows, so the native tools and tests can drive a real tty or a pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "portas/porta.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

Erro erroSistema(int codigo) {
  return Erro(sistema::mensagemDoSistema(static_cast<unsigned long>(codigo)));
}

bool constanteVelocidade(int baud, speed_t& saida) {
  switch (baud) {
    case 1200:
      saida = B1200;
      return true;
    case 2400:
      saida = B2400;
      return true;
    case 4800:
      saida = B4800;
      return true;
    case 9600:
      saida = B9600;
      return true;
    case 19200:
      saida = B19200;
      return true;
    case 38400:
      saida = B38400;
      return true;
    case 57600:
      saida = B57600;
      return true;
    case 115200:
      saida = B115200;
      return true;
    default:
      return false;  // 28800 has no termios constant; the caller skips such a speed
  }
}

class PortaPosix final : public PortaSerial {
 public:
  explicit PortaPosix(int fd) : fd_(fd) {
    // Without the pipe a read cannot be interrupted; it still ends at its time-out.
    if (::pipe2(aviso_, O_CLOEXEC | O_NONBLOCK) != 0) aviso_[0] = aviso_[1] = -1;
  }
  ~PortaPosix() override {
    ::close(fd_);
    if (aviso_[0] >= 0) ::close(aviso_[0]);
    if (aviso_[1] >= 0) ::close(aviso_[1]);
  }
  PortaPosix(const PortaPosix&) = delete;
  PortaPosix& operator=(const PortaPosix&) = delete;

  Status definirModo(int baud) override {
    speed_t v;
    if (!constanteVelocidade(baud, v))
      return Erro("velocidade não suportada: " + std::to_string(baud));
    termios t{};
    if (tcgetattr(fd_, &t) != 0) return erroSistema(errno);
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // Timing is poll's job; read itself never waits.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, v);
    cfsetospeed(&t, v);
    if (tcsetattr(fd_, TCSANOW, &t) != 0) return erroSistema(errno);
    // A pseudo-terminal has no modem lines; only a real port can refuse this, and then nothing
    // better can be done than to go on.
    int linhas = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(fd_, TIOCMBIS, &linhas);
    return sucesso();
  }

  Status definirTempoLeitura(std::chrono::milliseconds prazo) override {
    prazo_ = prazo;
    return sucesso();
  }

  Resultado<size_t> ler(char* destino, size_t n) override {
    // The pipe is never drained: once interrupted, every read sees it.
    pollfd pf[2] = {{fd_, POLLIN, 0}, {aviso_[0], POLLIN, 0}};
    int r;
    do {
      r = ::poll(pf, aviso_[0] >= 0 ? 2 : 1, static_cast<int>(prazo_.count()));
    } while (r < 0 && errno == EINTR);
    if (r < 0) return erroSistema(errno);
    if (pf[1].revents & POLLIN) return Erro("leitura interrompida");
    if (r == 0) return size_t{0};
    if (pf[0].revents & POLLNVAL) return erroSistema(EBADF);
    ssize_t lidos;
    do {
      lidos = ::read(fd_, destino, n);
    } while (lidos < 0 && errno == EINTR);
    if (lidos < 0) return erroSistema(errno);
    // Readable with nothing to read is a hang-up: the device is gone.
    if (lidos == 0) return erroSistema(EIO);
    return static_cast<size_t>(lidos);
  }

  Status escrever(std::string_view bytes) override {
    while (!bytes.empty()) {
      ssize_t e = ::write(fd_, bytes.data(), bytes.size());
      if (e < 0 && errno == EINTR) continue;
      if (e < 0) return erroSistema(errno);
      bytes.remove_prefix(static_cast<size_t>(e));
    }
    return sucesso();
  }

  void interromper() override {
    if (aviso_[1] >= 0) (void)!::write(aviso_[1], "x", 1);
  }

 private:
  int fd_;
  int aviso_[2] = {-1, -1};  // a pipe whose one byte interrupts the reads
  std::chrono::milliseconds prazo_ = kTempoLeitura;
};

}  // namespace

Resultado<std::unique_ptr<PortaSerial>> abrirPortaSerial(const std::string& nome, int baud) {
  int fd = ::open(nome.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return erroSistema(errno);
  auto p = std::make_unique<PortaPosix>(fd);
  // TIOCEXCL makes later opens fail with EBUSY, as an exclusive open does on Windows, but root is
  // exempt from it; the lock holds for every opener that asks for it too.
  if (ioctl(fd, TIOCEXCL) != 0) return erroSistema(errno);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return erroSistema(errno);
  if (Status s = p->definirModo(baud); !s) return s.erro();
  return std::unique_ptr<PortaSerial>(std::move(p));
}

}  // namespace tocaviso
