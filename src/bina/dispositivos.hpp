// What the program writes to each kind of caller-ID device, and how it recognises their answers.
// Identification and the serial session use these; the call formats themselves live in the parser.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

#include "bina/modelo.hpp"

namespace tocaviso {

// Modem preparation, in this order, each written followed by kFimComandoModem. The several
// caller-ID commands cover the dialects of different chip makers; an error answer to one is
// harmless.
inline constexpr std::array<std::string_view, 4> kComandosModem = {"ATZ", "AT+VCID=1", "AT#CID=1",
                                                                   "AT+CLIP=1"};
inline constexpr std::string_view kFimComandoModem = "\r";

// Toptron clock: this byte, then day of month, month, hour, minute and second as raw byte values
// (not ASCII digits), with a pause of kPausaRelogioToptronMs before each of the five.
inline constexpr std::uint8_t kComandoRelogioToptron = 0x66;  // "f"
inline constexpr int kPausaRelogioToptronMs = 5;

// The five value bytes that follow kComandoRelogioToptron.
inline constexpr std::array<std::uint8_t, 5> bytesRelogioToptron(int dia, int mes, int hora,
                                                                 int minuto, int segundo) {
  return {static_cast<std::uint8_t>(dia), static_cast<std::uint8_t>(mes),
          static_cast<std::uint8_t>(hora), static_cast<std::uint8_t>(minuto),
          static_cast<std::uint8_t>(segundo)};
}

// IcBox line speeds in the order they are tried; the first is the model's default.
inline constexpr std::array<int, 4> kVelocidadesIcBox = {57600, 115200, 9600, 28800};

// Whether the bytes read after a probe identify the device: a Toptron answers "G" with a digit or
// A–E and a hex digit; an IcBox a one-letter status line or a 45-character record, at the start or
// after a line feed; a modem "OK" anywhere.
bool ehRespostaToptron(std::string_view bytes);
bool ehRespostaIcBox(std::string_view bytes);
bool ehRespostaModem(std::string_view bytes);

// The command that only one kind of device answers, how long it takes to answer (with a margin),
// and how the answer is told.
struct Sonda {
  Modelo modelo;
  std::string_view comando;
  std::chrono::milliseconds escuta;
  bool (*ehResposta)(std::string_view bytes);
  // The speeds the device may answer at besides the one the port is open at, in the order they
  // are tried; empty: only that one.
  std::span<const int> outrasVelocidades;
};

// The probes in the order identification asks them: the harmless ones first, the modem last.
inline constexpr std::array<Sonda, 3> kSondas = {{
    {Modelo::Toptron, "h", std::chrono::milliseconds(800), ehRespostaToptron, {}},
    {Modelo::IcBox, "@CX\r\n", std::chrono::milliseconds(1200), ehRespostaIcBox, kVelocidadesIcBox},
    {Modelo::Modem, "AT\r", std::chrono::milliseconds(1000), ehRespostaModem, {}},
}};

// The probe of a model; none for Auto and Generico, which nothing identifies.
const Sonda* sondaDe(Modelo modelo);

}  // namespace tocaviso
