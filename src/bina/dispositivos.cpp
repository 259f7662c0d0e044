// Recognising the devices' answers to the identification probes.

#include "bina/dispositivos.hpp"

#include "base/padrao.hpp"

namespace tocaviso {
namespace {

struct PadroesResposta {
  Padrao toptron{"G[0-9A-E][0-9A-F]", Padrao::perl};
  // "." of the record must not cross a line feed, and the record must begin a line: [^\n] and \A
  // keep Boost from its multi-line defaults.
  Padrao icbox{"(?:\\A|\\n)[IFADO]\\r\\n|(?:\\A|\\n)[^\\n]{22}[ES][^\\n]{15}[IADP][^\\n]{6}\\r\\n",
               Padrao::perl};
};

const PadroesResposta& compilados() {
  static const PadroesResposta p;
  return p;
}
[[maybe_unused]] const PadroesResposta& compiladosNoInicio = compilados();

bool contem(std::string_view bytes, const Padrao& re) {
  try {
    return boost::regex_search(bytes.begin(), bytes.end(), re);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

bool ehRespostaToptron(std::string_view bytes) { return contem(bytes, compilados().toptron); }
bool ehRespostaIcBox(std::string_view bytes) { return contem(bytes, compilados().icbox); }
bool ehRespostaModem(std::string_view bytes) { return bytes.find("OK") != std::string_view::npos; }

const Sonda* sondaDe(Modelo modelo) {
  for (const Sonda& s : kSondas)
    if (s.modelo == modelo) return &s;
  return nullptr;
}

}  // namespace tocaviso
