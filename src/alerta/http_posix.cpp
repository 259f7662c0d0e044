// The HTTP client of the native build: plain HTTP over sockets, enough for the tools and the tests
// against a local server. HTTPS is the Windows client's job and is refused here with a clear error.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <utility>

#include "alerta/http.hpp"
#include "base/formatar.hpp"
#include "base/produto.hpp"

namespace tocaviso {

namespace {

using Tempo = std::chrono::steady_clock;
// Counted once per obter call, so a chain of redirects shares these ten seconds instead of
// starting afresh at each hop.
constexpr std::chrono::seconds kPrazoTotal{10};
constexpr int kMaximoRedirecionamentos = 10;
// Tested before each read while the blank line is still missing, so the buffer can pass it by one
// read: at most 65536 + 4096 bytes.
constexpr size_t kLimiteCabecalho = 65536;

// Sole owner of one descriptor, with -1 for none. It lets the early returns and `continue`s below
// leave without closing by hand.
class Soquete {
 public:
  explicit Soquete(int fd = -1) : fd_(fd) {}
  ~Soquete() {
    if (fd_ >= 0) close(fd_);
  }
  // The source is left at -1; otherwise its destructor would close the descriptor just handed
  // over.
  Soquete(Soquete&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Soquete& operator=(Soquete&& o) noexcept {
    // The old descriptor goes to `o`, whose destructor closes it.
    std::swap(fd_, o.fd_);
    return *this;
  }
  Soquete(const Soquete&) = delete;
  Soquete& operator=(const Soquete&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

struct Endereco {
  std::string host, porta, caminho;
};

// Splits by hand what umPedido needs. Each redirect target passes through here too, so a hop to
// https ends with the same error as an https address given at the start.
Resultado<Endereco, FalhaHttp> partir(const std::string& url) {
  const std::string prefixo = "http://";
  if (url.rfind("https://", 0) == 0)
    return FalhaHttp{FalhaAviso::EnderecoInvalido, "https não é suportado neste build"};
  if (url.rfind(prefixo, 0) != 0)
    return FalhaHttp{FalhaAviso::EnderecoInvalido, "endereço inválido: só http"};
  std::string resto = url.substr(prefixo.size());
  // A query may follow the server directly: "servidor?n=1" gives the host "servidor" and the path
  // "/?n=1", as a request line needs the leading slash.
  size_t barra = resto.find_first_of("/?");
  Endereco e;
  std::string autoridade = resto.substr(0, barra);
  e.caminho = barra == std::string::npos ? "/" : resto.substr(barra);
  if (e.caminho[0] == '?') e.caminho.insert(0, "/");
  size_t dois = autoridade.rfind(':');
  if (dois != std::string::npos && autoridade.find(']') == std::string::npos) {
    e.host = autoridade.substr(0, dois);
    e.porta = autoridade.substr(dois + 1);
  } else {
    e.host = autoridade;
    e.porta = "80";
  }
  // getaddrinfo takes an IPv6 literal without its brackets: "[::1]" becomes "::1".
  if (e.host.size() > 2 && e.host.front() == '[' && e.host.back() == ']')
    e.host = e.host.substr(1, e.host.size() - 2);
  if (e.host.empty())
    return FalhaHttp{FalhaAviso::EnderecoInvalido, "endereço inválido: sem servidor"};
  return e;
}

// Never negative: poll takes a negative time-out as "wait forever". At zero it only checks once
// and returns.
int restanteMs(Tempo::time_point limite) {
  auto r = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Tempo::now()).count();
  return r < 0 ? 0 : static_cast<int>(r);
}

// Waits until fd is ready for `eventos` or the deadline passes.
bool esperar(int fd, short eventos, Tempo::time_point limite) {
  pollfd p{fd, eventos, 0};
  for (;;) {
    int n = poll(&p, 1, restanteMs(limite));
    // Ready also covers an error or a hang-up on the socket; the caller learns which from its next
    // call on it.
    if (n > 0) return true;
    if (n == 0) return false;
    // A signal only restarts the wait, with the time left worked out anew, so interruptions don't
    // stretch the deadline.
    if (errno != EINTR) return false;
  }
}

// Tries the resolved addresses in order and returns the first that connects. When none does, the
// message carries the last reason noted.
Resultado<Soquete, FalhaHttp> conectar(const Endereco& e, Tempo::time_point limite) {
  addrinfo dica{};
  dica.ai_socktype = SOCK_STREAM;
  addrinfo* lista = nullptr;
  if (int r = getaddrinfo(e.host.c_str(), e.porta.c_str(), &dica, &lista); r != 0)
    return FalhaHttp{FalhaAviso::SemConexao, formatar("nome não encontrado: %s", gai_strerror(r))};
  std::string ultimo = "sem endereço";
  for (addrinfo* a = lista; a; a = a->ai_next) {
    // Non-blocking, so that connect, send and recv return at once and the waiting happens in poll,
    // where the deadline applies.
    Soquete s(socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (s.fd() < 0) continue;
    if (connect(s.fd(), a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
      ultimo = std::strerror(errno);
      continue;
    }
    if (!esperar(s.fd(), POLLOUT, limite)) {
      ultimo = "tempo esgotado";
      // No `continue` here: the deadline is common to all addresses, so none is left for the next
      // one.
      break;
    }
    int erro = 0;
    socklen_t n = sizeof(erro);
    // A socket turns writable when the connection fails as well as when it succeeds; SO_ERROR
    // tells the two apart.
    getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &erro, &n);
    if (erro != 0) {
      ultimo = std::strerror(erro);
      continue;
    }
    freeaddrinfo(lista);
    return s;
  }
  freeaddrinfo(lista);
  return FalhaHttp{FalhaAviso::SemConexao, formatar("conexão: %s", ultimo)};
}

// Reads what is there, waiting up to the deadline; 0 at the end of the stream, -1 on
// error/time-out.
ssize_t receber(int fd, char* buf, size_t n, Tempo::time_point limite) {
  // Reads first and polls only when nothing is there, so the deadline is not looked at while data
  // keeps coming; the body loop in umPedido checks it itself.
  for (;;) {
    ssize_t r = recv(fd, buf, n, 0);
    if (r >= 0) return r;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (!esperar(fd, POLLIN, limite)) return -1;
  }
}

struct Resposta {
  RespostaHttp r;
  std::string local;  // Location of a redirect
};

// One hop, on a connection of its own that closes when `s` goes out of scope. A failure counts
// only up to the end of the header; after that the status stands.
Resultado<Resposta, FalhaHttp> umPedido(const Endereco& e, Tempo::time_point limite) {
  auto s = conectar(e, limite);
  if (!s) return s.erro();
  const int fd = s.valor().fd();
  // HTTP/1.0 keeps the body free of chunked framing, so it is the bytes as they come.
  const std::string pedido = "GET " + e.caminho + " HTTP/1.0\r\nHost: " + e.host +
                             "\r\nUser-Agent: tocaviso/" + std::string(kVersaoAtual) +
                             "\r\nConnection: close\r\n\r\n";
  size_t enviado = 0;
  while (enviado < pedido.size()) {
    // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a connection
    // closed by the server into an error here, not a SIGPIPE that would end the process.
    ssize_t n = send(fd, pedido.data() + enviado, pedido.size() - enviado, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!esperar(fd, POLLOUT, limite))
        return FalhaHttp{FalhaAviso::TempoEsgotado, "envio: tempo esgotado"};
      continue;
    }
    if (n < 0)
      return FalhaHttp{FalhaAviso::SemConexao, formatar("envio: %s", std::strerror(errno))};
    enviado += static_cast<size_t>(n);
  }
  std::string dados;
  char buf[4096];
  size_t fim;
  while ((fim = dados.find("\r\n\r\n")) == std::string::npos) {
    if (dados.size() > kLimiteCabecalho)
      return FalhaHttp{FalhaAviso::Outra, "resposta: cabeçalho grande demais"};
    ssize_t n = receber(fd, buf, sizeof(buf), limite);
    if (n < 0)
      return restanteMs(limite) == 0
                 ? FalhaHttp{FalhaAviso::TempoEsgotado, "resposta: tempo esgotado"}
                 : FalhaHttp{FalhaAviso::SemConexao, "resposta: erro de leitura"};
    if (n == 0)
      return FalhaHttp{FalhaAviso::SemConexao, "resposta: conexão encerrada antes do cabeçalho"};
    dados.append(buf, static_cast<size_t>(n));
  }
  Resposta r;
  // "HTTP/1.1 200 OK"
  if (dados.rfind("HTTP/", 0) != 0 || dados.find(' ') == std::string::npos)
    return FalhaHttp{FalhaAviso::Outra, "resposta: não é HTTP"};
  // In "HTTP/1.1 200 OK" the first blank is at 8, so atoi reads from 9 and stops after 200. Text
  // without digits gives 0, which the range check refuses.
  r.r.status = std::atoi(dados.c_str() + dados.find(' ') + 1);
  if (r.r.status < 100 || r.r.status > 999)
    return FalhaHttp{FalhaAviso::Outra, "resposta: status inválido"};
  // `i` is the line break before each header, starting with the status line's. The last header's
  // break is at `fim`, which ends the loop.
  for (size_t i = dados.find("\r\n"); i < fim;) {
    size_t j = dados.find("\r\n", i + 2);
    std::string linha = dados.substr(i + 2, j - i - 2);
    // Header names ignore case. "location:" has nine characters, so a header with nothing after it
    // is passed over.
    if (linha.size() > 9 && strncasecmp(linha.c_str(), "location:", 9) == 0) {
      r.local = linha.substr(9);
      while (!r.local.empty() && r.local.front() == ' ') r.local.erase(0, 1);
    }
    i = j;
  }
  std::string corpo = dados.substr(fim + 4);
  // The read that completed the header may have brought body bytes too; they count towards the
  // limit.
  size_t total = corpo.size();
  if (corpo.size() > kLimiteCorpoGuardado) corpo.resize(kLimiteCorpoGuardado);
  // Stops at 300 + 1048576 bytes, at the deadline, at the end of the stream or on an error, and
  // none of these fails the request.
  while (total < kLimiteCorpoGuardado + kLimiteCorpoDescartado && restanteMs(limite) > 0) {
    ssize_t n = receber(fd, buf, sizeof(buf), limite);
    if (n <= 0) break;
    if (corpo.size() < kLimiteCorpoGuardado)
      corpo.append(buf, std::min(static_cast<size_t>(n), kLimiteCorpoGuardado - corpo.size()));
    total += static_cast<size_t>(n);
  }
  r.r.inicio = std::move(corpo);
  return r;
}

// Holds no state, so several threads can share the one instance.
class ClientePosix final : public ClienteHttp {
 public:
  ResultadoHttp obter(const std::string& url) override {
    const auto limite = Tempo::now() + kPrazoTotal;
    std::string atual = url;
    for (int saltos = 0;; ++saltos) {
      auto e = partir(atual);
      // Errors name the address the caller gave, even when a later hop failed.
      if (!e) return FalhaHttp{e.erro().tipo, formatar("GET %s: %s", url, e.erro().mensagem)};
      auto r = umPedido(e.valor(), limite);
      if (!r) return FalhaHttp{r.erro().tipo, formatar("GET %s: %s", url, r.erro().mensagem)};
      const int st = r.valor().r.status;
      const bool redireciona = st == 301 || st == 302 || st == 303 || st == 307 || st == 308;
      // A redirect status without a Location is handed back as an ordinary answer.
      if (!redireciona || r.valor().local.empty()) return std::move(r.valor().r);
      // Ten redirects are followed, eleven requests in all; an eleventh redirect is an error.
      if (saltos >= kMaximoRedirecionamentos)
        return FalhaHttp{FalhaAviso::Outra, formatar("GET %s: redirecionamentos demais", url)};
      const std::string& local = r.valor().local;
      if (local.rfind("http://", 0) == 0 || local.rfind("https://", 0) == 0) {
        atual = local;
      } else if (!local.empty() && local[0] == '/') {
        atual = "http://" + e.valor().host + ":" + e.valor().porta + local;
      } else {
        return FalhaHttp{FalhaAviso::Outra,
                         formatar("GET %s: redirecionamento sem endereço absoluto", url)};
      }
    }
  }
};

}  // namespace

ClienteHttp& clientePrograma() {
  // Never deleted: the dispatcher's detached workers may still be using it while the process ends.
  static ClientePosix* cliente = new ClientePosix();
  return *cliente;
}

}  // namespace tocaviso
