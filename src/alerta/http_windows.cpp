// The program's HTTP client on WinHTTP: the platform's proxy settings and certificate checks, no
// cookies, redirects followed, and a total time-out for the whole request.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "alerta/http.hpp"
#include "base/formatar.hpp"
#include "base/produto.hpp"
#include "base/utf.hpp"
#include "configuracao/config.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"
#include "sistema/winhttp_windows.hpp"

namespace tocaviso {

namespace {

using Relogio = std::chrono::steady_clock;

// Only called once the client found the library loaded.
const sistema::WinHttp& api() { return sistema::winHttp().valor(); }

// Connection, TLS, sending, every redirect, the response headers and the body reading together.
constexpr std::chrono::seconds kPrazoTotal{10};
constexpr DWORD kMaximoRedirecionamentos = 10;
// How long an abandoned attempt may take to let go of its connection, after the deadline.
constexpr std::chrono::milliseconds kTempoParaLargar{800};

const char* textoConhecido(DWORD codigo) {
  switch (codigo) {
    case ERROR_WINHTTP_TIMEOUT:
      return "tempo esgotado";
    case ERROR_WINHTTP_INTERNAL_ERROR:
      return "erro interno do WinHTTP";
    case ERROR_WINHTTP_INVALID_URL:
      return "endereço inválido";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return "esquema não reconhecido";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
      return "nome não encontrado";
    case ERROR_WINHTTP_OPERATION_CANCELLED:
      return "operação cancelada";
    case ERROR_WINHTTP_CANNOT_CONNECT:
      return "não foi possível conectar";
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return "conexão interrompida";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE:
      return "resposta inválida do servidor";
    case ERROR_WINHTTP_REDIRECT_FAILED:
      return "redirecionamento falhou";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
      return "falha no canal seguro (TLS)";
    case ERROR_WINHTTP_SECURE_FAILURE:
      return "certificado do servidor recusado";
    case ERROR_WINHTTP_SECURE_INVALID_CA:
      return "certificado de autoridade desconhecida";
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
      return "certificado fora da validade";
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
      return "certificado de outro nome";
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
      return "certificado inválido";
    default:
      return "erro";
  }
}

// What the user is told of a failed request, from WinHTTP's code.
TipoErro tipoDe(DWORD codigo) {
  switch (codigo) {
    case ERROR_WINHTTP_TIMEOUT:
      return TipoErro::TempoEsgotado;
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return TipoErro::EnderecoInvalido;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return TipoErro::SemConexao;
    // Wine reports a refused certificate as a channel error (12157).
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR:
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
    case ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE:
    case ERROR_WINHTTP_SECURE_CERT_REV_FAILED:
      return TipoErro::Certificado;
    default:
      return TipoErro::Outro;
  }
}

// WinHTTP's messages live in winhttp.dll, not in the system table.
std::string textoErro(DWORD codigo) {
  std::string texto = sistema::mensagemDoModulo("winhttp.dll", codigo);
  while (!texto.empty() && texto.back() == '.') texto.pop_back();
  if (texto.empty()) texto = textoConhecido(codigo);  // Wine's winhttp.dll carries no message table
  if (texto.empty()) texto = "erro";
  return formatar("%s (%d)", texto, static_cast<int>(codigo));
}

DWORD restanteMs(Relogio::time_point limite) {
  auto resta =
      std::chrono::duration_cast<std::chrono::milliseconds>(limite - Relogio::now()).count();
  return resta < 1 ? 1 : static_cast<DWORD>(resta);
}

// The certificate problems WinHTTP reports through WINHTTP_CALLBACK_STATUS_SECURE_FAILURE, most
// telling first, each with the error code Windows uses for it when it is the only one.
struct FalhaCertificado {
  DWORD bandeira;
  DWORD codigo;
};
constexpr FalhaCertificado kFalhasCertificado[] = {
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, ERROR_WINHTTP_SECURE_CERT_CN_INVALID},
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, ERROR_WINHTTP_SECURE_INVALID_CA},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, ERROR_WINHTTP_SECURE_CERT_DATE_INVALID},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, ERROR_WINHTTP_SECURE_CERT_REVOKED},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_WRONG_USAGE, ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE},
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, ERROR_WINHTTP_SECURE_INVALID_CERT},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED, ERROR_WINHTTP_SECURE_CERT_REV_FAILED},
    {WINHTTP_CALLBACK_STATUS_FLAG_SECURITY_CHANNEL_ERROR, ERROR_WINHTTP_SECURE_CHANNEL_ERROR},
};

