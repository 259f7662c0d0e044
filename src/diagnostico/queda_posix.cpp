// Crash capture for the native build: uncaught C++ exceptions and fatal signals are written to the
// crash file with a backtrace. Only async-signal-safe calls run inside the signal handler.
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "diagnostico/queda.hpp"

namespace tocaviso {
namespace {

int fdQueda = -1;

void escrever(const char* s, size_t n) {
  if (fdQueda >= 0) (void)!::write(fdQueda, s, n);
  (void)!::write(2, s, n);
}

void pilha() {
  void* quadros[64];
  int n = backtrace(quadros, 64);
  if (fdQueda >= 0) backtrace_symbols_fd(quadros, n, fdQueda);
  backtrace_symbols_fd(quadros, n, 2);
}

void aoSinal(int sinal) {
  char b[64];
  int n = std::snprintf(b, sizeof b, "sinal fatal %d\n", sinal);
  escrever(b, static_cast<size_t>(n));
  pilha();
  ::signal(sinal, SIG_DFL);
  ::raise(sinal);
}

void aoTerminar() {
  const char* oque = "exceção C++ não tratada";
  std::string texto = oque;
  if (auto e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      texto += std::string(": ") + x.what();
    } catch (...) {
    }
  }
  texto += "\n";
  escrever(texto.data(), texto.size());
  pilha();
  std::abort();
}

}  // namespace

void armarCapturaDeQueda(const std::string& caminho) {
  int fd = ::open(caminho.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  if (fdQueda >= 0) ::close(fdQueda);
  fdQueda = fd;
  std::set_terminate(aoTerminar);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(s, aoSinal);
}

}  // namespace tocaviso
