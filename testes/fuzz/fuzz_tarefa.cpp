// The reopen task's definition built from an executable path, which comes from the user's profile
// (any folder name): the task XML stays well-formed, its command reads back to the path, and
// its UTF-16 form is what the scheduler is given.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf.hpp"
#include "instalacao/tarefa.hpp"

namespace {

// XML 1.0's Char production.
bool caractereXml(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Character data between two tags: no markup, every reference one of the five predefined.
bool desescapar(std::string_view t, std::string& r) {
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '<') return false;
    if (t[i] != '&') {
      r += t[i];
      continue;
    }
    const size_t fim = t.find(';', i);
    if (fim == std::string_view::npos) return false;
    const std::string_view ref = t.substr(i + 1, fim - i - 1);
    if (ref == "amp")
      r += '&';
    else if (ref == "lt")
      r += '<';
    else if (ref == "gt")
      r += '>';
    else if (ref == "quot")
      r += '"';
    else if (ref == "apos")
      r += '\'';
    else
      return false;
    i = fim;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho > 4096) return 0;
  using namespace tocaviso;
  const std::string exe(reinterpret_cast<const char*>(dados), tamanho);
  const std::string xml = xmlReabrir(exe);

  for (size_t i = 0; i < xml.size();) {
    const PontoUtf8 p = lerUtf8(xml, i);
    if (!p.valido || !caractereXml(p.ponto)) std::abort();
    i += p.tamanho;
  }
  const std::string abre = "<Command>", fecha = "</Command>";
  const size_t a = xml.find(abre), f = xml.find(fecha);
  if (a == std::string::npos || f == std::string::npos || f < a) std::abort();
  if (xml.find(abre, a + 1) != std::string::npos || xml.find(fecha, f + 1) != std::string::npos)
    std::abort();
  std::string comando;
  if (!desescapar(std::string_view(xml).substr(a + abre.size(), f - a - abre.size()), comando))
    std::abort();
  // What the scheduler runs is the path itself, for every path Windows can hold (valid text
  // without control characters; anything else cannot name a file there).
  bool nomeavel = true;
  for (size_t i = 0; i < exe.size();) {
    const PontoUtf8 p = lerUtf8(exe, i);
    nomeavel = nomeavel && p.valido && p.ponto >= 0x20 && caractereXml(p.ponto);
    i += p.tamanho;
  }
  if (nomeavel && comando != exe) std::abort();
  // The rest of the task XML does not depend on the path.
  if (xml.substr(0, a) != xmlReabrir("").substr(0, a)) std::abort();

  const std::string u = utf16LEbom(xml);
  if (u.size() % 2 != 0 || u.rfind("\xFF\xFE", 0) != 0) std::abort();
  std::u16string unidades;
  for (size_t i = 2; i < u.size(); i += 2)
    unidades += static_cast<char16_t>(static_cast<unsigned char>(u[i]) |
                                      (static_cast<unsigned char>(u[i + 1]) << 8));
  if (deUtf16(unidades) != xml) std::abort();
  return 0;
}
