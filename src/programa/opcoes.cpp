// The option table and its parser. A bad command line must end the program before anything else
// happens, so parsing is pure: it returns what was wrong and the caller prints it.
#include "programa/opcoes.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>

#include "base/formatar.hpp"

namespace tocaviso {
namespace {

// Turns a vector of argument strings into a filled Opcoes or an error text, and builds the usage
// text from the same table. Each row of kDefinicoes pairs a name and a kind with a pointer to the
// Opcoes member it sets, so the parser has no branch per option. analisarOpcoes splits an argument
// into name and value, finds the row through procurar, converts the value by kind and stores it
// through that pointer. The only state shared between the functions is this constant table;
// results travel in return values and reference parameters.
enum class Tipo { Texto, Inteiro, Booleano };

struct Definicao {
  const char* nome;
  Tipo tipo;
  const char* ajuda;
  // Exactly one of these three pointers must be set, the one that matches tipo. analisarOpcoes
  // picks the pointer by tipo and dereferences it without a null test, so a row with the wrong one
  // would be undefined behaviour.
  std::string Opcoes::*texto = nullptr;
  int Opcoes::*inteiro = nullptr;
  bool Opcoes::*booleano = nullptr;
  // Written by the program itself (the Run value, the reopen task, a restart) or by older
  // installations: accepted, but left out of the usage a person reads.
  bool interna = false;
};

// In the order of the usage text (alphabetical, as users look options up by name).
const Definicao kDefinicoes[] = {
    {"baud", Tipo::Inteiro, "velocidade da porta (0 = automático)", nullptr, &Opcoes::baud},
    {"ddd", Tipo::Texto, "DDD padrão para números recebidos sem DDD", &Opcoes::ddd},
    {"instalado", Tipo::Booleano, "acabou de instalar: mostra o Pronto", nullptr, nullptr,
     &Opcoes::instalado, true},
    {"integrar", Tipo::Booleano,
     "completa o registro deste arquivo no Windows (com --tarefa, só a tarefa) e sai", nullptr,
     nullptr, &Opcoes::integrar, true},
    {"modelo", Tipo::Texto, "auto, toptron, icbox, modem ou generico", &Opcoes::modelo},
    {"oculto", Tipo::Booleano, "(sem efeito: mantido para instalações antigas)", nullptr, nullptr,
     &Opcoes::oculto, true},
    {"porta", Tipo::Texto, "porta serial (ex.: COM3) ou auto", &Opcoes::porta},
    {"portas", Tipo::Booleano, "grava a lista de portas seriais no log e sai", nullptr, nullptr,
     &Opcoes::portas},
    {"pos-troca", Tipo::Booleano,
     "subida logo após reiniciar ou instalar: espera a cópia antiga sair", nullptr, nullptr,
     &Opcoes::posTroca, true},
    {"remover", Tipo::Booleano, "remove o Tocaviso deste computador", nullptr, nullptr,
     &Opcoes::remover},
    {"segundo-plano", Tipo::Booleano,
     "subida pelo Windows (login ou tarefa): não abre janela à toa", nullptr, nullptr,
     &Opcoes::segundoPlano, true},
    {"silencioso", Tipo::Booleano,
     "sem nenhuma janela, para scripts: instala e liga (com --tenant) ou remove (com --remover); "
     "o resultado no código de saída e no registro",
     nullptr, nullptr, &Opcoes::silencioso},
    {"tarefa", Tipo::Texto,
     "o que falta da tarefa Tocaviso Reabrir (conferir ou registrar), para a cópia que assume",
     &Opcoes::tarefa, nullptr, nullptr, true},
    {"tenant", Tipo::Texto, "subdomínio do cliente (ex.: dev)", &Opcoes::tenant},
    {"testar", Tipo::Texto, "envia um alerta de teste com este número e sai", &Opcoes::testar},
    {"versao", Tipo::Booleano, "mostra a versão e sai", nullptr, nullptr, &Opcoes::versao},
};

const Definicao* procurar(std::string_view nome) {
  // The whole name must match, case included, so "porta" never finds "portas" and an abbreviation
  // finds nothing.
  for (const Definicao& d : kDefinicoes)
    if (nome == d.nome) return &d;
  return nullptr;
}

// The help switches of Windows programs, beside "-h" and "--help": a technician types these first.
bool pedeAjuda(std::string_view arg) {
  return arg == "/?" || arg == "-?" || arg == "--?" || arg == "/h" || arg == "/H";
}

// Accepts only the listed spellings, so "TrUe" or an empty value fails. On failure r keeps what
// the caller put there.
bool lerBooleano(std::string_view v, bool& r) {
  static const char* verdadeiros[] = {"1", "t", "T", "true", "TRUE", "True"};
  static const char* falsos[] = {"0", "f", "F", "false", "FALSE", "False"};
  for (const char* s : verdadeiros)
    if (v == s) return r = true, true;
  for (const char* s : falsos)
    if (v == s) return r = false, true;
  return false;
}

// Decimal, or with a 0x / 0o / 0b prefix; optional sign; within the range of int.
bool lerInteiro(std::string_view v, int& r) {
  std::string s(v);
  if (s.empty()) return false;
  size_t i = 0;
  bool negativo = false;
  if (s[0] == '+' || s[0] == '-') {
    negativo = s[0] == '-';
    i = 1;
  }
  int base = 10;
  // A lone "0" is too short for this branch and stays decimal. A leading zero followed by anything
  // but x, o or b means octal: "010" gives 8, and "09" is refused because 9 is not an octal digit.
  if (s.size() >= i + 2 && s[i] == '0') {
    char p = s[i + 1];
    if (p == 'x' || p == 'X')
      base = 16, i += 2;
    else if (p == 'o' || p == 'O')
      base = 8, i += 2;
    else if (p == 'b' || p == 'B')
      base = 2, i += 2;
    else
      base = 8, i += 1;
  }
  // Catches input with no digits left, such as "-" or "0x".
  if (i >= s.size()) return false;
  long long acumulado = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    if (d >= base) return false;
    acumulado = acumulado * base + d;
    // Checked after every digit, so a long input cannot overflow the accumulator. The limit is one
    // above INT_MAX to let the magnitude of -2147483648 through; the range test after the sign is
    // applied then refuses a positive 2147483648.
    if (acumulado > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negativo) acumulado = -acumulado;
  if (acumulado < INT_MIN || acumulado > INT_MAX) return false;
  r = static_cast<int>(acumulado);
  return true;
}

}  // namespace

// The option list follows the table, so a new row that is not interna shows up by itself. The
// closing text with its start /wait examples is fixed and must be edited by hand when an option it
// names changes.
std::string textoDeUso() {
  std::string r =
      "Uso: tocaviso [opções]\n\nOpções (com um ou dois hífens; valor depois de \"=\" ou como o "
      "argumento seguinte):\n";
  for (const Definicao& d : kDefinicoes) {
    if (d.interna) continue;
    r += "  --";
    r += d.nome;
    if (d.tipo == Tipo::Texto) r += " texto";
    if (d.tipo == Tipo::Inteiro) r += " inteiro";
    r += "\n        ";
    r += d.ajuda;
    if (d.tipo == Tipo::Booleano) r += " (liga/desliga)";
    r += "\n";
  }
  // A GUI program: cmd.exe starts it and returns at once, before its result and without its exit
  // status.
  r +=
      "\n--portas, --testar, --remover e --silencioso mostram o resultado aqui e no registro\n"
      "(tocaviso.log). No Prompt de Comando, para esperar o resultado e ter o código de saída em\n"
      "%ERRORLEVEL% (0 deu certo, 1 o teste, a instalação ou a remoção falhou, 2 linha de comando\n"
      "inválida), use start /wait:\n"
      "  start /wait tocaviso --testar 5133334444\n"
      "  start /wait tocaviso --tenant=minhaloja --ddd=51 --silencioso\n"
      "  start /wait tocaviso --remover --silencioso\n";
  return r;
}

AnaliseOpcoes analisarOpcoes(const std::vector<std::string>& args) {
  AnaliseOpcoes a;
  // Options read before the error stay set in the returned object, so callers must look at
  // resultado before using opcoes.
  auto falhar = [&](std::string erro) {
    a.resultado = AnaliseOpcoes::Resultado::Erro;
    a.erro = std::move(erro);
    return a;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Must come before the hyphen test, which would take "/?" for a non-option and end the
    // parsing.
    if (pedeAjuda(arg)) {
      a.resultado = AnaliseOpcoes::Resultado::Ajuda;
      return a;
    }
    if (arg.size() < 2 || arg[0] != '-') break;  // the first non-option ends the options
    size_t hifens = arg[1] == '-' ? 2 : 1;
    if (hifens == 2 && arg.size() == 2) break;  // a lone "--"
    std::string_view nome = arg.substr(hifens);
    if (nome.empty() || nome[0] == '-' || nome[0] == '=')
      return falhar(formatar("sintaxe de opção inválida: %s", arg));
    std::string_view valor;
    bool temValor = false;
    // The split is at the first "=", so "--tenant=a=b" gives the value "a=b". With "--tenant="
    // temValor is true and the value empty: a text option accepts that, the other kinds refuse it.
    if (size_t igual = nome.find('='); igual != std::string_view::npos) {
      valor = nome.substr(igual + 1);
      nome = nome.substr(0, igual);
      temValor = true;
    }
    const Definicao* d = procurar(nome);
    if (!d) {
      // Looked at only after the table, so a row named "h" or "help" would take precedence.
      if (nome == "h" || nome == "help") {
        a.resultado = AnaliseOpcoes::Resultado::Ajuda;
        return a;
      }
      return falhar(formatar("opção desconhecida: -%s", nome));
    }
    // A boolean never consumes the next argument: "--remover false" sets remover to true, and
    // "false" then ends the options as the first non-option.
    if (d->tipo == Tipo::Booleano) {
      bool b = true;
      if (temValor && !lerBooleano(valor, b))
        return falhar(
            formatar("valor %q inválido para a opção -%s: use true ou false", valor, nome));
      a.opcoes.*(d->booleano) = b;
      continue;
    }
    if (!temValor) {
      if (i + 1 >= args.size()) return falhar(formatar("a opção -%s precisa de um valor", nome));
      // The next argument is taken whatever it looks like, so "--baud -5" reads -5 and "--porta
      // --remover" sets porta to "--remover". Advancing i keeps it from being parsed again as an
      // option.
      valor = args[++i];
    }
    if (d->tipo == Tipo::Texto) {
      a.opcoes.*(d->texto) = std::string(valor);
    } else {
      int n = 0;
      if (!lerInteiro(valor, n))
        return falhar(
            formatar("valor %q inválido para a opção -%s: use um número inteiro", valor, nome));
      a.opcoes.*(d->inteiro) = n;
    }
  }
  return a;
}

}  // namespace tocaviso
