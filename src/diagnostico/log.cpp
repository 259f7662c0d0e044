// The logger and the rotating log file writer.
#include "diagnostico/log.hpp"

#include <cstdio>
#include <memory>

#include "base/utf.hpp"

namespace tocaviso {
namespace {

std::mutex& muLog() {
  static std::mutex m;
  return m;
}

DestinoLog& destino() {
  static DestinoLog d;
  return d;
}

DestinoLog& eco() {
  static DestinoLog d;
  return d;
}

}  // namespace

void definirDestinoLog(DestinoLog d) {
  std::lock_guard<std::mutex> trava(muLog());
  destino() = std::move(d);
}

void definirEcoLog(DestinoLog d) {
  std::lock_guard<std::mutex> trava(muLog());
  eco() = std::move(d);
}

std::string linhaDeLog(const std::tm& q, std::string_view mensagem) {
  char prefixo[80];  // room for any int fields, so nothing is ever cut
  std::snprintf(prefixo, sizeof prefixo, "%04d/%02d/%02d %02d:%02d:%02d ", q.tm_year + 1900,
                q.tm_mon + 1, q.tm_mday, q.tm_hour, q.tm_min, q.tm_sec);
  std::string linha(prefixo);
  if (!mensagem.empty() && mensagem.back() == '\n') mensagem.remove_suffix(1);
  // Messages carry texts from outside (a URL, a server's answer, a port or device name, a crash
  // file): escaped here, where every line passes, none of them can end the line early and write
  // a dated line of its own, or reach a terminal that shows the log as a command.
  linha += escaparControles(mensagem);
  linha += '\n';
  return linha;
}

void log(std::string_view mensagem) {
  // Formatting and output under one lock, so lines of different threads never interleave and
  // their order in the file is the order of their timestamps.
  std::lock_guard<std::mutex> trava(muLog());
  if (!destino() && !eco()) return;
  // Messages quote what came from outside (file contents, library messages, server answers): the
  // log stays valid UTF-8 whatever they held, so every viewer still opens it.
  std::string reparada = repararUtf8(mensagem);
  if (destino()) destino()(linhaDeLog(sistema::horaLocal(), reparada));
  if (eco()) {
    if (reparada.empty() || reparada.back() != '\n') reparada += '\n';
    eco()(reparada);
  }
}

void Saida::descarregar() {
  std::lock_guard<std::mutex> trava(mu_);
  if (f_.aberto()) (void)f_.descarregar();
}

size_t Saida::escrever(std::string_view linha) {
  std::lock_guard<std::mutex> trava(mu_);
  if (f_.aberto() && tamanho_ > kLimiteRotacao) {
    (void)f_.fechar();
    // A locked ".old" makes the rename fail: the same file is reopened below and the rotation is
    // tried again at the next line, since its size is still over the limit.
    (void)sistema::renomear(caminho_, caminho_ + ".old");
  }
  if (!f_.aberto()) {
    auto a = sistema::Arquivo::abrir(caminho_, sistema::Modo::Anexar);
    if (!a) return linha.size();
    f_ = std::move(a.valor());
    auto t = f_.tamanho();
    tamanhoConhecido_ = t.ok();
    if (t) tamanho_ = t.valor();
  }
  // A line goes in whole or not at all: on a full disk a write can stop part-way, and the next line
  // would be glued to the fragment. The file is cut back to where the line began: its end less what
  // went in of the line. Not the size counted since the file was opened (which asks the system
  // nothing: asking before every line cost about a third of a call's CPU under Wine): other
  // processes append to the same log (one that registers the reopen task, a one-shot job, the
  // other copy of a hand-over), and a cut at the count left a fragment of a line behind. Only a
  // file whose size could not be read at all is asked before each line.
  Resultado<int64_t> inicio = tamanhoConhecido_ ? Resultado<int64_t>(tamanho_) : f_.tamanho();
  size_t parte = 0;
  auto n = f_.escrever(linha, &parte);
  if (n) {
    tamanho_ += static_cast<int64_t>(n.valor());
  } else {
    auto fim = f_.tamanho();
    if (fim) inicio = fim.valor() - static_cast<int64_t>(parte);
    if (inicio) {
      (void)f_.encurtar(inicio.valor());
      tamanho_ = inicio.valor();
    }
  }
  return linha.size();
}

}  // namespace tocaviso
