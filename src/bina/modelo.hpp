// The caller-ID device model, shared by the parser, the configuration and the serial session.
#pragma once

#include <optional>
#include <string_view>

namespace tocaviso {

// `Auto` lets the session tell the model from the device's answers.
enum class Modelo { Auto, Toptron, IcBox, Modem, Generico };

// The name the file, the options and the log use: "auto", "toptron", "icbox", "modem", "generico".
std::string_view nomeDoModelo(Modelo modelo);
// The model of such a name, without regard to case or surrounding blanks; a blank name is `Auto`.
// None for a name no model has.
std::optional<Modelo> modeloDoNome(std::string_view nome);

// The name the user reads: "Toptron", "IcBox", "modem", or "genérica" for any other model.
std::string_view rotuloDoModelo(Modelo modelo);

}  // namespace tocaviso
