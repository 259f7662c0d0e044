/*
 * Works out each path anew on every call, from the environment to the profile folder to the
 * executable's folder; nothing is cached, so a later call may give another folder.
 */
#include "sistema/pastas.hpp"

#include "sistema/sistema.hpp"

namespace tocaviso {

std::optional<std::string> pastaLocal() {
  auto v = sistema::ambiente("LOCALAPPDATA");
  if (!v || v->empty()) return std::nullopt;
  return v;
}

std::string pastaDadosPerfil() {
  auto b = pastaLocal();
  if (!b) return {};
  std::string pasta = sistema::juntar(*b, "Tocaviso");
  // Failure here returns the empty string that pastaDados takes as its cue to fall back.
  if (!sistema::criarPastas(pasta)) return {};
  return pasta;
}

std::string pastaExe() {
  auto c = sistema::caminhoExecutavel();
  if (!c) return ".";
  return sistema::pasta(*c);
}

std::string pastaDados() {
  std::string p = pastaDadosPerfil();
  return p.empty() ? pastaExe() : p;
}

// Merely asking for a path can create the profile folder, through pastaDados.
std::string caminhoConfig() { return sistema::juntar(pastaDados(), "tocaviso.json"); }
std::string caminhoLog() { return sistema::juntar(pastaDados(), "tocaviso.log"); }
std::string caminhoQueda() { return sistema::juntar(pastaDados(), "queda.log"); }
std::string caminhoHistorico() { return sistema::juntar(pastaDados(), "ligacoes.json"); }
std::string caminhoRelatorio() { return sistema::juntar(pastaDados(), "relatorio.txt"); }

}  // namespace tocaviso
