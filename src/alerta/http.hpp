// The HTTP GET that the web alert needs, behind a small interface so the alert logic is tested with
// a scripted fake. http_windows.cpp brings the real client (WinHTTP); http_posix.cpp a plain-HTTP
// one.
#pragma once

#include <memory>
#include <string>

#include "base/resultado.hpp"
#include "estado/estado.hpp"

namespace tocaviso {

// Only the start of a body is ever used: the log shows it, nothing else reads it.
inline constexpr size_t kLimiteCorpoGuardado = 300;
// Read and dropped after the kept part, so a keep-alive connection can be reused without letting a
// server make us read forever.
inline constexpr size_t kLimiteCorpoDescartado = 1048576;

struct RespostaHttp {
  int status = 0;
  std::string inicio;  // the first bytes of the body, at most kLimiteCorpoGuardado, as received
};

// Why no status line arrived (bad URL, name resolution, connection, TLS, time-out, too many
// redirects): what the user is told of the alert, and the text for the log.
struct FalhaHttp {
  FalhaAviso tipo = FalhaAviso::Outra;
  std::string mensagem;
};
using ResultadoHttp = Resultado<RespostaHttp, FalhaHttp>;

// One GET with the program's User-Agent, redirects followed and a total time-out. Safe for
// concurrent use from several alert threads.
class ClienteHttp {
 public:
  virtual ~ClienteHttp() = default;
  virtual ResultadoHttp obter(const std::string& url) = 0;
};

// The program's one client, made on first use and kept for the whole run.
ClienteHttp& clientePrograma();

}  // namespace tocaviso
