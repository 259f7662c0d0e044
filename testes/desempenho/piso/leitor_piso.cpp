// The floor that the per-call figures are measured beside: the least a program must do to turn a
// modem's caller-ID line into a GET. One thread reads the port and, for each "NMBR = " line, sends
// the GET synchronously on the process's one WinHTTP session, reading the body to its end so the
// connection is reused. No parser, no queue, no retries. The port is read as the program reads it:
// under Wine a plain ReadFile with time-outs wakes tens of milliseconds after the bytes came, a
// pending overlapped one-byte read wakes at once.
// Usage: leitor_piso.exe COM9 "http://127.0.0.1:8080/alertas/ligacao/{numero}"
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/utf.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/winhttp_windows.hpp"

namespace {

using namespace tocaviso;

bool get(const sistema::WinHttp& w, HINTERNET sessao, const std::wstring& url) {
  URL_COMPONENTS p{};
  p.dwStructSize = sizeof p;
  p.dwHostNameLength = p.dwUrlPathLength = p.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!w.separarUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &p)) return false;
  const std::wstring host(p.lpszHostName, p.dwHostNameLength);
  const std::wstring caminho(p.lpszUrlPath, p.dwUrlPathLength);
  HandleInternet conexao(w.conectar(sessao, host.c_str(), p.nPort, 0));
  HandleInternet pedido(w.abrirPedido(
      conexao.valor(), L"GET", caminho.c_str(), nullptr, WINHTTP_NO_REFERER,
      WINHTTP_DEFAULT_ACCEPT_TYPES, p.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
  if (!pedido || !w.enviar(pedido.valor(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, nullptr, 0, 0, 0) ||
      !w.receberResposta(pedido.valor(), nullptr))
    return false;
  char buf[4096];
  DWORD lidos = 0;
  while (w.lerDados(pedido.valor(), buf, sizeof buf, &lidos) && lidos > 0) {
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "uso: leitor_piso COM9 URL-com-{numero}\n");
    return 2;
  }
  const auto& w = sistema::winHttp();
  if (!w) {
    std::fprintf(stderr, "%s\n", w.erro().mensagem().c_str());
    return 1;
  }
  const std::wstring nome = std::wstring(L"\\\\.\\") + argv[1];
  Handle porta(CreateFileW(nome.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_FLAG_OVERLAPPED, nullptr));
  if (!porta) {
    std::fprintf(stderr, "não abriu a porta\n");
    return 1;
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  GetCommState(porta.valor(), &dcb);
  dcb.BaudRate = 19200;
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  SetCommState(porta.valor(), &dcb);
  COMMTIMEOUTS t{MAXDWORD, 0, 0, 0, 0};  // a read returns at once with what is there
  SetCommTimeouts(porta.valor(), &t);
  HandleInternet sessao(w.valor().abrir(L"leitor_piso", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                        WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  const std::wstring modelo = argv[2];
  const size_t marca = modelo.find(L"{numero}");
  std::printf("pronto\n");
  std::fflush(stdout);

  Handle evento(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::string linha;
  char b[256];
  for (;;) {
    // One byte pending until it comes, then whatever else is already there.
    OVERLAPPED ov{};
    ov.hEvent = evento.valor();
    ResetEvent(evento.valor());
    DWORD n = 0;
    if (!ReadFile(porta.valor(), b, 1, nullptr, &ov) && GetLastError() != ERROR_IO_PENDING)
      return 1;
    if (!GetOverlappedResult(porta.valor(), &ov, &n, TRUE)) return 1;
    if (n == 0) continue;
    DWORD erros = 0;
    COMSTAT estado{};
    ClearCommError(porta.valor(), &erros, &estado);
    if (estado.cbInQue > 0) {
      OVERLAPPED resto{};
      resto.hEvent = evento.valor();
      ResetEvent(evento.valor());
      DWORD mais = 0;
      const DWORD quer = std::min<DWORD>(estado.cbInQue, sizeof b - 1);
      if (ReadFile(porta.valor(), b + 1, quer, nullptr, &resto) ||
          GetLastError() == ERROR_IO_PENDING)
        GetOverlappedResult(porta.valor(), &resto, &mais, TRUE);
      n += mais;
    }
    for (DWORD i = 0; i < n; ++i) {
      if (b[i] != '\n') {
        linha.push_back(b[i]);
        continue;
      }
      if (linha.rfind("NMBR = ", 0) == 0) {
        std::wstring numero;
        for (char c : linha)
          if (c >= '0' && c <= '9') numero.push_back(static_cast<wchar_t>(c));
        std::wstring url = modelo;
        if (marca != std::wstring::npos) url.replace(marca, 8, numero);
        (void)get(w.valor(), sessao.valor(), url);
      }
      linha.clear();
    }
  }
}
