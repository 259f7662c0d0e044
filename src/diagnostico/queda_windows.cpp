// Crash capture on Win32: an unhandled exception on any thread (SetUnhandledExceptionFilter is
// process-wide) or an uncaught C++ exception (std::terminate) writes the exception code, the
// faulting address as module + offset and a stack trace to the crash file and the standard error.
// The report is built in a fixed buffer: the heap may be what broke. dbghelp.dll is not a KnownDLL:
// it is loaded from the system folder when the capture is armed, never inside the handler (the
// loader's lock may be held by the thread that broke).
#include <windows.h>

#include <dbghelp.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>

#include "base/utf.hpp"
#include "diagnostico/queda.hpp"
#include "sistema/dll_windows.hpp"
#include "sistema/raii_windows.hpp"

namespace tocaviso {
namespace {

Handle arquivoQueda;  // lives until the process ends, on purpose
LONG jaCaiu = 0;

struct Relatorio {
  char texto[16384];
  size_t n = 0;
  void add(const char* fmt, ...) {
    if (n >= sizeof texto - 1) return;
    va_list a;
    va_start(a, fmt);
    int k = std::vsnprintf(texto + n, sizeof texto - n, fmt, a);
    va_end(a);
    if (k > 0) n = std::min(sizeof texto - 1, n + static_cast<size_t>(k));
  }
};
Relatorio relatorio;

// The stack-walking functions of dbghelp.dll, all or none.
struct Dbghelp {
  decltype(&SymSetOptions) symSetOptions = nullptr;
  decltype(&SymInitializeW) symInitialize = nullptr;
  decltype(&StackWalk64) stackWalk = nullptr;
  decltype(&SymFunctionTableAccess64) tabelaDeFuncoes = nullptr;
  decltype(&SymGetModuleBase64) baseDoModulo = nullptr;
  decltype(&SymFromAddr) symFromAddr = nullptr;
  bool pronto = false;
};
Dbghelp dbghelp;
std::optional<DllSistema> moduloDbghelp;  // lives until the process ends, on purpose

void carregarDbghelp() {
  if (dbghelp.pronto) return;
  auto dll = DllSistema::carregar("dbghelp.dll");
  if (!dll) return;  // the report then has the faulting address without the stack
  Dbghelp d;
  auto pegar = [&dll](auto& destino, const char* nome) {
    using F = std::remove_pointer_t<std::remove_reference_t<decltype(destino)>>;
    auto f = dll.valor().funcao<F>(nome);
    destino = f ? f.valor() : nullptr;
    return destino != nullptr;
  };
  if (!pegar(d.symSetOptions, "SymSetOptions") || !pegar(d.symInitialize, "SymInitializeW") ||
      !pegar(d.stackWalk, "StackWalk64") || !pegar(d.tabelaDeFuncoes, "SymFunctionTableAccess64") ||
      !pegar(d.baseDoModulo, "SymGetModuleBase64") || !pegar(d.symFromAddr, "SymFromAddr"))
    return;
  d.pronto = true;
  moduloDbghelp = std::move(dll.valor());
  dbghelp = d;
}

void emitir() {
  DWORD escrito = 0;
  if (arquivoQueda) {
    WriteFile(arquivoQueda.valor(), relatorio.texto, static_cast<DWORD>(relatorio.n), &escrito,
              nullptr);
    FlushFileBuffers(arquivoQueda.valor());
  }
  HANDLE erro = GetStdHandle(STD_ERROR_HANDLE);
  if (erro && erro != INVALID_HANDLE_VALUE)
    WriteFile(erro, relatorio.texto, static_cast<DWORD>(relatorio.n), &escrito, nullptr);
}

// "tocaviso.exe+0x1a2b", with the symbol name after it when the build carries symbols.
void descreverEndereco(HANDLE processo, DWORD64 endereco) {
  HMODULE modulo = nullptr;
  char nome[MAX_PATH] = "?";
  DWORD64 base = 0;
  if (GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(endereco), &modulo) &&
      modulo) {
    wchar_t caminho[MAX_PATH];
    DWORD k = GetModuleFileNameW(modulo, caminho, MAX_PATH);
    const wchar_t* barra = k ? std::wcsrchr(caminho, L'\\') : nullptr;
    const wchar_t* curto = barra ? barra + 1 : caminho;
    int m = k ? WideCharToMultiByte(CP_UTF8, 0, curto, -1, nome, sizeof nome, nullptr, nullptr) : 0;
    if (m <= 0) std::snprintf(nome, sizeof nome, "?");
    base = reinterpret_cast<DWORD64>(modulo);
  }
  relatorio.add("%s+0x%llx", nome, static_cast<unsigned long long>(endereco - base));
  alignas(SYMBOL_INFO) char memoria[sizeof(SYMBOL_INFO) + 256];
  auto* simbolo = reinterpret_cast<SYMBOL_INFO*>(memoria);
  simbolo->SizeOfStruct = sizeof(SYMBOL_INFO);
  simbolo->MaxNameLen = 255;
  DWORD64 deslocamento = 0;
  if (dbghelp.pronto && dbghelp.symFromAddr(processo, endereco, &deslocamento, simbolo))
    relatorio.add(" (%s+0x%llx)", simbolo->Name, static_cast<unsigned long long>(deslocamento));
}

void pilha(CONTEXT contexto) {
  if (!dbghelp.pronto) return;
  HANDLE processo = GetCurrentProcess();
  HANDLE linha = GetCurrentThread();
  dbghelp.symSetOptions(SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS);
  dbghelp.symInitialize(processo, nullptr, TRUE);
  STACKFRAME64 quadro{};
  quadro.AddrPC.Offset = contexto.Rip;
  quadro.AddrPC.Mode = AddrModeFlat;
  quadro.AddrFrame.Offset = contexto.Rbp;
  quadro.AddrFrame.Mode = AddrModeFlat;
  quadro.AddrStack.Offset = contexto.Rsp;
  quadro.AddrStack.Mode = AddrModeFlat;
  relatorio.add("pilha:\n");
  for (int i = 0; i < 64; ++i) {
    if (!dbghelp.stackWalk(IMAGE_FILE_MACHINE_AMD64, processo, linha, &quadro, &contexto, nullptr,
                           dbghelp.tabelaDeFuncoes, dbghelp.baseDoModulo, nullptr))
      break;
    if (quadro.AddrPC.Offset == 0) break;
    relatorio.add("  ");
    descreverEndereco(processo, quadro.AddrPC.Offset);
    relatorio.add("\n");
  }
}

LONG WINAPI filtro(EXCEPTION_POINTERS* e) {
  // A second fault while reporting (or on another thread at the same time) must not loop.
  if (InterlockedExchange(&jaCaiu, 1) != 0) return EXCEPTION_EXECUTE_HANDLER;
  const EXCEPTION_RECORD* r = e->ExceptionRecord;
  relatorio.add("exceção 0x%08lX na linha de execução %lu em ",
                static_cast<unsigned long>(r->ExceptionCode),
                static_cast<unsigned long>(GetCurrentThreadId()));
  descreverEndereco(GetCurrentProcess(), reinterpret_cast<DWORD64>(r->ExceptionAddress));
  relatorio.add("\n");
  if (r->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && r->NumberParameters >= 2)
    relatorio.add("acesso inválido (%s) ao endereço 0x%llx\n",
                  r->ExceptionInformation[0] ? "escrita" : "leitura",
                  static_cast<unsigned long long>(r->ExceptionInformation[1]));
  pilha(*e->ContextRecord);
  emitir();
  return EXCEPTION_EXECUTE_HANDLER;
}

void aoTerminar() {
  if (InterlockedExchange(&jaCaiu, 1) == 0) {
    relatorio.add("exceção C++ não tratada na linha de execução %lu",
                  static_cast<unsigned long>(GetCurrentThreadId()));
    if (auto x = std::current_exception()) {
      try {
        std::rethrow_exception(x);
      } catch (const std::exception& ex) {
        relatorio.add(": %s", ex.what());
      } catch (...) {
      }
    }
    relatorio.add("\n");
    CONTEXT c{};
    RtlCaptureContext(&c);
    pilha(c);
    emitir();
  }
  TerminateProcess(GetCurrentProcess(), 3);
}

}  // namespace

void armarCapturaDeQueda(const std::string& caminho) {
  Handle h(CreateFileW(largo(caminho).c_str(), FILE_APPEND_DATA,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return;
  arquivoQueda = std::move(h);
  carregarDbghelp();
  // No Windows error box: the shop's staff would not know what to do with it, and the report is in
  // the file.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(filtro);
  std::set_terminate(aoTerminar);
}

}  // namespace tocaviso
