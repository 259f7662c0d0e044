// The program's HTTP client on WinHTTP: the platform's proxy settings and certificate checks, no
// cookies, redirects followed, and a total time-out for the whole request.
#include <windows.h>

#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "alerta/http.hpp"
#include "base/formatar.hpp"
#include "base/produto.hpp"
#include "base/utf.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"
#include "sistema/winhttp_windows.hpp"

namespace tocaviso {

namespace {

using Tempo = std::chrono::steady_clock;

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
FalhaAviso tipoDe(DWORD codigo) {
  switch (codigo) {
    case ERROR_WINHTTP_TIMEOUT:
      return FalhaAviso::TempoEsgotado;
    case ERROR_WINHTTP_INVALID_URL:
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME:
      return FalhaAviso::EnderecoInvalido;
    case ERROR_WINHTTP_NAME_NOT_RESOLVED:
    case ERROR_WINHTTP_CANNOT_CONNECT:
    case ERROR_WINHTTP_CONNECTION_ERROR:
      return FalhaAviso::SemConexao;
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
      return FalhaAviso::Certificado;
    default:
      return FalhaAviso::Outra;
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

DWORD restanteMs(Tempo::time_point limite) {
  auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Tempo::now()).count();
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

// What an attempt and its watchdog share. The attempt makes every WinHTTP call on its caller's
// thread; at the deadline the watchdog makes it let go: see Vigia.
struct Trabalho {
  SRWLOCK mu = SRWLOCK_INIT;  // guards abandonado, encerrado and the handles
  bool abandonado = false;    // past the deadline: no WinHTTP call may use the handles again
  bool encerrado = false;     // the attempt is over: the watchdog must not act any more
  HandleInternet conexao;
  HandleInternet pedido;
  std::optional<RespostaHttp> resposta;  // set once the status is known; the body grows after
  // Written by the status callback on the attempt's own call, read after it returns.
  std::atomic<DWORD> falhasCertificado{0};

  // Runs `f` unless the attempt was abandoned; a closed handle's value may already name another
  // attempt's handle, so no call may follow the watchdog's close.
  template <class F>
  bool seNaoAbandonado(F f) {
    TravaSrw trava(mu);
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

FalhaHttp falha(const char* etapa, const std::string& url, Trabalho& trabalho) {
  const DWORD codigo = GetLastError();
  if (trabalho.seNaoAbandonado([] {})) {
    // WinHTTP's own code for a refused certificate is often just "secure failure"; the callback's
    // flags tell a certificate for another name from an unknown authority. Wine (8.0) finds the
    // reason (its trace shows "cert verify failed: 12045") but reports 12157 and calls no
    // callback, so there the line stays general.
    if (const DWORD bandeiras = trabalho.falhasCertificado; bandeiras != 0)
      return {FalhaAviso::Certificado,
              formatar("GET %s: %s: %s", url, etapa, razoesCertificado(bandeiras))};
    return {tipoDe(codigo), formatar("GET %s: %s: %s", url, etapa, textoErro(codigo))};
  }
  return {FalhaAviso::TempoEsgotado,
          formatar("GET %s: tempo esgotado (%d s)", url, static_cast<int>(kPrazoTotal.count()))};
}

// One request, synchronous, on the calling thread. Per-phase time-outs are WinHTTP's only knob;
// they are set to what is left, and the caller enforces the total whatever WinHTTP does.
Resultado<void, FalhaHttp> executar(HINTERNET sessao, const std::string& url,
                                    Tempo::time_point limite, Trabalho& trabalho) {
  std::wstring urlLarga = largo(url);
  URL_COMPONENTS partes{};
  partes.dwStructSize = sizeof(partes);
  partes.dwSchemeLength = static_cast<DWORD>(-1);
  partes.dwHostNameLength = static_cast<DWORD>(-1);
  partes.dwUrlPathLength = static_cast<DWORD>(-1);
  partes.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!api().separarUrl(urlLarga.c_str(), static_cast<DWORD>(urlLarga.size()), 0, &partes))
    return FalhaHttp{FalhaAviso::EnderecoInvalido,
                     formatar("GET %s: endereço inválido: %s", url, textoErro(GetLastError()))};
  if (partes.nScheme != INTERNET_SCHEME_HTTP && partes.nScheme != INTERNET_SCHEME_HTTPS)
    return FalhaHttp{FalhaAviso::EnderecoInvalido,
                     formatar("GET %s: endereço inválido: só http e https", url)};
  if (partes.dwHostNameLength == 0)
    return FalhaHttp{FalhaAviso::EnderecoInvalido,
                     formatar("GET %s: endereço inválido: sem servidor", url)};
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
        HandleInternet(api().abrirPedido(trabalho.conexao.valor(), L"GET", caminho.c_str(), nullptr,
                                         WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, seguro));
    if (!trabalho.pedido) return;
    pedido = trabalho.pedido.valor();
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
    if (Tempo::now() >= limite) break;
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
      trabalho.resposta->inicio.append(buf, lidos);
    } else {
      descartado += lidos;
    }
  }
  return {};
}

// Where the watchdogs' callbacks run: a pool of its own with one thread at most. Their work is a
// few calls, and in the default pool attempts that reach their deadline together (a server that
// went silent for a burst) would each start one more thread, left idle for seconds after. Made on
// first use and kept: an attempt may still run while the process ends.
PTP_CALLBACK_ENVIRON ambienteVigias() {
  struct Ambiente {
    PoolThreads pool{CreateThreadpool(nullptr)};
    TP_CALLBACK_ENVIRON ambiente{};
    Ambiente() {
      InitializeThreadpoolEnvironment(&ambiente);
      if (!pool) return;
      SetThreadpoolThreadMaximum(pool.valor(), 1);
      SetThreadpoolCallbackPool(&ambiente, pool.valor());
    }
  };
  static Ambiente* a = new Ambiente();
  // Without a pool of its own (no memory for it), the process's default one.
  return a->pool ? &a->ambiente : nullptr;
}

// The attempt's total deadline, kept while the attempt's own thread is inside WinHTTP, whose
// time-outs are per phase: a server that trickles bytes, or a chain of slow redirects, would
// outlast them. A thread-pool timer makes the attempt let go at the deadline: first the time-outs
// are shortened, which under Wine (8.0) ends the next wait (a wait already begun ends with the
// server's next byte, or its own time-out); after a grace period the handles are closed, which on
// Windows ends a pending synchronous call at once (under Wine a close from another thread leaves
// the call waiting). The close comes only after the grace period: by then the thread is inside a
// call, not about to start one with a value that the close may have handed to another attempt.
// The timer is made per attempt: a timer kept for the whole run would keep the pool's threads
// with it, and the program rests most of the day.
class Vigia {
 public:
  Vigia(Trabalho& t, Tempo::time_point limite)
      : t_(t), timer_(CreateThreadpoolTimer(disparar, this, ambienteVigias())) {
    // Without a timer (no memory for it) the attempt still goes, bounded by WinHTTP's own
    // time-outs alone.
    if (timer_) armar(limite - Tempo::now());
  }
  // Stops the timer and waits for a callback already running: after that the attempt alone
  // touches its handles.
  ~Vigia() {
    {
      TravaSrw trava(t_.mu);
      t_.encerrado = true;
    }
    timer_.fechar();
  }
  Vigia(const Vigia&) = delete;
  Vigia& operator=(const Vigia&) = delete;

 private:
  void armar(Tempo::duration daqui) {
    // A negative due time is relative, in 100 ns units.
    const auto unidades = std::max<std::int64_t>(
        1, std::chrono::duration_cast<std::chrono::microseconds>(daqui).count() * 10);
    ULARGE_INTEGER u;
    u.QuadPart = static_cast<ULONGLONG>(-unidades);
    FILETIME quando{u.LowPart, u.HighPart};
    SetThreadpoolTimer(timer_.valor(), &quando, 0, 0);
  }

  static void CALLBACK disparar(PTP_CALLBACK_INSTANCE, void* contexto, PTP_TIMER) {
    Vigia& v = *static_cast<Vigia*>(contexto);
    Trabalho& t = v.t_;
    TravaSrw trava(t.mu);
    if (t.encerrado) return;
    if (!t.abandonado) {
      t.abandonado = true;
      if (t.pedido) {
        DWORD curto = 1;
        api().definirTempos(t.pedido.valor(), 1, 1, 1, 1);
        api().definirOpcao(t.pedido.valor(), WINHTTP_OPTION_RECEIVE_TIMEOUT, &curto, sizeof(curto));
        api().definirOpcao(t.pedido.valor(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &curto,
                           sizeof(curto));
      }
      v.armar(kTempoParaLargar);
      return;
    }
    t.pedido.fechar();
    t.conexao.fechar();
  }

  Trabalho& t_;
  TemporizadorPool timer_;
};

class ClienteWinHttp final : public ClienteHttp {
 public:
  ClienteWinHttp() {
    if (const Resultado<sistema::WinHttp>& w = sistema::winHttp(); !w) {
      erroAbertura_ = w.erro().mensagem();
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
    sessao_ = HandleInternet(s);
  }

  // On the caller's thread, which is the dispatcher's worker: handing the request to another
  // thread and waiting for it cost two wake-ups per alert, each a round trip to the wineserver
  // under Wine.
  ResultadoHttp obter(const std::string& url) override {
    if (!sessao_)
      return FalhaHttp{FalhaAviso::Outra,
                       formatar("GET %s: WinHTTP indisponível: %s", url, erroAbertura_)};
    const auto limite = Tempo::now() + kPrazoTotal;
    Trabalho trabalho;
    Resultado<void, FalhaHttp> s;
    {
      Vigia vigia(trabalho, limite);
      s = executar(sessao_.valor(), url, limite, trabalho);
    }
    // The handles go with the attempt, so the connection is not left to the server's pace (a
    // kept-alive one goes back to the session's pool).
    trabalho.pedido.fechar();
    trabalho.conexao.fechar();
    // At the deadline a response whose status arrived still counts, with the body read so far.
    if (trabalho.resposta) return std::move(*trabalho.resposta);
    return s.erro();
  }

 private:
  HandleInternet sessao_;
  std::string erroAbertura_;
};

}  // namespace

ClienteHttp& clientePrograma() {
  // Never destroyed: an alert thread may still be using it while the process ends.
  static ClienteWinHttp* cliente = new ClienteWinHttp();
  return *cliente;
}

}  // namespace tocaviso
