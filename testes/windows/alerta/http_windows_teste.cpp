// The WinHTTP client against a small HTTP server on 127.0.0.1 inside the test: the User-Agent, the
// redirect limit, no cookies, only the start of a long body kept, and the total time-out that
// WinHTTP's per-phase time-outs alone would not give against a server that trickles its body.
#include <winsock2.h>

#include <tlhelp32.h>
#include <ws2tcpip.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "alerta/http.hpp"
#include "sistema/raii_windows.hpp"

namespace tocaviso {
namespace {

using Relogio = std::chrono::steady_clock;

struct PedidoRecebido {
  std::string caminho;
  std::map<std::string, std::string> cabecalhos;  // lower-case names
};

// One connection per request (Connection: close), each served on its own thread so that a slow
// handler does not hold back the next test.
class ServidorLocal {
 public:
  using Tratador = std::function<void(SOCKET, const PedidoRecebido&)>;

  explicit ServidorLocal(Tratador t) : tratar_(std::move(t)) {
    WSADATA w;
    WSAStartup(MAKEWORD(2, 2), &w);
    escuta_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A server that cannot listen shows up as a refused connection in the test that uses it.
    const int ligado = ::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (ligado == 0) listen(escuta_, 16);
    int n = sizeof a;
    getsockname(escuta_, reinterpret_cast<sockaddr*>(&a), &n);
    porta_ = ntohs(a.sin_port);
    aceitador_ = std::thread([this] {
      for (;;) {
        SOCKET c = accept(escuta_, nullptr, nullptr);
        if (c == INVALID_SOCKET) return;
        std::thread([this, c] {
          PedidoRecebido p = ler(c);
          tratar_(c, p);
          shutdown(c, SD_SEND);
          closesocket(c);
        }).detach();
      }
    });
  }
  ~ServidorLocal() {
    closesocket(escuta_);
    aceitador_.join();
  }

  std::string url(const std::string& caminho) const {
    return "http://127.0.0.1:" + std::to_string(porta_) + caminho;
  }

  static void enviar(SOCKET c, const std::string& s) {
    send(c, s.data(), static_cast<int>(s.size()), 0);
  }

 private:
  static PedidoRecebido ler(SOCKET c) {
    std::string dados;
    char buf[2048];
    while (dados.find("\r\n\r\n") == std::string::npos) {
      int n = recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      dados.append(buf, n);
    }
    PedidoRecebido p;
    size_t esp = dados.find(' ');
    p.caminho = dados.substr(esp + 1, dados.find(' ', esp + 1) - esp - 1);
    for (size_t i = dados.find("\r\n"); i != std::string::npos && i + 2 < dados.size();) {
      size_t j = dados.find("\r\n", i + 2);
      std::string linha = dados.substr(i + 2, j - i - 2);
      size_t dois = linha.find(':');
      if (dois != std::string::npos) {
        std::string nome = linha.substr(0, dois);
        for (char& ch : nome) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        std::string valor = linha.substr(dois + 1);
        while (!valor.empty() && valor.front() == ' ') valor.erase(0, 1);
        p.cabecalhos[nome] = valor;
      }
      i = j;
    }
    return p;
  }

