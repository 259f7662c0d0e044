// The caller-ID stream parser: raw bytes from the device in, call records out.
// It does no I/O, reads no clock and logs nothing; the serial session feeds it, the dispatcher
// normalises and filters what it returns.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bina/chamada.hpp"
#include "bina/modelo.hpp"

namespace tocaviso {

// More pending bytes than this without a line end are flushed as one line, so a device that never
// ends its lines cannot make the buffer grow without bound.
inline constexpr std::size_t kLimitePendente = 4096;

// One parser per serial session; used by that session's thread only.
class Parser {
 public:
  explicit Parser(Modelo modelo);

  // Appends the bytes, consumes every complete frame and line, and returns the calls found in the
  // order of their bytes.
  std::vector<Chamada> alimentar(std::string_view bytes);
  std::vector<Chamada> alimentar(std::span<const std::uint8_t> bytes);

  // After a silence on the line: everything still pending is taken as one line. Zero or one call.
  std::vector<Chamada> ocioso();

  // Whether this parser takes the formats of `modelo`.
  bool aceita(Modelo modelo) const;

  // One line of text (terminator excluded) to zero or one call.
  std::vector<Chamada> linha(std::string_view texto) const;

  Modelo modelo() const { return modelo_; }
  std::size_t pendentes() const { return pendente_.size(); }

 private:
  // Appends the call of one line, if it has one, to `chamadas`.
  void linhaEm(std::string_view texto, std::vector<Chamada>& chamadas) const;
  // The lines of s that end in [de, ate), in order; where the bytes after the last of them begin.
  std::size_t lerLinhas(std::string_view s, std::size_t de, std::size_t ate,
                        std::vector<Chamada>& chamadas) const;
  // The raw messages and lines in [de, ate), which a Toptron frame at `ate` ends for good: what is
  // still open there goes with the frame.
  void lerAntesDoQuadro(std::string_view s, std::size_t de, std::size_t ate,
                        std::vector<Chamada>& chamadas) const;
  void esvaziar();

  Modelo modelo_;
  bool toptron_, icbox_, generico_, soQuadros_, soModem_;
  std::string pendente_;
  // How far each search has examined `pendente_`, so that a read costs what it brings, not what
  // is pending. Bytes before each mark are known not to start what that search looks for (or, for
  // line ends, not to hold one); bytes after it are looked at again.
  std::size_t vistoToptron_ = 0;
  std::size_t vistoFsk_ = 0;
  std::size_t vistoLinha_ = 0;
  // A run of digits in `pendente_` already walked by the frame search: [inicio, fim).
  std::size_t digitosInicio_ = 0, digitosFim_ = 0;
};

}  // namespace tocaviso
