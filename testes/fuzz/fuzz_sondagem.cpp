// What a device answers while it is probed: the three answer tests against plain walks of their
// patterns, the unreadable-data test counted whole and in two parts, and identification driven by
// a scripted device that answers each probe with a piece of the input. The model found must agree
// with the answer, and the bytes handed on are all the device sent at the speed handed on.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apoio/serial_falso.hpp"
#include "bina/dispositivos.hpp"
#include "serial/serial.hpp"

namespace {

using namespace tocaviso;

bool referenciaToptron(std::string_view s) {
  auto modo = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'E'); };
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  for (size_t i = 0; i + 2 < s.size(); ++i)
    if (s[i] == 'G' && modo(s[i + 1]) && hex(s[i + 2])) return true;
  return false;
}

// A status line or a 45-byte record at the start or after a line feed; "." is any byte but LF.
bool referenciaIcBox(std::string_view s) {
  auto em = [](std::string_view set, char c) { return set.find(c) != std::string_view::npos; };
  for (size_t i = 0; i < s.size(); ++i) {
    if (i > 0 && s[i - 1] != '\n') continue;
    if (i + 3 <= s.size() && em("IFADO", s[i]) && s[i + 1] == '\r' && s[i + 2] == '\n') return true;
    if (i + 47 > s.size()) continue;
    bool ok = true;
    for (size_t k = 0; k < 45 && ok; ++k) {
      const char c = s[i + k];
      ok = c != '\n' && (k != 22 || em("ES", c)) && (k != 38 || em("IADP", c));
    }
    if (ok && s[i + 45] == '\r' && s[i + 46] == '\n') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho < 2 || tamanho > 4096) return 0;
  const std::string_view tudo(reinterpret_cast<const char*>(dados), tamanho);
  const std::string_view s = tudo.substr(2);

  if (ehRespostaToptron(s) != referenciaToptron(s)) std::abort();
  if (ehRespostaIcBox(s) != referenciaIcBox(s)) std::abort();
  if (ehRespostaModem(s) != (s.find("OK") != std::string_view::npos)) std::abort();

  const size_t corte = dados[0] % (s.size() + 1);
  ContagemRajada partes;
  partes.somar(s.substr(0, corte));
  partes.somar(s.substr(corte));
  if (partes.ehLixo() != ehLixo(s)) std::abort();

  // The device answers the n-th thing written with the n-th piece of the input, split at 0xFF.
  teste::RelogioFalso relogio;
  teste::SistemaFalso sistema(relogio);
  teste::Linha& l = sistema.conectar(teste::usb("COM3", "1A86", "USB-SERIAL CH340"));
  std::string_view resto = s;
  // What the device sent, by the speed the line was at.
  std::vector<std::pair<int, std::string>> enviados;
  l.aoEscrever = [&resto, &enviados](teste::Linha& linha, std::string_view) {
    const size_t fim = resto.find('\xFF');
    enviados.emplace_back(linha.baud, std::string(resto.substr(0, fim)));
    linha.enviar(enviados.back().second, std::chrono::milliseconds(30));
    resto = fim == std::string_view::npos ? std::string_view() : resto.substr(fim + 1);
  };
  const int baud = kRotacaoVelocidades[dados[1] % kRotacaoVelocidades.size()];
  const bool fixa = dados[1] & 0x80;
  auto aberta = sistema.abrir("COM3", baud);
  if (!aberta) std::abort();
  Deteccao d = identificar(*aberta.valor(), relogio, baud, fixa);
  if (d.modelo == Modelo::Toptron && (!ehRespostaToptron(d.inicial) || d.baud != baud))
    std::abort();
  if ((d.modelo == Modelo::Modem || d.modelo == Modelo::Auto) && d.baud != baud) std::abort();
  if (fixa && d.baud != baud) std::abort();
  // Every byte sent at the speed handed on, in order, and nothing else.
  std::string aEssaVelocidade;
  for (const auto& [v, bytes] : enviados)
    if (v == d.baud) aEssaVelocidade += bytes;
  if (d.inicial != aEssaVelocidade) std::abort();
  if (d.modelo == Modelo::IcBox && !ehRespostaIcBox(enviados.back().second)) std::abort();
  return 0;
}
