// The standard streams of the native build: plain file descriptors.
#include <unistd.h>

#include <cerrno>

#include "sistema/console.hpp"

namespace tocaviso::sistema {

void escreverConsole(Fluxo fluxo, std::string_view texto) {
  const int fd = fluxo == Fluxo::Erro ? STDERR_FILENO : STDOUT_FILENO;
  while (!texto.empty()) {
    const ssize_t n = ::write(fd, texto.data(), texto.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    texto.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace tocaviso::sistema
