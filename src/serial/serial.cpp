// The small pieces shared by identification and the session: model names, speeds, the unreadable-data
// test, timed reading, and the real clock.
#include "serial/serial.hpp"

#include <algorithm>
#include <thread>

#include "sistema/sistema.hpp"

namespace tocaviso {

const erroBina& erroBina::FimDeSessao() {
  static const erroBina fim = [] {
    erroBina e("configuração alterada", "Procurando a bina…");
    e.sentinela_ = true;
    return e;
  }();
  return fim;
}

std::string nomeModelo(const Modelo& modelo) {
  if (modelo == "toptron") return "Toptron";
  if (modelo == "icbox") return "IcBox";
  if (modelo == "modem") return "modem";
  return "genérica";
}

bool lixo(std::string_view bytes) {
  if (bytes.size() < 4) return false;
  size_t estranhos = std::count_if(bytes.begin(), bytes.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b != '\r' && b != '\n' && (b < 0x20 || b > 0x7E);
  });
  return 3 * estranhos >= bytes.size();
}

int proximaVelocidade(int baud) {
  auto p = std::find(rotacaoVelocidades.begin(), rotacaoVelocidades.end(), baud);
  if (p == rotacaoVelocidades.end()) return baud;
  ++p;
  return p == rotacaoVelocidades.end() ? rotacaoVelocidades.front() : *p;
}

int velocidadeInicial(const Config& cfg, const std::optional<deteccao>& det, bool ftdi) {
  if (cfg.Baud != 0) return cfg.Baud;
  if (det) return det->baud;
  if (cfg.Modelo == "icbox") return velocidadesIcBox[0];
  // Toptron devices and modems talk at 19200 out of the box, and an FTDI chip is most likely a Toptron.
  if (cfg.Modelo == "toptron" || cfg.Modelo == "modem" || ftdi) return 19200;
  if (cfg.UltimoBaud != 0) return cfg.UltimoBaud;
  return cfg.Modelo == "generico" ? 9600 : 19200;
}

std::string lerPor(PortaSerial& porta, Relogio& relogio, std::chrono::milliseconds duracao) {
  std::string r;
  const Relogio::Instante prazo = relogio.Agora() + duracao;
  char b[tamanhoLeitura];
  while (relogio.Agora() < prazo) {
    Resultado<size_t> n = porta.Ler(b, sizeof b);
    if (!n) break;
    r.append(b, n.valor());
  }
  return r;
}

namespace {

class RelogioSistema final : public Relogio {
 public:
  Instante Agora() override { return std::chrono::steady_clock::now(); }
  void Dormir(std::chrono::milliseconds d) override { std::this_thread::sleep_for(d); }
  std::tm HoraLocal() override { return sistema::Agora(); }
  bool EsperarReinicio(SinalReinicio& sinal, std::chrono::milliseconds prazo) override {
    return sinal.Esperar(prazo);
  }
};

}  // namespace

Relogio& RelogioReal() {
  static RelogioSistema r;
  return r;
}

}  // namespace tocaviso
