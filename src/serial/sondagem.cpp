// Identification of the device on one port, and the search that picks the port. Each device kind is
// asked with a command only it answers; a port is held open only while it is being asked.
#include <vector>

#include "diagnostico/log.hpp"
#include "serial/serial.hpp"

namespace tocaviso {
namespace {

using std::chrono::milliseconds;

// How long each device takes to answer its probe, with a margin.
constexpr milliseconds escutaToptron{800};
constexpr milliseconds escutaIcBox{1200};
constexpr milliseconds escutaModem{1000};

// The probe is a best effort: a write error just means no answer will come.
void escrever(PortaSerial& porta, std::string_view bytes) { (void)porta.Escrever(bytes); }

}  // namespace

deteccao identificar(PortaSerial& porta, Relogio& relogio, int baud, bool fixa) {
  escrever(porta, sondaToptron);
  std::string coletado = lerPor(porta, relogio, escutaToptron);
  if (respostaToptron(coletado)) return {"toptron", baud, coletado};

  std::vector<int> velocidades{baud};
  if (!fixa) {
    for (int v : velocidadesIcBox)
      if (v != baud) velocidades.push_back(v);
  }
  for (int v : velocidades) {
    // A speed the port refuses is skipped; whether the port stays usable is the driver's business.
    if (v != baud && !porta.DefinirModo(v).ok()) continue;
    escrever(porta, sondaIcBox);
    std::string resposta = lerPor(porta, relogio, escutaIcBox);
    if (respostaIcBox(resposta)) return {"icbox", v, resposta};
    // Only bytes read at the speed handed on can make sense to the parser.
    if (v == baud) coletado += resposta;
  }

  (void)porta.DefinirModo(baud);
  escrever(porta, sondaModem);
  std::string resposta = lerPor(porta, relogio, escutaModem);
  if (respostaModem(resposta)) return {"modem", baud, ""};
  coletado += resposta;
  return {"auto", baud, coletado};
}

std::optional<deteccao> sondar(Arredores& a, const std::string& porta, const Config& cfg) {
  const int baud = cfg.Baud != 0 ? cfg.Baud : 19200;
  Resultado<std::unique_ptr<PortaSerial>> aberta = a.sistema.Abrir(porta, baud);
  if (!aberta) return std::nullopt;
  std::unique_ptr<PortaSerial> p = std::move(aberta).valor();
  (void)p->DefinirTempoLeitura(tempoLeitura);
  deteccao d = identificar(*p, a.relogio, baud, cfg.Baud != 0);
  p.reset();  // closed before the next candidate is opened
  if (d.modelo == "auto") return std::nullopt;
  return d;
}

achado rastrear(Arredores& a, const Config& cfg) {
  std::vector<Candidata> todas = candidatasDe(a.sistema.Enumerar(), cfg.UltimaPorta);
  a.app.definirCandidatas(todas, "");

  std::vector<Candidata> boas;
  for (const Candidata& c : todas)
    if (c.Pontos > 0) boas.push_back(c);

  if (boas.empty()) {
    achado r;
    if (!todas.empty()) {
      r.erro = erroBina("nenhuma porta com cara de bina (só impressora/Bluetooth)",
                        "Só achei portas que parecem impressora. Se a bina estiver numa delas, escolha "
                        "a porta no ícone do Tocaviso perto do relógio.");
    } else {
      r.erro = erroBina("nenhuma porta serial encontrada (bina conectada? driver instalado?)",
                        "Não achei a bina. Confira se o cabo USB está ligado no computador.");
    }
    return r;
  }

  // Probing takes seconds per port, so it is worth it only when there is a choice to make.
  if (boas.size() > 1 && cfg.Modelo == "auto") {
    for (const Candidata& c : boas) {
      if (!c.Sondavel) continue;
      if (std::optional<deteccao> d = sondar(a, c.Nome, cfg)) {
        Logf("rastreador: %s respondeu como %s", c.Nome, nomeModelo(d->modelo));
        return {c, std::move(d), std::nullopt};
      }
    }
  }
  return {boas.front(), std::nullopt, std::nullopt};
}

}  // namespace tocaviso
