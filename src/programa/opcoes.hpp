// The command line: the program's options and their parser (one or two hyphens, "=" or the next
// argument, booleans with an optional "=true"/"=false", parsing stops at the first non-option).
#pragma once

#include <string>
#include <vector>

namespace tocaviso {

struct Opcoes {
  std::string tenant;
  std::string porta;
  std::string modelo;
  int baud = 0;
  std::string ddd;
  bool portas = false;
  std::string testar;
  bool remover = false;
  bool segundoPlano = false;
  bool posTroca = false;
  bool instalado = false;
  bool versao = false;
  bool oculto = false;
  bool silencioso = false;  // no scene at all: the result in the exit status and the log
  bool integrar = false;    // the resident copy's registration, run apart from it
  std::string tarefa;       // what is left to do about the reopen task ("conferir", "registrar")
};

struct AnaliseOpcoes {
  enum class Resultado { Ok, Ajuda, Erro };
  Resultado resultado = Resultado::Ok;
  Opcoes opcoes;
  std::string erro;  // what was wrong, for the standard error, when resultado is Erro
};

// Parses the arguments after the program name.
AnaliseOpcoes analisarOpcoes(const std::vector<std::string>& args);

// The usage text: every option a person uses, with its type and help text, and how to wait for a
// one-shot job from cmd.exe.
std::string textoDeUso();

}  // namespace tocaviso
