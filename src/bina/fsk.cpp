// Finding caller-ID messages in raw bytes and taking the calling number, or why there is none, out
// of them.
// The stream parser decides what to do with the bytes around a message.

#include "bina/fsk.hpp"

#include <algorithm>
#include <cstdint>

#include "base/cadeias.hpp"

namespace tocaviso {
namespace {

constexpr std::uint8_t kTipoMensagemSimples = 0x04;
constexpr std::uint8_t kTipoMensagemMultipla = 0x80;
constexpr std::uint8_t kParametroDataHora = 0x01;
constexpr std::uint8_t kParametroNumero = 0x02;
// Why the number is absent: "P" withheld, "O" unavailable.
constexpr std::uint8_t kParametroAusencia = 0x04;
// Shorter data cannot hold a number; longer than the format allows means the byte is not a length.
constexpr std::size_t kDadosMinimos = 3;
constexpr std::size_t kDadosMaximos = 96;
// Date and time that open a single data message.
constexpr std::size_t kBytesDataHora = 8;

std::uint8_t byteEm(std::string_view b, std::size_t i) { return static_cast<std::uint8_t>(b[i]); }

// A single data message carries printable date, time and number; while such a message is still
// arriving its tail is printable, which tells it apart from a 04 byte inside binary noise.
bool textoPuro(std::string_view v) {
  return std::all_of(v.begin(), v.end(), [](char c) {
    auto u = static_cast<std::uint8_t>(c);
    return u >= 0x20 && u <= 0x7E;
  });
}

// A caller without a number; the date goes with it only when the message said why.
NumeroFsk semNumero(MotivoSemNumero motivo, std::string_view dataHora) {
  if (motivo == MotivoSemNumero::Nenhum) return {};
  return {{}, motivo, std::string(dataHora)};
}

}  // namespace

ResultadoFsk acharFSK(std::string_view b, std::size_t desde) {
  // A 04 byte whose message is cut short inside binary bytes is not a message yet, but it may
  // become one when the rest arrives and its checksum holds: the search must come back to it.
  std::size_t retomar = b.size();
  const auto* dados = reinterpret_cast<const std::uint8_t*>(b.data());
  const std::size_t total = b.size();
  for (std::size_t i = desde; i < total; ++i) {
    while (i < total && dados[i] != kTipoMensagemMultipla && dados[i] != kTipoMensagemSimples) ++i;
    if (i == total) break;
    std::uint8_t tipo = dados[i];
    if (i + 1 == b.size()) return {i, 0, {}, ResultadoFsk::Incompleto, std::min(retomar, i)};
    std::size_t n = dados[i + 1];
    if (n < kDadosMinimos || n > kDadosMaximos) continue;
    if (i + n + 3 > b.size()) {
      if (tipo == kTipoMensagemMultipla || textoPuro(b.substr(i + 2))) {
        return {i, 0, {}, ResultadoFsk::Incompleto, std::min(retomar, i)};
      }
      retomar = std::min(retomar, i);
      continue;
    }
    unsigned soma = 0;
    for (std::size_t j = i; j < i + n + 3; ++j) soma += dados[j];
    // A failed sum only skips this type byte: a valid message may hide inside the bad one.
    if (soma % 256 != 0) continue;
    return {i, i + n + 3, numeroFSK(b.substr(i, n + 3), true), ResultadoFsk::Completo, i + n + 3};
  }
  return {0, 0, {}, ResultadoFsk::Nenhum, retomar};
}

NumeroFsk numeroFSK(std::string_view m, bool comChecksum) {
  if (m.size() < 4) return {};
  // The length byte is trusted only as far as bytes exist: hex text from a modem may be cut short.
  std::size_t k = static_cast<std::size_t>(byteEm(m, 1)) + 2;
  if (m.size() < k) k = m.size() - (comChecksum ? 1 : 0);
  std::string_view dados = m.substr(2, k - 2);

  if (byteEm(m, 0) == kTipoMensagemSimples) {
    if (dados.size() <= kBytesDataHora) return {};
    std::string_view numero = dados.substr(kBytesDataHora);
    if (soAlgarismosAscii(numero)) return {std::string(numero)};
    // A withheld or unavailable caller comes as a letter in the number's place.
    const MotivoSemNumero marca = motivoDaMarca(numero);
    if (marca == MotivoSemNumero::Nenhum) return {};
    return {{}, marca, std::string(dados.substr(0, kBytesDataHora))};
  }
  if (byteEm(m, 0) == kTipoMensagemMultipla) {
    MotivoSemNumero ausencia = MotivoSemNumero::Nenhum;
    std::string_view dataHora;
    const std::size_t d = dados.size();
    std::size_t j = 0;
    while (j + 2 <= d) {
      std::uint8_t t = byteEm(dados, j);
      std::size_t proximo = j + 2 + byteEm(dados, j + 1);
      if (proximo > d) return semNumero(ausencia, dataHora);
      std::string_view valor = dados.substr(j + 2, proximo - j - 2);
      if (t == kParametroNumero) {
        if (soAlgarismosAscii(valor)) return {std::string(valor)};
        const MotivoSemNumero marca = motivoDaMarca(valor);
        return semNumero(marca != MotivoSemNumero::Nenhum ? marca : ausencia, dataHora);
      }
      if (t == kParametroAusencia) ausencia = motivoDaMarca(valor);
      if (t == kParametroDataHora) dataHora = valor;
      j = proximo;
    }
    if (ausencia != MotivoSemNumero::Nenhum) return semNumero(ausencia, dataHora);
    // A call set-up message read whole, dated, that neither names the caller nor says why not: the
    // phone rang all the same. The date keeps a checksum that held by chance in noise from
    // passing for one.
    if (j == d && dataHora.size() == kBytesDataHora && soAlgarismosAscii(dataHora))
      return semNumero(MotivoSemNumero::NaoEnviado, dataHora);
  }
  return {};
}

}  // namespace tocaviso
