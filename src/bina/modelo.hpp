// The device-model name, shared by the parser, the configuration and the serial session.
#pragma once

#include <string>

namespace tocaviso {

// Device-model name: "auto", "toptron", "icbox", "modem" or "generico", always lower case.
using Modelo = std::string;

}  // namespace tocaviso