  Tratador tratar_;
  SOCKET escuta_ = INVALID_SOCKET;
  int porta_ = 0;
  std::thread aceitador_;
};

std::string resposta(int status, const std::string& extra, const std::string& corpo) {
  return "HTTP/1.1 " + std::to_string(status) +
         " X\r\nConnection: close\r\nContent-Length: " + std::to_string(corpo.size()) + "\r\n" +
         extra + "\r\n" + corpo;
}

// /r/N redirects N more times; /eco answers with the request's User-Agent and Cookie headers.
void tratarComum(SOCKET c, const PedidoRecebido& p) {
  if (p.caminho.rfind("/r/", 0) == 0) {
    int n = std::stoi(p.caminho.substr(3));
    if (n == 0) {
      ServidorLocal::enviar(c, resposta(200, "", "fim"));
    } else {
      ServidorLocal::enviar(c, resposta(302, "Location: /r/" + std::to_string(n - 1) + "\r\n", ""));
    }
  } else if (p.caminho == "/biscoito") {
    ServidorLocal::enviar(
        c, resposta(302, "Set-Cookie: sessao=123; Path=/\r\nLocation: /eco\r\n", ""));
  } else if (p.caminho == "/eco") {
    auto ua = p.cabecalhos.count("user-agent") ? p.cabecalhos.at("user-agent") : "";
    auto ck = p.cabecalhos.count("cookie") ? p.cabecalhos.at("cookie") : "";
    ServidorLocal::enviar(c, resposta(200, "", "ua=" + ua + " cookie=" + ck));
  } else if (p.caminho == "/grande") {
    std::string corpo(3 * 1048576, 'a');
    ServidorLocal::enviar(c, resposta(200, "", corpo));
  } else if (p.caminho == "/gotejando") {
    // Headers at once, then one byte every half second for longer than any time-out.
    ServidorLocal::enviar(c, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    for (int i = 0; i < 40; ++i) {
      if (send(c, "x", 1, 0) != 1) return;
      Sleep(500);
    }
  } else if (p.caminho == "/calado") {
    Sleep(14000);

  } else {
    ServidorLocal::enviar(c, resposta(404, "", "nada"));
  }
}

TEST(ClienteWinHttp, UserAgentRedirecionamentosESemCookies) {
  ServidorLocal s(tratarComum);
  auto r = clientePrograma().obter(s.url("/eco"));
  ASSERT_TRUE(r.ok()) << r.erro().mensagem;
  EXPECT_EQ(r.valor().status, 200);
  EXPECT_EQ(r.valor().inicio, "ua=tocaviso/1.3.0 cookie=");

  // A cookie set on the way is not sent back after the redirect, nor on a later request.
  r = clientePrograma().obter(s.url("/biscoito"));
  ASSERT_TRUE(r.ok()) << r.erro().mensagem;
  EXPECT_EQ(r.valor().inicio, "ua=tocaviso/1.3.0 cookie=");

  r = clientePrograma().obter(s.url("/r/10"));
  ASSERT_TRUE(r.ok()) << r.erro().mensagem;
  EXPECT_EQ(r.valor().status, 200);
  EXPECT_EQ(r.valor().inicio, "fim");

  // Eleven in a row is one too many: the request fails instead of following for ever.
  r = clientePrograma().obter(s.url("/r/11"));
  if (r.ok()) {
    EXPECT_NE(r.valor().status, 200) << "redirecionamentos demais foram seguidos";
  }

  r = clientePrograma().obter(s.url("/nada"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.valor().status, 404);
  EXPECT_EQ(r.valor().inicio, "nada");
}

TEST(ClienteWinHttp, CorpoLongoGuardaSo300Bytes) {
  ServidorLocal s(tratarComum);
  auto r = clientePrograma().obter(s.url("/grande"));
  ASSERT_TRUE(r.ok()) << r.erro().mensagem;
  EXPECT_EQ(r.valor().status, 200);
  EXPECT_EQ(r.valor().inicio, std::string(kLimiteCorpoGuardado, 'a'));
}

// The client says what the user is told of the alert, not only the log's text.
TEST(ClienteWinHttp, EnderecosInvalidosEConexaoRecusada) {
  const std::pair<const char*, FalhaAviso> casos[] = {
      {"nem-url", FalhaAviso::EnderecoInvalido},
      {"ftp://127.0.0.1/x", FalhaAviso::EnderecoInvalido},
      {"http://127.0.0.1:1/x", FalhaAviso::SemConexao},
  };
  for (const auto& [url, tipo] : casos) {
    auto r = clientePrograma().obter(url);
    ASSERT_FALSE(r.ok()) << url;
    EXPECT_NE(r.erro().mensagem.find(url), std::string::npos) << r.erro().mensagem;
    EXPECT_EQ(r.erro().tipo, tipo) << r.erro().mensagem;
  }
}

// The total covers the body: a server that trickles bytes resets every per-phase time-out, yet
// the request ends about 10 s after it began, and the status that already arrived decides.
TEST(ClienteWinHttp, PrazoTotalValeTambemParaOCorpoGotejando) {
  ServidorLocal s(tratarComum);
  const auto t0 = Relogio::now();
  auto r = clientePrograma().obter(s.url("/gotejando"));
  const double segundos = std::chrono::duration<double>(Relogio::now() - t0).count();
  EXPECT_GE(segundos, 9.0);
  EXPECT_LE(segundos, 12.0);
  ASSERT_TRUE(r.ok()) << r.erro().mensagem;
  EXPECT_EQ(r.valor().status, 200);
  EXPECT_FALSE(r.valor().inicio.empty());
}

TEST(ClienteWinHttp, ServidorCaladoFalhaEmDezSegundos) {
  ServidorLocal s(tratarComum);
  const auto t0 = Relogio::now();
  auto r = clientePrograma().obter(s.url("/calado"));
  const double segundos = std::chrono::duration<double>(Relogio::now() - t0).count();
  ASSERT_FALSE(r.ok());
  EXPECT_GE(segundos, 9.0);
  EXPECT_LE(segundos, 12.0);
}

int contarThreads() {
  Handle foto(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 t{};
  t.dwSize = sizeof t;
  int n = 0;
  for (BOOL ok = Thread32First(foto.valor(), &t); ok; ok = Thread32Next(foto.valor(), &t))
    n += t.th32OwnerProcessID == GetCurrentProcessId();
  return n;
}

int contarHandles() {
  DWORD n = 0;
  GetProcessHandleCount(GetCurrentProcess(), &n);
  return static_cast<int>(n);
}

// A server that sends its headers one byte a second restarts every per-phase time-out of WinHTTP;
// one that sends nothing waits on the time-out for the whole response. At the deadline the attempt
// lets go of either: the connection closes within a second, and the attempt's thread and handles
// are gone, however long the server would have gone on.
TEST(ClienteWinHttp, ServidorLentoNaoPrendeConexaoNemThreadDepoisDoPrazo) {
  // Shared with the server's threads, which may outlive a failed test.
  struct Fechadas {
    std::mutex mu;
    std::vector<Relogio::time_point> quando;
  };
  auto registro = std::make_shared<Fechadas>();
  ServidorLocal s([registro](SOCKET c, const PedidoRecebido& p) {
    if (p.caminho == "/aquecer") return ServidorLocal::enviar(c, resposta(200, "", "ok"));
    const std::string cabecalho = p.caminho == "/gotejando-cabecalho"
                                      ? "HTTP/1.1 200 OK\r\nX-Demora: " + std::string(40, 'a')
                                      : std::string(40, '\0');
    for (char ch : cabecalho) {
      if (ch != '\0' && send(c, &ch, 1, 0) != 1) break;
      // A second between bytes, watching for the client to hang up meanwhile.
      fd_set leitura;
      FD_ZERO(&leitura);
      FD_SET(c, &leitura);
      timeval espera{1, 0};
      char descarte[64];
      if (select(0, &leitura, nullptr, nullptr, &espera) > 0 &&
          recv(c, descarte, sizeof descarte, 0) <= 0)
        break;
    }
    std::lock_guard trava(registro->mu);
    registro->quando.push_back(Relogio::now());
  });
  // A first request sets up what WinHTTP keeps for the whole run.
  ASSERT_TRUE(clientePrograma().obter(s.url("/aquecer")).ok());
  Sleep(500);
  const int threadsAntes = contarThreads(), handlesAntes = contarHandles();

  const std::vector<std::string> caminhos = {"/gotejando-cabecalho", "/gotejando-cabecalho",
                                             "/mudo", "/mudo"};
  const auto t0 = Relogio::now();
  std::vector<std::thread> chamadas;
  for (const std::string& c : caminhos)
    chamadas.emplace_back([&s, c] {
      auto r = clientePrograma().obter(s.url(c));
      EXPECT_FALSE(r.ok()) << c;
    });
  for (std::thread& t : chamadas) t.join();
  EXPECT_LE(std::chrono::duration<double>(Relogio::now() - t0).count(), 11.0);

  for (int i = 0; i < 100; ++i) {
    {
      std::lock_guard trava(registro->mu);
      if (registro->quando.size() == caminhos.size()) break;
    }
    Sleep(100);
  }
  {
    std::lock_guard trava(registro->mu);
    ASSERT_EQ(registro->quando.size(), caminhos.size())
        << "conexões ainda abertas 10 s depois do prazo";
    for (auto q : registro->quando) EXPECT_LE(std::chrono::duration<double>(q - t0).count(), 11.5);
  }
  // The server's own threads end right after they see the close.
  Sleep(500);
  EXPECT_LE(contarThreads(), threadsAntes);
  EXPECT_LE(contarHandles(), handlesAntes);
}

}  // namespace
}  // namespace tocaviso