std::string razoesCertificado(DWORD bandeiras) {
  std::string r;
  for (const FalhaCertificado& f : kFalhasCertificado) {
    if (!(bandeiras & f.bandeira)) continue;
    if (!r.empty()) r += "; ";
    r += textoErro(f.codigo);
  }
  return r;
}

// What an attempt's thread and its caller share; the shared owner keeps it alive for whichever
// ends last. The thread makes every WinHTTP call of the attempt. At the deadline the caller takes
// the answer as it stands and makes the thread let go: see ClienteWinHttp::obter.
struct Trabalho {
  std::mutex mu;
  std::condition_variable pronto;
  bool feito = false;
  bool abandonado = false;  // past the deadline: the thread must not call WinHTTP again
  std::optional<Erro> erro;
  std::optional<RespostaHttp> resposta;  // set once the status is known; the body grows after
  // Owned here, under mu, so that the caller can shorten their time-outs and close them.
  HandleInternet conexao;
  HandleInternet pedido;
  // Written by the status callback on the thread's own call, read after it returns.
  std::atomic<DWORD> falhasCertificado{0};

  // Runs `f` unless the attempt was abandoned; a closed handle's value may already name another
  // attempt's handle, so no call may follow the caller's close.
  template <class F>
  bool seNaoAbandonado(F f) {
    std::lock_guard trava(mu);
    if (abandonado) return false;
    f();
    return true;
  }
};

void CALLBACK aoMudarEstado(HINTERNET, DWORD_PTR contexto, DWORD estado, LPVOID informacao,
                            DWORD tamanho) {
  if (estado != WINHTTP_CALLBACK_STATUS_SECURE_FAILURE || !informacao || tamanho < sizeof(DWORD))
    return;
  reinterpret_cast<Trabalho*>(contexto)->falhasCertificado |= *static_cast<DWORD*>(informacao);
}

Erro falha(const char* etapa, const std::string& url, Trabalho& trabalho) {
  const DWORD codigo = GetLastError();
  if (trabalho.seNaoAbandonado([] {})) {
    // WinHTTP's own code for a refused certificate is often just "secure failure"; the callback's
    // flags tell a certificate for another name from an unknown authority. Wine (8.0) finds the
    // reason (its trace shows "cert verify failed: 12045") but reports 12157 and calls no
    // callback, so there the line stays general.
    if (const DWORD bandeiras = trabalho.falhasCertificado; bandeiras != 0)
      return Erro(TipoErro::Certificado,
                  formatar("GET %s: %s: %s", url, etapa, razoesCertificado(bandeiras)));
    return Erro(tipoDe(codigo), formatar("GET %s: %s: %s", url, etapa, textoErro(codigo)));
  }
  return Erro(TipoErro::TempoEsgotado, formatar("GET %s: tempo esgotado (%d s)", url,
                                                static_cast<int>(kPrazoTotal.count())));
}

