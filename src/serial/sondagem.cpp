// Identification of the device on one port, and the search that picks the port. Each device kind is
// asked with a command only it answers; a port is held open only while it is being asked.
#include <vector>

#include "diagnostico/log.hpp"
#include "serial/serial.hpp"

namespace tocaviso {
namespace {

using std::chrono::milliseconds;

// The probe is a best effort: a write error just means no answer will come.
void escrever(PortaSerial& porta, std::string_view bytes) { (void)porta.escrever(bytes); }

}  // namespace

Deteccao identificar(PortaSerial& porta, Relogio& relogio, int baud, bool fixa) {
  escrever(porta, kSondaToptron);
  std::string coletado = lerPor(porta, relogio, kEscutaToptron);
  if (ehRespostaToptron(coletado)) return {Modelo::Toptron, baud, coletado};

  std::vector<int> velocidades{baud};
  if (!fixa) {
    for (int v : kVelocidadesIcBox)
      if (v != baud) velocidades.push_back(v);
  }
  for (int v : velocidades) {
    // A speed the port refuses is skipped; whether the port stays usable is the driver's business.
    if (v != baud && !porta.definirModo(v).ok()) continue;
    escrever(porta, kSondaIcBox);
    std::string resposta = lerPor(porta, relogio, kEscutaIcBox);
    if (ehRespostaIcBox(resposta)) return {Modelo::IcBox, v, resposta};
    // Only bytes read at the speed handed on can make sense to the parser.
    if (v == baud) coletado += resposta;
  }

  (void)porta.definirModo(baud);
  escrever(porta, kSondaModem);
  std::string resposta = lerPor(porta, relogio, kEscutaModem);
  if (ehRespostaModem(resposta)) return {Modelo::Modem, baud, ""};
  coletado += resposta;
  return {Modelo::Auto, baud, coletado};
}

std::optional<Deteccao> sondar(Arredores& a, const std::string& porta, const Config& cfg) {
  const int baud = cfg.baud != 0 ? cfg.baud : 19200;
  Resultado<std::unique_ptr<PortaSerial>> aberta = a.sistema.abrir(porta, baud);
  if (!aberta) return std::nullopt;
  std::unique_ptr<PortaSerial> p = std::move(aberta).valor();
  (void)p->definirTempoLeitura(kTempoLeitura);
  Deteccao d = identificar(*p, a.relogio, baud, cfg.baud != 0);
  p.reset();  // closed before the next candidate is opened
  if (d.modelo == Modelo::Auto) return std::nullopt;
  return d;
}

Achado rastrear(Arredores& a, const Config& cfg) {
  std::vector<Candidata> todas = candidatasDe(a.sistema.enumerar(), cfg.ultimaPorta);
  a.app.definirCandidatas(todas, "");

  std::vector<Candidata> boas;
  for (const Candidata& c : todas)
    if (c.pontos > 0) boas.push_back(c);

  if (boas.empty()) {
    Achado r;
    SituacaoBina procurando;
    if (!todas.empty()) {
      procurando.motivo = MotivoSemBina::SoImpressoras;
      r.falha = Falha{Erro("nenhuma porta com cara de bina (só impressora/Bluetooth)"), procurando};
    } else {
      procurando.motivo = MotivoSemBina::NenhumaPorta;
      r.falha = Falha{Erro("nenhuma porta serial encontrada (bina conectada? driver instalado?)"),
                      procurando};
    }
    return r;
  }

  // Probing takes seconds per port, so it is worth it only when there is a choice to make.
  if (boas.size() > 1 && cfg.modelo == Modelo::Auto) {
    for (const Candidata& c : boas) {
      if (!c.sondavel) continue;
      if (std::optional<Deteccao> d = sondar(a, c.nome, cfg)) {
        logf("rastreador: %s respondeu como %s", c.nome, rotuloDoModelo(d->modelo));
        return {c, std::move(d), std::nullopt};
      }
    }
  }
  return {boas.front(), std::nullopt, std::nullopt};
}

}  // namespace tocaviso
