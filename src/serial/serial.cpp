// The small pieces shared by identification and the session: speeds, the unreadable-data test,
// writing and timed reading.
#include "serial/serial.hpp"

#include <algorithm>

namespace tocaviso {

void ContagemRajada::somar(std::string_view bytes) {
  bytes_ += bytes.size();
  estranhos_ += std::count_if(bytes.begin(), bytes.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b != '\r' && b != '\n' && (b < 0x20 || b > 0x7E);
  });
}

bool ContagemRajada::ehLixo() const { return bytes_ >= 4 && 3 * estranhos_ >= bytes_; }

bool ehLixo(std::string_view bytes) {
  ContagemRajada c;
  c.somar(bytes);
  return c.ehLixo();
}

int proximaVelocidade(int baud) {
  auto p = std::find(kRotacaoVelocidades.begin(), kRotacaoVelocidades.end(), baud);
  if (p == kRotacaoVelocidades.end()) return baud;
  ++p;
  return p == kRotacaoVelocidades.end() ? kRotacaoVelocidades.front() : *p;
}

int velocidadeDaBusca(const Config& cfg) { return cfg.baud != 0 ? cfg.baud : kVelocidadePadrao; }

int velocidadeInicial(const Config& cfg, const std::optional<Deteccao>& det, bool ftdi) {
  if (cfg.baud != 0) return cfg.baud;
  if (det) return det->baud;
  if (cfg.modelo == Modelo::IcBox) return kVelocidadesIcBox[0];
  // An FTDI chip is most likely a Toptron.
  if (cfg.modelo == Modelo::Toptron || cfg.modelo == Modelo::Modem || ftdi)
    return kVelocidadePadrao;
  if (cfg.ultimoBaud != 0) return cfg.ultimoBaud;
  return cfg.modelo == Modelo::Generico ? 9600 : kVelocidadePadrao;
}

std::string lerPor(PortaSerial& porta, Relogio& relogio, std::chrono::milliseconds duracao) {
  std::string r;
  const Relogio::Instante prazo = relogio.agora() + duracao;
  char b[kTamanhoLeitura];
  // Each read waits for what is left of the window, not a read time-out: a silent port costs one
  // wake-up per window instead of one every 200 ms (the search listens to every port at once),
  // and the window ends when it is due, not up to a read later.
  for (Relogio::Instante agora = relogio.agora(); agora < prazo; agora = relogio.agora()) {
    const auto resta = std::chrono::ceil<std::chrono::milliseconds>(prazo - agora);
    if (!porta.definirTempoLeitura(resta).ok()) break;
    Resultado<size_t> n = porta.ler(b, sizeof b);
    if (!n) break;
    r.append(b, n.valor());
  }
  (void)porta.definirTempoLeitura(kTempoLeitura);
  return r;
}

void escrever(PortaSerial& porta, std::string_view bytes) { (void)porta.escrever(bytes); }

std::string perguntar(PortaSerial& porta, Relogio& relogio, std::string_view comando,
                      std::chrono::milliseconds escuta) {
  escrever(porta, comando);
  return lerPor(porta, relogio, escuta);
}

}  // namespace tocaviso
