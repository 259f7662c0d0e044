// What the program writes to each kind of caller-ID device, and how it recognises their answers.
// Identification and the serial session use these; the call formats themselves live in the parser.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tocaviso {

// Probes, written one at a time while identifying a port.
inline constexpr std::string_view kSondaToptron = "h";
inline constexpr std::string_view kSondaIcBox = "@CX\r\n";
inline constexpr std::string_view kSondaModem = "AT\r";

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

}  // namespace tocaviso
