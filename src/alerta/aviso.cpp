// The web alert with its retries. The HTTP client itself lives behind http.hpp.
#include "alerta/aviso.hpp"

#include <thread>

#include "base/cadeias.hpp"
#include "base/formatar.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso {

// Requests the URL configured for a number and repeats the request while the outcome may still
// change. enviarAvisoCom runs the loop: buscar fetches and tidies the reply, and julgar classifies
// it. No reply or a status of 500 and up is worth repeating, below 300 is delivered, and 300 to
// 499 is final at once. notificarCom reduces the verdict to a Status, and the versions without Com
// supply the program's client and a real sleep.
Julgamento julgar(const ResultadoBusca& r, const std::string& url) {
  if (!r) return {Desfecho::Repetir, r.erro().mensagem, {EtapaAviso::Falhou, r.erro().tipo, 0}};
  const int status = r.valor().status;
  if (status < 300) {
    logf("ok %d %s — resposta do sistema: %s", status, url, r.valor().texto);
    return {Desfecho::Entregue,
            {},
            {EtapaAviso::Entregue, FalhaAviso::Nenhuma, status},
            r.valor().texto};
  }
  // An unfollowed redirect or a client error will not change by asking again.
  return {status < 500 ? Desfecho::Falhou : Desfecho::Repetir,
          formatar("HTTP %d em %s", status, url),
          {EtapaAviso::Falhou, FalhaAviso::StatusHttp, status},
          r.valor().texto};
}

std::string juntarEspacos(std::string_view s) {
  std::string saida;
  saida.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && ehEspaco(static_cast<unsigned char>(s[i]))) ++i;
    if (i == s.size()) break;
    // The separator is added only once another word has been found, so "  a   b " becomes "a b"
    // with nothing at the ends.
    if (!saida.empty()) saida.push_back(' ');
    while (i < s.size() && !ehEspaco(static_cast<unsigned char>(s[i]))) saida.push_back(s[i++]);
  }
  return saida;
}

ResultadoBusca buscar(ClienteHttp& http, const std::string& url) {
  auto r = http.obter(url);
  if (!r) return r.erro();
  return RespostaLimpa{r.valor().status, juntarEspacos(r.valor().inicio)};
}

Julgamento enviarAvisoCom(const std::string& numero, const Config& cfg, ClienteHttp& http,
                          const Espera& esperar) {
  const std::string url = cfg.urlChamada(numero);
  // With n delays in kAtrasosRepeticao there are at most n + 1 requests, with a wait only between
  // two of them.
  for (size_t tentativa = 0;; ++tentativa) {
    Julgamento j = julgar(buscar(http, url), url);
    if (j.desfecho == Desfecho::Repetir && tentativa < kAtrasosRepeticao.size()) {
      esperar(kAtrasosRepeticao[tentativa]);
      continue;
    }
    // The retries are used up, so callers never receive Repetir; the message and stage of the last
    // attempt are kept.
    if (j.desfecho == Desfecho::Repetir) j.desfecho = Desfecho::Falhou;
    return j;
  }
}

Status notificarCom(const std::string& numero, const Config& cfg, ClienteHttp& http,
                    const Espera& esperar) {
  Julgamento j = enviarAvisoCom(numero, cfg, http, esperar);
  if (j.desfecho == Desfecho::Entregue) return sucesso();
  return Erro(std::move(j.erro));
}

namespace {

void dormir(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

}  // namespace

Julgamento enviarAviso(const std::string& numero, const Config& cfg) {
  return enviarAvisoCom(numero, cfg, clientePrograma(), dormir);
}

Status notificar(const std::string& numero, const Config& cfg) {
  return notificarCom(numero, cfg, clientePrograma(), dormir);
}

}  // namespace tocaviso