// One request, synchronous, on the calling thread. Per-phase time-outs are WinHTTP's only knob;
// they are set to what is left, and the caller enforces the total whatever WinHTTP does.
Status executar(HINTERNET sessao, const std::string& url, Relogio::time_point limite,
                Trabalho& trabalho) {
  std::wstring urlLarga = largo(url);
  URL_COMPONENTS partes{};
  partes.dwStructSize = sizeof(partes);
  partes.dwSchemeLength = static_cast<DWORD>(-1);
  partes.dwHostNameLength = static_cast<DWORD>(-1);
  partes.dwUrlPathLength = static_cast<DWORD>(-1);
  partes.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!api().separarUrl(urlLarga.c_str(), static_cast<DWORD>(urlLarga.size()), 0, &partes))
    return Erro(TipoErro::EnderecoInvalido,
                formatar("GET %s: endereço inválido: %s", url, textoErro(GetLastError())));
  if (partes.nScheme != INTERNET_SCHEME_HTTP && partes.nScheme != INTERNET_SCHEME_HTTPS)
    return Erro(TipoErro::EnderecoInvalido,
                formatar("GET %s: endereço inválido: só http e https", url));
  if (partes.dwHostNameLength == 0)
    return Erro(TipoErro::EnderecoInvalido,
                formatar("GET %s: endereço inválido: sem servidor", url));
  const std::wstring host(partes.lpszHostName, partes.dwHostNameLength);
  std::wstring caminho(partes.lpszUrlPath ? partes.lpszUrlPath : L"", partes.dwUrlPathLength);
  if (partes.lpszExtraInfo) caminho.append(partes.lpszExtraInfo, partes.dwExtraInfoLength);
  if (caminho.empty()) caminho = L"/";
  const DWORD seguro = partes.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0;

  HINTERNET pedido = nullptr;
  bool criado = false;
  const bool seguiu = trabalho.seNaoAbandonado([&] {
    trabalho.conexao = HandleInternet(api().conectar(sessao, host.c_str(), partes.nPort, 0));
    if (!trabalho.conexao) return;
    trabalho.pedido =
        HandleInternet(api().abrirPedido(trabalho.conexao.get(), L"GET", caminho.c_str(), nullptr,
                                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, seguro));
    if (!trabalho.pedido) return;
    pedido = trabalho.pedido.get();
    criado = true;

    // Options a platform may not know are skipped: the defaults already follow redirects (10 at
    // most).
    DWORD semCookies = WINHTTP_DISABLE_COOKIES;
    api().definirOpcao(pedido, WINHTTP_OPTION_DISABLE_FEATURE, &semCookies, sizeof(semCookies));
    DWORD redirecionamentos = kMaximoRedirecionamentos;
    api().definirOpcao(pedido, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirecionamentos,
                       sizeof(redirecionamentos));
    DWORD_PTR contexto = reinterpret_cast<DWORD_PTR>(&trabalho);
    api().definirOpcao(pedido, WINHTTP_OPTION_CONTEXT_VALUE, &contexto, sizeof(contexto));
    api().definirAvisoDeEstado(pedido, aoMudarEstado, WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);
    const int resta = static_cast<int>(restanteMs(limite));
    api().definirTempos(pedido, resta, resta, resta, resta);
    // The wait for the response headers has a time-out of its own (90 s by default).
    DWORD cabecalhos = static_cast<DWORD>(resta);
    api().definirOpcao(pedido, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &cabecalhos,
                       sizeof(cabecalhos));
  });
  if (!seguiu) return falha("conexão", url, trabalho);
  if (!criado) return falha(trabalho.conexao ? "pedido" : "conexão", url, trabalho);

  if (!trabalho.seNaoAbandonado([] {}) ||
      !api().enviar(pedido, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    return falha("envio", url, trabalho);
  if (!trabalho.seNaoAbandonado([] {}) || !api().receberResposta(pedido, nullptr))
    return falha("resposta", url, trabalho);

  bool temStatus = false;
  if (!trabalho.seNaoAbandonado([&] {
        DWORD status = 0;
        DWORD tamanho = sizeof(status);
        temStatus = api().consultarCabecalhos(
            pedido, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
            WINHTTP_HEADER_NAME_BY_INDEX, &status, &tamanho, WINHTTP_NO_HEADER_INDEX);
        if (temStatus) trabalho.resposta.emplace(RespostaHttp{static_cast<int>(status), {}});
      }) ||
      !temStatus)
    return falha("status", url, trabalho);

  // The status decides; a body that breaks off, or runs out of time, leaves whatever was read.
  // Only what is already there is read each time: a read of a fixed size would wait for all of it,
  // and a server that trickles its body would hold the thread long past the deadline.
  char buf[4096];
  size_t guardado = 0, descartado = 0;
  while (guardado < kLimiteCorpoGuardado || descartado < kLimiteCorpoDescartado) {
    if (Relogio::now() >= limite) break;
    if (!trabalho.seNaoAbandonado([&] {
          DWORD receber = restanteMs(limite);
          api().definirOpcao(pedido, WINHTTP_OPTION_RECEIVE_TIMEOUT, &receber, sizeof(receber));
        }))
      break;
    DWORD disponivel = 0;
    if (!api().consultarDisponivel(pedido, &disponivel) || disponivel == 0) break;
    size_t quer = guardado < kLimiteCorpoGuardado ? kLimiteCorpoGuardado - guardado
                                                  : kLimiteCorpoDescartado - descartado;
    quer = std::min({quer, sizeof(buf), static_cast<size_t>(disponivel)});
    DWORD lidos = 0;
    if (!trabalho.seNaoAbandonado([] {}) ||
        !api().lerDados(pedido, buf, static_cast<DWORD>(quer), &lidos) || lidos == 0)
      break;
    if (guardado < kLimiteCorpoGuardado) {
      guardado += lidos;
      if (!trabalho.seNaoAbandonado([&] { trabalho.resposta->inicio.append(buf, lidos); })) break;
    } else {
      descartado += lidos;
    }
  }
  return sucesso();
}

// Long-lived threads that make the WinHTTP calls of the attempts, so an attempt costs no thread of
// its own. The first few are started with the client and stay; when all of them are busy (an
// abandoned attempt keeps its thread until WinHTTP lets go, about a second past the deadline) one
// more is started for the attempt, and it ends after a short idle time, so a burst or a slow server
// leaves no thread behind.
constexpr std::chrono::milliseconds kFolgaExecutor{100};

class Executores {
 public:
  explicit Executores(size_t fixos) {
    for (size_t i = 0; i < fixos; ++i) iniciar(true);
  }

  void executar(std::function<void()> tarefa) {
    bool mais = false;
    {
      std::lock_guard trava(estado_->mu);
      estado_->fila.push_back(std::move(tarefa));
      mais = estado_->fila.size() > estado_->ociosos;
    }
    if (mais) {
      iniciar(false);
    } else {
      estado_->ha.notify_one();
    }
  }

 private:
  struct Estado {
    std::mutex mu;
    std::condition_variable ha;
    std::deque<std::function<void()>> fila;
    size_t ociosos = 0;
  };

  void iniciar(bool fixo) {
    // Never joined: the client lives until the process ends.
    std::thread([e = estado_, fixo] {
      std::unique_lock trava(e->mu);
      for (;;) {
        if (e->fila.empty()) {
          ++e->ociosos;
          const bool veio =
              fixo ? (e->ha.wait(trava, [&] { return !e->fila.empty(); }), true)
                   : e->ha.wait_for(trava, kFolgaExecutor, [&] { return !e->fila.empty(); });
          --e->ociosos;
          if (!veio) return;
        }
        std::function<void()> tarefa = std::move(e->fila.front());
        e->fila.pop_front();
        trava.unlock();
        tarefa();
        trava.lock();
      }
    }).detach();
  }

  std::shared_ptr<Estado> estado_ = std::make_shared<Estado>();
};

// As many as the dispatcher's permanent workers, so their attempts never start a thread.
constexpr size_t kExecutoresFixos = 1;

class ClienteWinHttp final : public ClienteHttp {
 public:
  ClienteWinHttp() {
    if (const Resultado<sistema::WinHttp>& w = sistema::winHttp(); !w) {
      erroAbertura_ = w.erro().mensagem();
      sessao_ = std::make_shared<HandleInternet>();
      return;
    }
    const std::wstring agente = largo("tocaviso/" + std::string(kVersaoAtual));
    HINTERNET s = api().abrir(agente.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                              WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!s) {
      // Before Windows 8.1 there is no automatic proxy: take the system's configured one.
      s = api().abrir(agente.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                      WINHTTP_NO_PROXY_BYPASS, 0);
    }
    if (!s) erroAbertura_ = textoErro(GetLastError());
    sessao_ = std::make_shared<HandleInternet>(s);
  }

  Resultado<RespostaHttp> obter(const std::string& url) override {
    if (!*sessao_) return Erro(formatar("GET %s: WinHTTP indisponível: %s", url, erroAbertura_));
    const auto limite = Relogio::now() + kPrazoTotal;
    auto trabalho = std::make_shared<Trabalho>();
    // WinHTTP's time-outs are per phase, and a server that trickles bytes or a chain of slow
    // redirects would outlast them; the request runs on another thread so the caller gets its
    // answer at the deadline at the latest. Under Wine (8.0) a time-out shortened at the deadline
    // only ends a wait that starts after it: a call made here would return with the server's next
    // byte instead.
    executores_.executar([sessao = sessao_, trabalho, url, limite] {
      Status s = executar(sessao->get(), url, limite, *trabalho);
      std::lock_guard trava(trabalho->mu);
      if (!s) trabalho->erro.emplace(s.erro());
      // The handles go with the attempt, so the connection is not left to the server's pace.
      trabalho->pedido.fechar();
      trabalho->conexao.fechar();
      trabalho->feito = true;
      trabalho->pronto.notify_all();
    });
    std::unique_lock trava(trabalho->mu);
    trabalho->pronto.wait_until(trava, limite, [&] { return trabalho->feito; });
    // At the deadline a response whose status arrived still counts, with the body read so far.
    Resultado<RespostaHttp> r =
        trabalho->resposta ? Resultado<RespostaHttp>(*trabalho->resposta)
        : trabalho->feito && trabalho->erro
            ? Resultado<RespostaHttp>(*trabalho->erro)
            : Resultado<RespostaHttp>(
                  Erro(TipoErro::TempoEsgotado, formatar("GET %s: tempo esgotado (%d s)", url,
                                                         static_cast<int>(kPrazoTotal.count()))));
    if (!trabalho->feito) abandonar(*trabalho, trava);
    return r;
  }

 private:
  // Makes the attempt's thread return within a second of the deadline, so no thread and no
  // connection is left to a server that trickles bytes. Windows ends a pending synchronous call
  // when its handle is closed; under Wine (8.0) a close from another thread leaves the call
  // waiting, but a shortened time-out ends it at its next wait. The close comes only after a grace
  // period: by then the thread is inside a call, not about to start one with a value that the
  // close may have handed to another attempt.
  static void abandonar(Trabalho& t, std::unique_lock<std::mutex>& trava) {
    t.abandonado = true;
    if (t.pedido) {
      DWORD curto = 1;
      api().definirTempos(t.pedido.get(), 1, 1, 1, 1);
      api().definirOpcao(t.pedido.get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, &curto, sizeof(curto));
      api().definirOpcao(t.pedido.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &curto,
                         sizeof(curto));
    }
    if (t.pronto.wait_for(trava, kTempoParaLargar, [&] { return t.feito; })) return;
    t.pedido.fechar();
    t.conexao.fechar();
  }

  std::shared_ptr<HandleInternet> sessao_;
  std::string erroAbertura_;
  Executores executores_{kExecutoresFixos};
};

}  // namespace

ClienteHttp& clientePrograma() {
  // Never destroyed: an alert thread may still be using it while the process ends.
  static ClienteWinHttp* cliente = new ClienteWinHttp();
  return *cliente;
}

}  // namespace tocaviso
