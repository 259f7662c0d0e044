// The process's one load of winhttp.dll and its exports.
#include "sistema/winhttp_windows.hpp"

#include "sistema/dll_windows.hpp"

namespace tocaviso::sistema {

namespace {

// Fills a table of typed function pointers from one loaded library and gives every caller the same
// result. Each export is resolved into its own field, and a failed load or lookup turns the whole
// result into an error, so no caller receives a half-filled table.
template <class F>
Status resolver(const DllSistema& dll, const char* simbolo, F*& destino) {
  Resultado<F*> f = dll.funcao<F>(simbolo);
  if (!f) return f.erro();
  destino = f.valor();
  return sucesso();
}

Resultado<WinHttp> carregar() {
  // Never freed: the functions are used until the process ends.
  static Resultado<DllSistema>* dll =
      new Resultado<DllSistema>(DllSistema::carregar("winhttp.dll"));
  if (!*dll) return dll->erro();
  const DllSistema& d = dll->valor();
  WinHttp w{};
  // The braced list runs all the lookups, left to right, before the loop checks any; the first
  // failure in that order is returned.
  for (Status s :
       {resolver(d, "WinHttpOpen", w.abrir), resolver(d, "WinHttpConnect", w.conectar),
        resolver(d, "WinHttpOpenRequest", w.abrirPedido),
        resolver(d, "WinHttpSetOption", w.definirOpcao),
        resolver(d, "WinHttpSetStatusCallback", w.definirAvisoDeEstado),
        resolver(d, "WinHttpSetTimeouts", w.definirTempos),
        resolver(d, "WinHttpSendRequest", w.enviar),
        resolver(d, "WinHttpReceiveResponse", w.receberResposta),
        resolver(d, "WinHttpQueryHeaders", w.consultarCabecalhos),
        resolver(d, "WinHttpQueryDataAvailable", w.consultarDisponivel),
        resolver(d, "WinHttpReadData", w.lerDados), resolver(d, "WinHttpCrackUrl", w.separarUrl),
        resolver(d, "WinHttpCloseHandle", w.fechar)}) {
    if (!s) return s.erro();
  }
  return w;
}

}  // namespace

const Resultado<WinHttp>& winHttp() {
  // Initialising a local static is thread-safe, so simultaneous first callers wait for a single
  // load. A failure is kept too and not retried.
  static const Resultado<WinHttp>* w = new Resultado<WinHttp>(carregar());
  return *w;
}

}  // namespace tocaviso::sistema
