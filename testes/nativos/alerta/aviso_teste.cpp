// The web alert: its retry schedule and final statuses with a scripted client and waits that only
// record themselves, the line a success logs, and the native build's client against a real socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "alerta/aviso.hpp"
#include "apoio/apoio.hpp"
#include "base/produto.hpp"

namespace tocaviso {
namespace {

using namespace std::chrono_literals;
using teste::CapturaLog;

// A client that answers from a script and records the URLs asked for.
class ClienteRoteiro : public ClienteHttp {
 public:
  explicit ClienteRoteiro(std::deque<ResultadoHttp> r) : roteiro(std::move(r)) {}
  // The URL is recorded before the script is checked, so a request beyond the script still shows
  // up in pedidos and gets a failure instead of popping an empty deque.
  ResultadoHttp obter(const std::string& url) override {
    pedidos.push_back(url);
    if (roteiro.empty()) return FalhaHttp{FalhaAviso::Outra, "roteiro acabou"};
    auto r = roteiro.front();
    roteiro.pop_front();
    return r;
  }
  std::deque<ResultadoHttp> roteiro;
  std::vector<std::string> pedidos;
};

ResultadoHttp st(int s, std::string corpo = "") { return RespostaHttp{s, std::move(corpo)}; }
// The message is what the case with three network failures expects back, word for word.
ResultadoHttp rede() { return FalhaHttp{FalhaAviso::SemConexao, "GET x: conexão: recusada"}; }

struct CasoTentativas {
  const char* nome;
  std::deque<ResultadoHttp> roteiro;
  size_t pedidos;
  // The waits between requests, in order: one fewer than the requests, since nothing is waited for
  // after the last one.
  std::vector<std::chrono::milliseconds> esperas;
  const char* erro;  // nullptr: success
};

TEST(Notificar, AgendaDeTentativasEStatusFinais) {
  const std::string url = "http://127.0.0.1:8080/alertas/ligacao/1133334444";
  // Named strings, because the cases keep only the c_str() pointers; they must outlive casos.
  const std::string e404 = "HTTP 404 em " + url, e503 = "HTTP 503 em " + url,
                    e301 = "HTTP 301 em " + url;
  // A status below 300 ends in success, 301 and 404 end at once, and 5xx or a network failure is
  // tried again after 2 s and then 5 s, up to three requests. In "500 e depois 404 para ali" the
  // 500 costs one 2 s wait, the 404 stops the run, and the scripted 200 is left unused.
  const std::vector<CasoTentativas> casos = {
      {"200 de primeira", {st(200)}, 1, {}, nullptr},
      {"204 também é sucesso", {st(204)}, 1, {}, nullptr},
      {"404 falha sem repetir", {st(404)}, 1, {}, e404.c_str()},
      {"redirecionamento não seguido falha sem repetir", {st(301)}, 1, {}, e301.c_str()},
      {"503 e depois 200", {st(503), st(200)}, 2, {2s}, nullptr},
      {"503 três vezes", {st(503), st(503), st(503)}, 3, {2s, 5s}, e503.c_str()},
      {"erro de rede, erro de rede, 200", {rede(), rede(), st(200)}, 3, {2s, 5s}, nullptr},
      {"rede três vezes: o último erro",
       {rede(), rede(), rede()},
       3,
       {2s, 5s},
       "GET x: conexão: recusada"},
      {"500 e depois 404 para ali", {st(500), st(404), st(200)}, 2, {2s}, e404.c_str()},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    ClienteRoteiro cli(c.roteiro);
    std::vector<std::chrono::milliseconds> esperas;
    // The wait passed in only records its length, so the 7 s of a full schedule take no real time.
    Status s = notificarCom("1133334444", teste::configTeste(), cli,
                            [&](std::chrono::milliseconds d) { esperas.push_back(d); });
    EXPECT_EQ(cli.pedidos.size(), c.pedidos);
    for (const auto& p : cli.pedidos) EXPECT_EQ(p, url);
    EXPECT_EQ(esperas, c.esperas);
    if (c.erro) {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.erro().mensagem(), c.erro);
    } else {
      EXPECT_TRUE(s.ok());
    }
  }
}

TEST(Notificar, SucessoLogaStatusURLERespostaEmUmaLinha) {
  CapturaLog log;
  std::string corpo = "  <html>\n\t<body>\r\n    Cliente   Fulano\n  </body>\n";
  corpo += std::string(2000, 'x');  // the client hands over at most 300 bytes; cleaning keeps them
  // The markup takes the first 49 bytes, so 251 of the x's remain; the expected line gets the same
  // number from 300 - corpo.find("xx").
  corpo.resize(300);
  ClienteRoteiro cli({st(200, corpo)});
  Config c = teste::configTeste();
  c.url = "";  // the default address, from the tenant
  ASSERT_TRUE(notificarCom("51999887766", c, cli, [](auto) {}));
  ASSERT_EQ(cli.pedidos.size(), 1u);
  EXPECT_EQ(cli.pedidos[0],
            "https://loja." + std::string(kDominioServico) + "/alertas/ligacao/51999887766");
  ASSERT_EQ(log.linhas().size(), 1u);
  const std::string esperado = "ok 200 " + cli.pedidos[0] +
                               " — resposta do sistema: <html> <body> Cliente Fulano </body> " +
                               std::string(300 - corpo.find("xx"), 'x');
  EXPECT_EQ(log.linhas()[0], esperado);
}

TEST(Notificar, JuntarEspacos) {
  // Runs of white space, \v and \f included, become one space and vanish at both ends, while
  // multi-byte letters pass through whole.
  const std::vector<std::pair<std::string, std::string>> casos = {
      {"", ""},           {" \t\r\n ", ""},  {"ok", "ok"}, {"  a  b\n\nc\t", "a b c"},
      {"\vx\fy ", "x y"}, {"çã  é", "çã é"},
  };
  for (const auto& [de, para] : casos) EXPECT_EQ(juntarEspacos(de), para) << de;
}

// The native build's client against a real socket: redirect followed, the User-Agent sent, and only
// the start of a long body kept.
TEST(ClientePosix, SegueRedirecionamentoEGuardaSoOInicio) {
  int escuta = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(escuta, 0);
  sockaddr_in end{};
  end.sin_family = AF_INET;
  end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still zero here, so the system picks a free port; getsockname reads it back for
  // the URL.
  ASSERT_EQ(bind(escuta, reinterpret_cast<sockaddr*>(&end), sizeof end), 0);
  ASSERT_EQ(listen(escuta, 4), 0);
  socklen_t n = sizeof end;
  getsockname(escuta, reinterpret_cast<sockaddr*>(&end), &n);
  const int porta = ntohs(end.sin_port);
  std::vector<std::string> pedidos;
  std::thread servidor([&] {
    // Serves exactly two connections, the first request and the one that follows the redirect.
    for (int i = 0; i < 2; ++i) {
      int c = accept(escuta, nullptr, nullptr);
      std::string pedido;
      char buf[1024];
      // A request may arrive in several pieces, so reading goes on until the blank line that ends
      // its headers.
      while (pedido.find("\r\n\r\n") == std::string::npos) {
        ssize_t r = recv(c, buf, sizeof buf, 0);
        if (r <= 0) break;
        pedido.append(buf, static_cast<size_t>(r));
      }
      pedidos.push_back(pedido);
      // The Location is relative and must be resolved against the same host and port. The 200 has
      // no Content-Length, so closing the socket is what ends its body.
      std::string resposta =
          i == 0 ? "HTTP/1.1 302 Found\r\nLocation: /fim\r\nContent-Length: 0\r\n\r\n"
                 : "HTTP/1.1 200 OK\r\n\r\n" + std::string(5000, 'a');
      // MSG_NOSIGNAL turns a write to a connection the client has already closed into an error,
      // where SIGPIPE would end the test process.
      send(c, resposta.data(), resposta.size(), MSG_NOSIGNAL);
      close(c);
    }
  });
  auto r = clientePrograma().obter("http://127.0.0.1:" + std::to_string(porta) +
                                   "/alertas/ligacao/1133334444");
  // Joining before the checks means the thread has finished with pedidos, which has no lock of its
  // own.
  servidor.join();
  close(escuta);
  ASSERT_TRUE(r.ok()) << r.erro().mensagem;
  EXPECT_EQ(r.valor().status, 200);
  EXPECT_EQ(r.valor().inicio, std::string(kLimiteCorpoGuardado, 'a'));
  ASSERT_EQ(pedidos.size(), 2u);
  // rfind with position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(pedidos[0].rfind("GET /alertas/ligacao/1133334444 HTTP/1.0\r\n", 0), 0u) << pedidos[0];
  EXPECT_NE(pedidos[0].find("\r\nUser-Agent: tocaviso/1.3.0\r\n"), std::string::npos);
  EXPECT_EQ(pedidos[1].rfind("GET /fim ", 0), 0u) << pedidos[1];
}

TEST(ClientePosix, EnderecoInvalidoEConexaoRecusadaSaoErros) {
  // A scheme other than http and an empty host each give an error result.
  EXPECT_FALSE(clientePrograma().obter("ftp://127.0.0.1/x").ok());
  EXPECT_FALSE(clientePrograma().obter("http:///x").ok());
  // Port 1 on loopback: nothing listens there on a test machine.
  auto r = clientePrograma().obter("http://127.0.0.1:1/x");
  ASSERT_FALSE(r.ok());
  // The failure message must name the URL that was asked for.
  EXPECT_NE(r.erro().mensagem.find("http://127.0.0.1:1/x"), std::string::npos);
}

}  // namespace
}  // namespace tocaviso
