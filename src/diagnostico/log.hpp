// The process-wide logger: one line at a time from any thread, each prefixed with the local date
// and time. Where the lines go is set once at start-up (the log file writer `Saida`, or a test
// capture).
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "base/formatar.hpp"

namespace tocaviso {

using DestinoLog = std::function<void(std::string_view linhaCompleta)>;

// Replaces where finished lines go; nullptr drops them. Lines are handed over whole, one call each.
void definirDestinoLog(DestinoLog destino);

// Also hands every message, without the date and time and ended by a newline, to `eco` (a one-shot
// job run from a console shows there what it logs); nullptr stops it.
void definirEcoLog(DestinoLog eco);

// Logs a message as one line: the date and time in front, a newline at the end, and every control
// character inside (line ends included) escaped as %q escapes it. Bytes that are not UTF-8 come
// out as U+FFFD.
void log(std::string_view mensagem);

template <class... A>
void logf(std::string_view formato, const A&... args) {
  log(formatar(formato, args...));
}

// The finished line for a message at a given local time: "2026/12/30 14:05:09 message\n", always
// one line (a message's own final newline is dropped, any other is escaped).
std::string linhaDeLog(const std::tm& quando, std::string_view mensagem);

}  // namespace tocaviso

#include <cstdint>
#include <mutex>

#include "sistema/sistema.hpp"

namespace tocaviso {

// The log file writer: opens the file lazily, appends, and keeps one older generation ".old" once
// the file passes 2 MiB. Logging never fails for the caller: every error just loses the line, and
// a line that cannot be written whole is not written at all.
class Saida {
 public:
  static constexpr int64_t kLimiteRotacao = 2097152;

  explicit Saida(std::string caminho) : caminho_(std::move(caminho)) {}
  // Writes one finished line; always reports the whole length written.
  size_t escrever(std::string_view linha);
  // Pushes what was written to the disk.
  void descarregar();

 private:
  std::string caminho_;
  std::mutex mu_;
  sistema::Arquivo f_;
  int64_t tamanho_ = 0;
  bool tamanhoConhecido_ = false;  // tamanho_ is the open file's size, counted since it opened
};

}  // namespace tocaviso
