// The path helpers shared by both systems.
#include "sistema/sistema.hpp"

namespace tocaviso::sistema {
namespace {

bool ehSeparador(char c) { return c == '/' || (separador() == '\\' && c == '\\'); }

size_t ultimoSeparador(std::string_view c) {
  for (size_t i = c.size(); i > 0; --i)
    if (ehSeparador(c[i - 1])) return i - 1;
  return std::string_view::npos;
}

}  // namespace

std::string juntar(std::string_view a, std::string_view b) {
  std::string r(a);
  if (!r.empty() && !ehSeparador(r.back())) r += separador();
  r.append(b);
  return r;
}

std::string pasta(std::string_view caminho) {
  size_t i = ultimoSeparador(caminho);
  if (i == std::string_view::npos) return ".";
  if (i == 0) return std::string(caminho.substr(0, 1));
  // "C:\x" keeps its root separator: "C:\" rather than the drive-relative "C:".
  if (i == 2 && caminho[1] == ':') return std::string(caminho.substr(0, 3));
  return std::string(caminho.substr(0, i));
}

std::tm horaLocal() { return horaLocal(static_cast<int64_t>(std::time(nullptr))); }

Status gravarSubstituindo(const std::string& caminho, std::string_view dados) {
  // One fixed name: callers serialise their saves, and a leftover from a crash is simply reused.
  const std::string temporario = caminho + ".tmp";
  {
    auto a = Arquivo::abrir(temporario, Modo::CriarTruncar);
    if (!a) return a.erro();
    auto n = a.valor().escrever(dados);
    // Data on the disk before the name points at it: otherwise a power cut right after the
    // rename could still leave an empty file under the real name.
    Status gravado = n ? a.valor().descarregar() : Status(n.erro());
    Status fechado = a.valor().fechar();
    if (gravado && !fechado) gravado = fechado;
    if (!gravado) {
      (void)apagar(temporario);
      return gravado;
    }
  }
  auto r = renomear(temporario, caminho);
  if (!r) (void)apagar(temporario);
  return r;
}

// The owner semantics are the same on both systems: -1 means no file, and closing is Fechar's.
Arquivo::~Arquivo() { (void)fechar(); }
Arquivo::Arquivo(Arquivo&& o) noexcept : h_(o.h_) { o.h_ = -1; }
Arquivo& Arquivo::operator=(Arquivo&& o) noexcept {
  if (this != &o) {
    (void)fechar();
    h_ = o.h_;
    o.h_ = -1;
  }
  return *this;
}
bool Arquivo::aberto() const { return h_ != -1; }

std::string nomeBase(std::string_view caminho) {
  size_t i = ultimoSeparador(caminho);
  return std::string(i == std::string_view::npos ? caminho : caminho.substr(i + 1));
}

}  // namespace tocaviso::sistema
