#include "instalacao/pastas.hpp"

#include "sistema/sistema.hpp"

namespace tocaviso {

std::optional<std::string> pastaLocal() {
  auto v = sistema::Ambiente("LOCALAPPDATA");
  if (!v || v->empty()) return std::nullopt;
  return v;
}

std::string pastaDadosPerfil() {
  auto b = pastaLocal();
  if (!b) return {};
  std::string pasta = sistema::Juntar(*b, "Tocaviso");
  if (!sistema::CriarPastas(pasta)) return {};
  return pasta;
}

std::string pastaExe() {
  auto c = sistema::CaminhoExecutavel();
  if (!c) return ".";
  return sistema::Pasta(*c);
}

std::string pastaDados() {
  std::string p = pastaDadosPerfil();
  return p.empty() ? pastaExe() : p;
}

std::string caminhoConfig() { return sistema::Juntar(pastaDados(), "tocaviso.json"); }
std::string caminhoLog() { return sistema::Juntar(pastaDados(), "tocaviso.log"); }
std::string caminhoQueda() { return sistema::Juntar(pastaDados(), "queda.log"); }

}  // namespace tocaviso
