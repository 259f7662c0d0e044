// The configuration scene's fields on arbitrary typing and pasting: a sequence of insertions at a
// caret, erasures before and after it and validations, each chosen by one byte. Whatever comes in,
// the tenant field holds only [a-z0-9-] and what an address being typed keeps (":", "/", "."),
// the name it concludes to at most what the tenant rule allows, the DDD field only digits and at
// most 2, a field the scene lacks is never created, the caret stays within the value, and the
// validator's answer agrees with the configuration's own checks on the concluded name.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/produto.hpp"
#include "base/regras.hpp"
#include "cenas/campos.hpp"
#include "cenas/prontas.hpp"
#include "configuracao/config.hpp"

namespace {

bool soTenant(const std::string& s) {
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '/' ||
          c == '.'))
      return false;
  const std::string nome = tocaviso::cenas::tenantDoEndereco(s);
  return nome.size() <= tocaviso::kMaximoTenant && nome.find_first_of(":/.") == std::string::npos;
}

bool soDigitos(const std::string& s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return s.size() <= 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  if (tamanho > 4096) return 0;
  using namespace tocaviso;
  static const cenas::Cena cena =
      cenas::cenaConfigurar(std::string(kVersaoAtual), "." + std::string(kDominioServico));
  static const char* const ids[] = {"tenant", "ddd", "outro", ""};
  cenas::MapaTexto valores;
  std::string_view resto(reinterpret_cast<const char*>(dados), tamanho);
  while (!resto.empty()) {
    // One byte: the operation and the field; a second: where the caret is, and for an insertion
    // how many bytes of text follow.
    const auto op = static_cast<unsigned char>(resto[0]);
    resto.remove_prefix(1);
    const std::string id = ids[op & 3];
    const size_t byte = resto.empty() ? 0 : static_cast<unsigned char>(resto[0]);
    if (!resto.empty()) resto.remove_prefix(1);
    size_t cursor = byte % (cenas::valorDe(valores, id).size() + 1);
    switch ((op >> 2) % 4) {
      case 0: {
        const std::string_view entrada = resto.substr(0, byte);
        resto.remove_prefix(entrada.size());
        (void)cena.inserir(valores, id, entrada, cursor);
        break;
      }
      case 1:
        cena.apagarAntes(valores, id, cursor);
        break;
      case 2:
        cena.apagarDepois(valores, id, cursor);
        break;
      default: {
        const cenas::MapaTexto erros = cena.validar(valores);
        for (const auto& [campo, mensagem] : erros)
          if ((campo != "tenant" && campo != "ddd") || mensagem.empty()) std::abort();
        const std::string t = cenas::tenantDoEndereco(cenas::valorDe(valores, "tenant"));
        if (erros.count("tenant") == ehTenantValido(t)) std::abort();
        const bool dddAceito = problemaDoDdd(cenas::valorDe(valores, "ddd")) == ProblemaDdd::Nenhum;
        if (erros.count("ddd") == dddAceito) std::abort();
      }
    }
    if (cursor > cenas::valorDe(valores, id).size()) std::abort();
    for (const auto& [campo, valor] : valores) {
      if (campo == "tenant" ? !soTenant(valor) : campo == "ddd" ? !soDigitos(valor) : true)
        std::abort();
    }
  }
  return 0;
}
