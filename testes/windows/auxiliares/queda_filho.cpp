// A child process that arms the crash capture and then really crashes, in the way its first
// argument names: "acesso" (an access violation on a second thread) or "cxx" (an uncaught C++
// exception). "dormir" just stays alive for a while, to stand for a running installed copy.
#include <windows.h>

#include <stdexcept>
#include <thread>

#include "base/utf.hpp"
#include "diagnostico/queda.hpp"

namespace {

__attribute__((noinline)) void escreverEmNulo(volatile int* p) { *p = 42; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wstring(argv[1]) == L"dormir") {
    Sleep(20000);
    return 0;
  }
  if (argc < 3) return 2;
  tocaviso::armarCapturaDeQueda(tocaviso::estreito(argv[2]));
  std::wstring modo = argv[1];
  if (modo == L"acesso") {
    std::thread([] { escreverEmNulo(nullptr); }).join();
  } else if (modo == L"cxx") {
    throw std::runtime_error("configuração corrompida");
  }
  return 0;
}
