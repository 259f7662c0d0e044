// winhttp.dll, loaded once for the process from the system folder (see dll_windows.hpp), with the
// functions the program calls resolved once. Windows-only header.
#pragma once

#include <windows.h>

#include <winhttp.h>

#include "base/resultado.hpp"

namespace tocaviso::sistema {

// Each export with the type the SDK declares for it.
struct WinHttp {
  decltype(WinHttpOpen)* abrir;
  decltype(WinHttpConnect)* conectar;
  decltype(WinHttpOpenRequest)* abrirPedido;
  decltype(WinHttpSetOption)* definirOpcao;
  decltype(WinHttpSetStatusCallback)* definirAvisoDeEstado;
  decltype(WinHttpSetTimeouts)* definirTempos;
  decltype(WinHttpSendRequest)* enviar;
  decltype(WinHttpReceiveResponse)* receberResposta;
  decltype(WinHttpQueryHeaders)* consultarCabecalhos;
  decltype(WinHttpQueryDataAvailable)* consultarDisponivel;
  decltype(WinHttpReadData)* lerDados;
  decltype(WinHttpCrackUrl)* separarUrl;
  decltype(WinHttpCloseHandle)* fechar;
};

// Loaded on the first call and kept until the process ends: an alert may still be running while it
// exits. The error says which load or export failed, and is the same on every call.
[[nodiscard]] const Resultado<WinHttp>& winHttp();

}  // namespace tocaviso::sistema
