// The strings of port discovery, as the system's device manager hands them over: instance ids into
// the vendor and product ids, friendly names and port names into the score, and a whole
// enumeration into the ordered candidate list.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "portas/rastreio.hpp"

namespace {

bool hex4(const std::string& s) {
  return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
         });
}

// The input cut into texts at each 0x00.
std::vector<std::string> pedacos(std::string_view s) {
  std::vector<std::string> r;
  for (size_t i = 0;;) {
    const size_t fim = s.find('\0', i);
    r.emplace_back(s.substr(i, fim == std::string_view::npos ? s.npos : fim - i));
    if (fim == std::string_view::npos) return r;
    i = fim + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho < 1 || tamanho > 4096) return 0;
  using namespace tocaviso;
  const std::vector<std::string> p =
      pedacos(std::string_view(reinterpret_cast<const char*>(dados) + 1, tamanho - 1));

  // Each group of three texts is one port: instance id, port name, friendly name.
  Resultado<std::vector<InfoPorta>> lista = std::vector<InfoPorta>{};
  for (size_t i = 0; i + 2 < p.size() && lista.valor().size() < 64; i += 3) {
    IdsUSB ids = lerIdInstancia(p[i]);
    if (ids.vid.empty() != ids.pid.empty() || (!ids.usb && !ids.vid.empty())) std::abort();
    if (!ids.vid.empty() && (!hex4(ids.vid) || !hex4(ids.pid))) std::abort();
    lista.valor().push_back({p[i + 1], ids.usb, ids.vid, ids.pid, p[i + 2]});
  }
  const std::string ultima = p.empty() ? std::string() : p.back();
  std::vector<Candidata> cs = candidatasDe(lista, ultima);
  if (cs.size() != lista.valor().size()) std::abort();
  for (size_t i = 0; i < cs.size(); ++i) {
    if (i > 0 && cs[i - 1].pontos < cs[i].pontos) std::abort();  // best first
    if (cs[i].motivo.empty()) std::abort();
  }
  for (const InfoPorta& ip : lista.valor()) {
    Pontuacao a = pontuar(ip.nome, ip.usb, ip.vid, ip.descricao, ultima);
    Pontuacao b = pontuar(ip.nome, ip.usb, ip.vid, ip.descricao, ultima);
    if (!(a == b)) std::abort();
    if (a.pontos <= 0 && a.sondavel) std::abort();  // a port ruled out is never probed
  }
  if (nomesDe(cs) != nomesDe(candidatasDe(lista, ""))) std::abort();
  return 0;
}
