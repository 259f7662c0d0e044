// The dispatcher and the web alert with its retries. The HTTP client itself lives behind http.hpp.
#include "alerta/notificar.hpp"

#include <array>
#include <optional>
#include <thread>
#include <utility>

#include "base/cadeias.hpp"
#include "bina/numero.hpp"
#include "bina/parser.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {

namespace {

// At most three attempts: a server restarting or a flaky link usually recovers within seconds, and
// an alert older than that no longer helps the person answering the phone.
constexpr std::array<std::chrono::milliseconds, 2> kAtrasosRepeticao{std::chrono::seconds(2),
                                                                     std::chrono::seconds(5)};

// What the user is told of an alert, from how it ended.
DestinoAviso destinoDe(const Status& s) {
  if (s) return {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 0};
  const Erro& e = s.erro();
  switch (e.tipo()) {
    case TipoErro::SemConexao:
      return {EtapaAviso::Falhou, FalhaAviso::SemConexao, 0};
    case TipoErro::TempoEsgotado:
      return {EtapaAviso::Falhou, FalhaAviso::TempoEsgotado, 0};
    case TipoErro::RespostaHttp:
      return {EtapaAviso::Falhou, FalhaAviso::StatusHttp, e.codigo()};
    case TipoErro::Certificado:
      return {EtapaAviso::Falhou, FalhaAviso::Certificado, 0};
    case TipoErro::EnderecoInvalido:
      return {EtapaAviso::Falhou, FalhaAviso::EnderecoInvalido, 0};
    default:
      return {EtapaAviso::Falhou, FalhaAviso::Outra, 0};
  }
}

void lancarThread(std::function<void()> tarefa) {
  // Nothing waits for an alert: when the process ends an alert in flight is lost, on purpose.
  std::thread(std::move(tarefa)).detach();
}

}  // namespace

std::string juntarEspacos(std::string_view s) {
  std::string saida;
  saida.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && ehEspaco(static_cast<unsigned char>(s[i]))) ++i;
    if (i == s.size()) break;
    if (!saida.empty()) saida.push_back(' ');
    while (i < s.size() && !ehEspaco(static_cast<unsigned char>(s[i]))) saida.push_back(s[i++]);
  }
  return saida;
}

Resultado<RespostaLimpa> get(ClienteHttp& http, const std::string& url) {
  auto r = http.obter(url);
  if (!r) return r.erro();
  return RespostaLimpa{r.valor().status, juntarEspacos(r.valor().inicio)};
}

Status notificarCom(const std::string& numero, const Config& cfg, ClienteHttp& http,
                    const Espera& esperar) {
  const std::string url = cfg.urlChamada(numero);
  for (size_t tentativa = 0;; ++tentativa) {
    auto r = get(http, url);
    std::optional<Erro> erro;
    if (r) {
      const int status = r.valor().status;
      if (status < 300) {
        logf("ok %d %s — resposta do sistema: %s", status, url, r.valor().texto);
        return sucesso();
      }
      erro.emplace(
          Erro(TipoErro::RespostaHttp, formatar("HTTP %d em %s", status, url)).comCodigo(status));
      // An unfollowed redirect or a client error will not change by asking again.
      if (status < 500) return *erro;
    } else {
      erro.emplace(r.erro());
    }
    if (tentativa >= kAtrasosRepeticao.size()) return *erro;
    esperar(kAtrasosRepeticao[tentativa]);
  }
}

Status notificar(const std::string& numero, const Config& cfg) {
  return notificarCom(numero, cfg, clientePrograma(),
                      [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); });
}

Despachante::Despachante(App& a, Relogio agora, Avisador avisar, Lancador lancar)
    : app_(a),
      agora_(agora ? std::move(agora) : Relogio(std::chrono::steady_clock::now)),
      avisar_(avisar ? std::move(avisar) : Avisador([](const std::string& n, const Config& c) {
        return notificar(n, c);
      })),
      lancar_(lancar ? std::move(lancar) : Lancador(lancarThread)) {}

void Despachante::chamada(const tocaviso::Chamada& c) {
  Config cfg = app_.configAtual();
  std::string numero = normalizar(c.numero, cfg.ddd);
  if (numero.empty()) {
    logf("ignorado: %q não parece um telefone", c.numero);
    return;
  }
  bool repetida = false;
  {
    std::lock_guard trava(mu_);
    const Instante agora = agora_();
    auto it = ultimo_.find(numero);
    if (it != ultimo_.end()) {
      repetida = agora - it->second < kJanelaRepeticao;
      // Every sighting refreshes the time, so a number that keeps arriving is alerted only once.
      it->second = agora;
    } else {
      ultimo_.emplace(numero, agora);
    }
  }
  if (repetida) return;

  const std::string linha = c.linha.empty() ? std::string() : " linha " + c.linha;
  logf("LIGAÇÃO de %s (%s%s)", numero, c.origem, linha);
  const std::uint64_t id = app_.registrarLigacao(numero, c.numero);

  lancar_([&app = app_, id, avisar = avisar_, numero = std::move(numero), cfg = std::move(cfg)] {
    Status s = avisar(numero, cfg);
    if (!s) logf("ERRO ao avisar ligação de %s: %v", numero, s.erro());
    app.definirAviso(id, destinoDe(s));
  });
}

std::unique_ptr<Despachante> novoDespachante(App& app) {
  return std::make_unique<Despachante>(app);
}

}  // namespace tocaviso
