// The path helpers shared by both systems.
#include "sistema/sistema.hpp"

namespace tocaviso::sistema {
namespace {

bool ehSeparador(char c) { return c == '/' || (Separador() == '\\' && c == '\\'); }

size_t ultimoSeparador(std::string_view c) {
  for (size_t i = c.size(); i > 0; --i)
    if (ehSeparador(c[i - 1])) return i - 1;
  return std::string_view::npos;
}

}  // namespace

std::string Juntar(std::string_view a, std::string_view b) {
  std::string r(a);
  if (!r.empty() && !ehSeparador(r.back())) r += Separador();
  r.append(b);
  return r;
}

std::string Pasta(std::string_view caminho) {
  size_t i = ultimoSeparador(caminho);
  if (i == std::string_view::npos) return ".";
  if (i == 0) return std::string(caminho.substr(0, 1));
  // "C:\x" keeps its root separator: "C:\" rather than the drive-relative "C:".
  if (i == 2 && caminho[1] == ':') return std::string(caminho.substr(0, 3));
  return std::string(caminho.substr(0, i));
}

Status GravarSubstituindo(const std::string& caminho, std::string_view dados) {
  // One fixed name: callers serialise their saves, and a leftover from a crash is simply reused.
  const std::string temporario = caminho + ".tmp";
  {
    auto a = Arquivo::Abrir(temporario, Modo::CriarTruncar);
    if (!a) return a.erro();
    auto n = a.valor().Escrever(dados);
    // Data on the disk before the name points at it: otherwise a power cut right after the
    // rename could still leave an empty file under the real name.
    Status gravado = n ? a.valor().Descarregar() : Status(n.erro());
    Status fechado = a.valor().Fechar();
    if (gravado && !fechado) gravado = fechado;
    if (!gravado) {
      (void)Apagar(temporario);
      return gravado;
    }
  }
  auto r = Renomear(temporario, caminho);
  if (!r) (void)Apagar(temporario);
  return r;
}

// The owner semantics are the same on both systems: -1 means no file, and closing is Fechar's.
Arquivo::~Arquivo() { (void)Fechar(); }
Arquivo::Arquivo(Arquivo&& o) noexcept : h_(o.h_) { o.h_ = -1; }
Arquivo& Arquivo::operator=(Arquivo&& o) noexcept {
  if (this != &o) {
    (void)Fechar();
    h_ = o.h_;
    o.h_ = -1;
  }
  return *this;
}
bool Arquivo::Aberto() const { return h_ != -1; }

std::string NomeBase(std::string_view caminho) {
  size_t i = ultimoSeparador(caminho);
  return std::string(i == std::string_view::npos ? caminho : caminho.substr(i + 1));
}

}  // namespace tocaviso::sistema
