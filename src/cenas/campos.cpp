// Editing of field values, the filters and the configuration validator. Everything here is a pure
// function of its arguments, so the scene window's keyboard handling can be tested without a
// window.
#include "cenas/campos.hpp"

#include <algorithm>
#include <memory>

#include "base/cadeias.hpp"
#include "base/padrao.hpp"
#include "base/regras.hpp"
#include "base/utf.hpp"

namespace tocaviso::cenas {

namespace {

std::string escaparRegex(std::string_view s) {
  static constexpr std::string_view kEspeciais = R"(\^$.|?*+()[]{}/-#&~ )";
  std::string r;
  for (char c : s) {
    if (kEspeciais.find(c) != std::string_view::npos) r += '\\';
    r += c;
  }
  return r;
}

}  // namespace

bool Cena::inserir(MapaTexto& valores, const std::string& id, std::string_view entrada,
                   size_t& cursor, bool* excedeu) const {
  if (excedeu) *excedeu = false;
  for (const Campo& c : campos) {
    if (c.id != id) continue;
    const std::string antes = valorDe(valores, id);
    cursor = std::min(cursor, antes.size());
    // More than one character at once is a paste: it is read whole, as the field would read it
    // once finished.
    const bool colado = contarCodigos(entrada) > 1;
    auto limpar = [&c, colado](std::string v) {
      if (c.filtro) v = c.filtro(v);
      if (colado && c.concluir) v = c.concluir(v);
      return v;
    };
    const auto cabe = [&c](const std::string& v) {
      return c.max <= 0 ||
             contarCodigos(c.concluir ? c.concluir(v) : v) <= static_cast<size_t>(c.max);
    };
    const std::string esquerda = antes.substr(0, cursor) + std::string(entrada);
    std::string novo = limpar(esquerda + antes.substr(cursor));
    if (!cabe(novo)) {
      // A field that says why refuses what does not fit whole; the others keep what fits.
      if (!c.excesso.empty()) {
        if (excedeu) *excedeu = true;
        return false;
      }
      novo = std::string(primeirosCodigos(novo, static_cast<size_t>(c.max)));
    }
    // The caret goes after what was inserted, as the filter left it; where the filter rewrote the
    // whole value (a pasted address), to its end.
    std::string filtrada = limpar(esquerda);
    if (c.max > 0 && contarCodigos(filtrada) > static_cast<size_t>(c.max))
      filtrada = std::string(primeirosCodigos(filtrada, static_cast<size_t>(c.max)));
    cursor = novo.compare(0, filtrada.size(), filtrada) == 0 ? filtrada.size() : novo.size();
    const bool mudou = novo != antes;
    valores[id] = std::move(novo);
    return mudou;
  }
  return false;
}

void Cena::concluir(MapaTexto& valores) const {
  for (const Campo& c : campos)
    if (c.concluir)
      if (auto it = valores.find(c.id); it != valores.end()) it->second = c.concluir(it->second);
}

void Cena::apagarAntes(MapaTexto& valores, const std::string& id, size_t& cursor) const {
  auto it = valores.find(id);
  if (it == valores.end()) return;
  std::string& v = it->second;
  cursor = std::min(cursor, v.size());
  if (cursor == 0) return;
  const size_t n = tamanhoUltimo(std::string_view(v).substr(0, cursor));
  v.erase(cursor - n, n);
  cursor -= n;
}

void Cena::apagarDepois(MapaTexto& valores, const std::string& id, size_t cursor) const {
  auto it = valores.find(id);
  if (it == valores.end() || cursor >= it->second.size()) return;
  it->second.erase(cursor, tamanhoPrimeiro(std::string_view(it->second).substr(cursor)));
}

bool Cena::cheio(const MapaTexto& valores, const std::string& id) const {
  for (const Campo& c : campos) {
    if (c.id != id) continue;
    const std::string& v = valorDe(valores, id);
    return c.max > 0 && contarCodigos(c.concluir ? c.concluir(v) : v) >= static_cast<size_t>(c.max);
  }
  return false;
}

std::string campoDe(std::string_view area) {
  constexpr std::string_view kPrefixo = "campo:";
  if (area.size() <= kPrefixo.size() || area.substr(0, kPrefixo.size()) != kPrefixo) return {};
  return std::string(area.substr(kPrefixo.size()));
}

std::string dicaDe(std::string_view area) {
  constexpr std::string_view kPrefixo = "dica:";
  if (area.substr(0, kPrefixo.size()) != kPrefixo) return {};
  return std::string(area.substr(kPrefixo.size()));
}

std::string tenantDoEndereco(std::string_view endereco) {
  std::string s = minusculas(aparar(endereco));
  if (auto p = s.find("://"); p != std::string::npos) s.erase(0, p + 3);
  // A dot or slash after a name ends it; one in front of the name cuts nothing.
  if (auto p = s.find_first_of("./"); p != std::string::npos && p > 0) s.resize(p);
  std::string r;
  for (char c : s)
    if (ehPermitidoNoTenant(c)) r += c;
  return r;
}

Filtro filtroSubdominio(std::string_view sufixo) {
  // Shared by the copies of the scene: the filter travels inside every copy of the Cena.
  auto padrao = std::make_shared<const Padrao>("(" + std::string(kClasseTenant) + "+)" +
                                               escaparRegex(sufixo));
  return [padrao](const std::string& entrada) {
    const std::string s = minusculas(aparar(entrada));

    // A pasted address, or a typed one once its domain is whole, yields just the label that
    // stands before the service's domain.
    boost::smatch m;
    if (boost::regex_search(s, m, *padrao)) return m[1].str();

    // An address being typed keeps what makes it one (the scheme's colon and slashes, the dots),
    // so that its name can be taken out of it as from a pasted one; typed away, they would glue
    // the scheme and the domain to the name.
    if (s.find_first_of(":/.") != std::string::npos) {
      std::string r;
      for (char c : s)
        if (ehPermitidoNoTenant(c) || c == ':' || c == '/' || c == '.') r += c;
      return r;
    }
    return tenantDoEndereco(s);
  };
}

std::string filtroDigitos(const std::string& texto) { return soDigitos(texto); }

MapaTexto validarConfigurar(const MapaTexto& valores) {
  MapaTexto erros;
  const std::string tenant = tenantDoEndereco(valorDe(valores, "tenant"));
  if (tenant.empty())
    erros["tenant"] = "Digite o nome do seu sistema (veja abaixo onde achar).";
  else if (!ehTenantValido(tenant))
    erros["tenant"] = "Esse nome não parece certo. Use só letras, números e hífen.";
  switch (problemaDoDdd(valorDe(valores, "ddd"))) {
    case ProblemaDdd::Nenhum:
      break;
    case ProblemaDdd::NaoTemDoisDigitos:
      erros["ddd"] = "Digite os 2 números do DDD da loja.";
      break;
    case ProblemaDdd::ComecaComZero:
      erros["ddd"] = "O DDD não começa com 0.";
      break;
    case ProblemaDdd::NaoExiste:
      erros["ddd"] = "Esse DDD não existe.";
      break;
  }
  return erros;
}

}  // namespace tocaviso::cenas
