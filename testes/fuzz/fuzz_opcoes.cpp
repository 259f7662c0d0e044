// The command-line parser on arbitrary arguments (the input split at NUL bytes): it always answers,
// an error always says what was wrong, and the options it accepted, written back as "--name=value",
// parse to the same options.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "programa/opcoes.hpp"

namespace {

using tocaviso::AnaliseOpcoes;
using tocaviso::Opcoes;

// Writes out each field even when it is empty or false, so the second parse reads these values
// back and does not fall back on defaults. The list has to stay in step with iguais: a field
// compared there but not written here aborts as soon as an input gives it a value other than its
// default.
std::vector<std::string> reescrever(const Opcoes& o) {
  auto booleana = [](const char* nome, bool v) {
    return std::string("--") + nome + (v ? "=true" : "=false");
  };
  return {"--tenant=" + o.tenant,
          "--porta=" + o.porta,
          "--modelo=" + o.modelo,
          "--baud=" + std::to_string(o.baud),
          "--ddd=" + o.ddd,
          "--testar=" + o.testar,
          booleana("portas", o.portas),
          booleana("remover", o.remover),
          booleana("segundo-plano", o.segundoPlano),
          booleana("pos-troca", o.posTroca),
          booleana("instalado", o.instalado),
          booleana("versao", o.versao),
          booleana("oculto", o.oculto)};
}

bool iguais(const Opcoes& a, const Opcoes& b) {
  return a.tenant == b.tenant && a.porta == b.porta && a.modelo == b.modelo && a.baud == b.baud &&
         a.ddd == b.ddd && a.portas == b.portas && a.testar == b.testar && a.remover == b.remover &&
         a.segundoPlano == b.segundoPlano && a.posTroca == b.posTroca &&
         a.instalado == b.instalado && a.versao == b.versao && a.oculto == b.oculto;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho > 4096) return 0;
  std::string_view texto(reinterpret_cast<const char*>(dados), tamanho);
  std::vector<std::string> args;
  // The bound is <= so that the text after the last NUL counts even when empty: "a\0" gives "a"
  // and "", and an empty input gives one empty argument. The step past the end, to size + 1, ends
  // the loop.
  for (size_t i = 0; i <= texto.size();) {
    size_t fim = texto.find('\0', i);
    if (fim == std::string_view::npos) fim = texto.size();
    args.emplace_back(texto.substr(i, fim - i));
    i = fim + 1;
  }
  const AnaliseOpcoes a = tocaviso::analisarOpcoes(args);
  if (a.resultado == AnaliseOpcoes::Resultado::Erro && a.erro.empty()) std::abort();
  // Only accepted options are rewritten, so a.opcoes is not read for other results.
  if (a.resultado != AnaliseOpcoes::Resultado::Ok) return 0;
  const AnaliseOpcoes b = tocaviso::analisarOpcoes(reescrever(a.opcoes));
  if (b.resultado != AnaliseOpcoes::Resultado::Ok || !iguais(a.opcoes, b.opcoes)) std::abort();
  return 0;
}
