// Crash capture for the native build: uncaught C++ exceptions and fatal signals are written to the
// crash file with a backtrace. The signal handler runs only async-signal-safe calls: write(2),
// signal and raise, number formatting by hand, and backtrace/backtrace_symbols_fd, which glibc does
// not list as safe but which neither allocate nor lock once the first call has loaded the unwinder
// (libgcc_s); that first call is made when the capture is armed, outside any handler.
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <string>

#include "diagnostico/queda.hpp"

namespace tocaviso {
namespace {

constexpr int kQuadros = 64;

// Set before the handlers are, read by them: a plain int is all a handler may rely on.
volatile sig_atomic_t fdQueda = -1;

void escrever(const char* s, size_t n) {
  if (fdQueda >= 0) (void)!::write(fdQueda, s, n);
  (void)!::write(2, s, n);
}

void pilha() {
  void* quadros[kQuadros];
  const int n = backtrace(quadros, kQuadros);
  if (fdQueda >= 0) backtrace_symbols_fd(quadros, n, fdQueda);
  backtrace_symbols_fd(quadros, n, 2);
}

void aoSinal(int sinal) {
  // "sinal fatal N\n" without snprintf, which may allocate or take the locale lock.
  char b[32] = "sinal fatal ";
  size_t n = sizeof "sinal fatal " - 1;
  char digitos[12];
  size_t k = 0;
  unsigned v = sinal < 0 ? 0u : static_cast<unsigned>(sinal);
  do {
    digitos[k++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0 && k < sizeof digitos);
  while (k > 0) b[n++] = digitos[--k];
  b[n++] = '\n';
  escrever(b, n);
  pilha();
  ::signal(sinal, SIG_DFL);
  ::raise(sinal);
}

// Runs through std::terminate, in the failing thread's normal context: allocating is allowed here.
void aoTerminar() {
  std::string texto = "exceção C++ não tratada";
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
  // The warm-up that makes backtrace safe inside the handler (see the top of the file).
  void* quadros[kQuadros];
  (void)backtrace(quadros, kQuadros);
  if (fdQueda >= 0) ::close(fdQueda);
  fdQueda = fd;
  std::set_terminate(aoTerminar);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) ::signal(s, aoSinal);
}

}  // namespace tocaviso
