// The texts the user reads about the device and the last call, made from the App's values: the
// status scene's lines, the tooltip's device part and the set-up result.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "configuracao/app.hpp"
#include "estado/estado.hpp"

namespace tocaviso {

// The status scene's device line: "A bina está conectada na COM7 (Toptron) e pronta para avisar.",
// "Procurando a bina…", and so on for each phase and reason.
std::string textoDaSituacao(const SituacaoBina& situacao);
// The connected device in short: "COM7, Toptron".
std::string textoDaBina(const SituacaoBina& situacao);
// The last-call line after "Última ligação: ": "51 99988-7766, às 15:10".
std::string textoDaLigacao(const Ligacao& ligacao);

// A call without a number, where the number would stand: "Número privado", "Número não
// identificado".
std::string textoSemNumero(MotivoSemNumero motivo);
// What became of the call's alert: textoDoAviso, or why a call without a number sent none.
std::string textoDoAvisoDa(const Ligacao& ligacao);

// What became of the alert, after the number and time: " — aviso entregue", " — enviando o
// aviso…", " — o aviso não chegou ao sistema (MOTIVO)"; empty for a call without an alert.
std::string textoDoAviso(const DestinoAviso& aviso);
// The plain reason of a failed alert: "sem conexão com a internet ou com o sistema", …
std::string motivoDoAviso(const DestinoAviso& aviso);
// What a notice says of a failure: the error's own text for the screen, else one in Portuguese
// from its kind. The system's text (English under Wine, say) is for the log only.
std::string textoDaFalha(const Erro& erro);
// The status scene's icon for the last-call line: its own for each outcome, never the check.
std::string marcaDoAviso(const DestinoAviso& aviso);

// What needs the user's attention, in the order that decides the tooltip and the tray icon when
// several things are wrong at once.
enum class Atencao {
  SemBina,      // searching, or the device went away
  AvisoFalhou,  // the last alert that ended did not reach the web system
  PortaCalada,  // a port is open but no device has shown itself yet
  Nenhuma,      // a device is confirmed and the last alert (if any) was delivered
};
Atencao atencaoDe(const EstadoApp& estado);

// What the tray's balloon does at a change of the state.
struct Balao {
  enum class Acao {
    Mostrar,  // a new one, saying `texto`
    Tirar     // the one up goes: what it said is no longer so
  };
  Acao acao = Acao::Mostrar;
  std::string texto;

  bool operator==(const Balao&) const = default;
};

// The tray's balloons: one for each change into trouble, never for the same trouble again. A failed
// alert raises one at once, and it is taken down when a later alert is delivered; an unplugged
// device raises one only when it stays away kTempoAusente; calls that keep coming without a number
// raise one once, until a call with a number ends that.
class Baloes {
 public:
  using Instante = std::chrono::steady_clock::time_point;
  static constexpr std::chrono::seconds kTempoAusente{30};
  // What this state calls for at `agora`, if anything. Called on every change and now and then in
  // between, so a device that stays away is told of.
  std::optional<Balao> observar(const EstadoApp& estado, Instante agora);

 private:
  bool falhou_ = false;
  bool falhaNoAr_ = false;  // the last balloon raised is the failed alert's
  bool conectada_ = false;
  bool semIdentificacao_ = false;
  std::optional<Instante> sumiuEm_;
  std::string portaSumida_;
};

// The number as shown to the user: "51 99988-7766".
std::string formatarTelefone(const std::string& numero);

}  // namespace tocaviso
