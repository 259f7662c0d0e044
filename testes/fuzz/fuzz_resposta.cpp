// The web system's answer: any status and body through the alert and its log lines, and any bytes
// as a raw HTTP answer (status line, headers, body) through the native client from a loopback
// server. What is logged of it is one clean line each; success only for a status below 300; a
// client error is asked once, a server error at most three times.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "alerta/aviso.hpp"
#include "alerta/http.hpp"
#include "base/cadeias.hpp"
#include "base/utf.hpp"
#include "diagnostico/log.hpp"

namespace {

using namespace tocaviso;

class Roteiro final : public ClienteHttp {
 public:
  explicit Roteiro(RespostaHttp r) : r_(std::move(r)) {}
  ResultadoHttp obter(const std::string&) override {
    ++pedidos;
    return r_;
  }
  int pedidos = 0;

 private:
  RespostaHttp r_;
};

// A loopback server that answers every connection with the bytes of the current input.
class Servidor {
 public:
  Servidor() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 16) != 0)
      std::abort();
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    porta_ = ntohs(a.sin_port);
    std::thread([this] { servir(); }).detach();
  }
  void responder(std::string_view bytes) {
    std::lock_guard t(mu_);
    resposta_ = bytes;
  }
  int porta() const { return porta_; }

 private:
  void servir() {
    for (;;) {
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) continue;
      std::string pedido;
      char b[1024];
      while (pedido.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(c, b, sizeof b, 0);
        if (n <= 0) break;
        pedido.append(b, static_cast<size_t>(n));
      }
      std::string r;
      {
        std::lock_guard t(mu_);
        r = resposta_;
      }
      for (size_t i = 0; i < r.size();) {
        ssize_t n = send(c, r.data() + i, r.size() - i, MSG_NOSIGNAL);
        if (n <= 0) break;
        i += static_cast<size_t>(n);
      }
      close(c);
    }
  }
  int fd_ = -1;
  int porta_ = 0;
  std::mutex mu_;
  std::string resposta_;
};

bool linhaLimpa(std::string_view l) {
  if (l.empty() || l.find('\n') != l.size() - 1) return false;
  for (size_t i = 0; i + 1 < l.size();) {
    const PontoUtf8 p = lerUtf8(l, i);
    if (!p.valido || p.ponto < 0x20 || p.ponto == 0x7F || (p.ponto >= 0x80 && p.ponto < 0xA0))
      return false;
    i += p.tamanho;
  }
  return true;
}

void alertar(const RespostaHttp& r) {
  std::vector<std::string> linhas;
  definirDestinoLog([&](std::string_view l) { linhas.emplace_back(l); });
  Config cfg;
  cfg.tenant = "loja";
  cfg.url = "http://127.0.0.1/alertas/{numero}";
  Roteiro http(r);
  Status s = notificarCom("1133334444", cfg, http, [](std::chrono::milliseconds) {});
  definirDestinoLog(nullptr);
  if (s.ok() != (r.status < 300)) std::abort();
  const int esperados = r.status < 500 ? 1 : 3;
  if (http.pedidos != esperados) std::abort();
  for (const std::string& l : linhas)
    if (!linhaLimpa(l)) std::abort();
  const std::string texto = juntarEspacos(r.inicio);
  if (!texto.empty() && (texto.front() == ' ' || texto.back() == ' ')) std::abort();
  if (texto.find("  ") != std::string::npos) std::abort();
}

// A redirect elsewhere would leave the loopback: such answers are not tried.
bool saiDaMaquina(std::string_view bytes) {
  const std::string m = minusculas(std::string(bytes.substr(0, bytes.find("\r\n\r\n"))));
  for (size_t i = 0; (i = m.find("location:", i)) != std::string::npos; ++i) {
    size_t v = i + 9;
    while (v < m.size() && m[v] == ' ') ++v;
    if (m.compare(v, 1, "/") != 0) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho < 3 || tamanho > 8192) return 0;
  const std::string_view resto(reinterpret_cast<const char*>(dados) + 3, tamanho - 3);
  if (dados[0] % 4 != 0) {
    // Any status the system's client could report, any body start.
    RespostaHttp r;
    r.status = static_cast<int16_t>(dados[1] | (dados[2] << 8));
    r.inicio = std::string(resto.substr(0, kLimiteCorpoGuardado));
    alertar(r);
    return 0;
  }
  if (saiDaMaquina(resto)) return 0;
  static Servidor servidor;
  servidor.responder(resto);
  definirDestinoLog(nullptr);
  ResultadoHttp r =
      clientePrograma().obter("http://127.0.0.1:" + std::to_string(servidor.porta()) + "/a");
  if (!r) {
    if (!linhaLimpa(linhaDeLog(std::tm{}, formatar("ERRO: %s", r.erro().mensagem)))) std::abort();
    return 0;
  }
  if (r.valor().status < 100 || r.valor().status > 999) std::abort();
  if (r.valor().inicio.size() > kLimiteCorpoGuardado) std::abort();
  alertar(r.valor());
  return 0;
}
