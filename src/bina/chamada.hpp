// One call as a device reported it, before the dispatcher normalises its number: what the parser
// gives and the session hands on.
#pragma once

#include <string>
#include <string_view>

namespace tocaviso {

// Why a call came without a number. A device says so in its own frame: the exchange withheld the
// number, had none to give, or sent the call without one.
enum class MotivoSemNumero {
  Nenhum,        // the call has its number
  Privado,       // withheld by the caller ("P")
  Indisponivel,  // the exchange could not give it ("O": out of area, unavailable)
  NaoEnviado,    // the frame announces the call and carries neither a number nor a reason
};

// The marks the caller-ID formats write where the number would stand: "P" for a withheld number,
// "O" for one the exchange could not give. Nenhum for anything else.
inline MotivoSemNumero motivoDaMarca(std::string_view marca) {
  if (marca == "P") return MotivoSemNumero::Privado;
  if (marca == "O") return MotivoSemNumero::Indisponivel;
  return MotivoSemNumero::Nenhum;
}

struct Chamada {
  // The number as the device gave it: digits only (a "+CLIP:" number may keep a leading "+"),
  // leading zeros kept. Empty exactly when `semNumero` says why.
  std::string numero;
  // The device's telephone line "1" to "8" for Toptron frames; empty for every other source.
  std::string linha;
  // The recogniser that found it: a model's name (nomeDoModelo) or "fsk", for the log.
  std::string origem;
  MotivoSemNumero semNumero = MotivoSemNumero::Nenhum;
  // For a call without a number, the date and time its frame carries as the device wrote them
  // ("03151412": month, day, hour, minute); empty when the frame has none. Two such calls on one
  // line are told apart only by it.
  std::string hora;

  bool operator==(const Chamada&) const = default;
};

}  // namespace tocaviso
