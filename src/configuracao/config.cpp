// The configuration file "tocaviso.json": its exact format, loading with its fallbacks, saving,
// normalisation and the alert URL.
#include "configuracao/config.hpp"

#include <boost/regex.hpp>
#include <istream>
#include <ostream>
#include <mutex>
#include <nlohmann/json.hpp>

#include "base/cadeias.hpp"
#include "base/formatar.hpp"
#include "instalacao/pastas.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

const boost::regex& padraoTenant() {
  static const boost::regex r("^[a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?$");
  return r;
}
const boost::regex& padraoDDD() {
  static const boost::regex r("^[1-9][0-9]$");
  return r;
}
const boost::regex& padraoNomeExe() {
  static const boost::regex r("(?i)^tocaviso[-_]([a-z0-9-]+)$");
  return r;
}

// Saves from the monitor thread and from menu actions must not interleave: the file always holds
// one whole record, the later save's.
std::mutex& muGravacao() {
  static std::mutex m;
  return m;
}

bool casaInteiro(std::string_view s, const boost::regex& r) {
  return boost::regex_match(s.begin(), s.end(), r);
}

// JSON string as the file has always been written: HTML-sensitive characters escaped as \u00XX so
// the file can be pasted into a web page or e-mail without surprises.
std::string textoJson(std::string_view s) {
  std::string r = "\"";
  char b[8];
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"': r += "\\\""; break;
      case '\\': r += "\\\\"; break;
      case '\n': r += "\\n"; break;
      case '\r': r += "\\r"; break;
      case '\t': r += "\\t"; break;
      case '<': case '>': case '&':
        std::snprintf(b, sizeof b, "\\u%04x", c);
        r += b;
        break;
      default:
        if (c < 0x20) {
          std::snprintf(b, sizeof b, "\\u%04x", c);
          r += b;
        } else if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
                    static_cast<unsigned char>(s[i + 2]) == 0xA9)) {
          // U+2028 and U+2029 end lines in JavaScript.
          r += static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
          i += 2;
        } else {
          r += static_cast<char>(c);
        }
    }
  }
  r += '"';
  return r;
}

}  // namespace

bool TenantValido(std::string_view t) { return casaInteiro(t, padraoTenant()); }
bool DDDValido(std::string_view d) { return casaInteiro(d, padraoDDD()); }

Status Config::normalizar() {
  Tenant = Minusculas(Aparar(Tenant));
  Porta = Aparar(Porta);
  DDD = Aparar(DDD);
  Modelo = Minusculas(Aparar(Modelo));
  if (Porta.empty()) Porta = "auto";
  if (Modelo.empty()) Modelo = "auto";
  if (!TenantValido(Tenant))
    return Erro(Formatar("tenant inválido: %q (use o subdomínio do cliente, ex.: dev)", Tenant));
  if (!DDD.empty() && !DDDValido(DDD))
    return Erro(Formatar("ddd inválido: %q (use 2 dígitos, ex.: 51)", DDD));
  if (Modelo != "auto" && Modelo != "toptron" && Modelo != "icbox" && Modelo != "modem" &&
      Modelo != "generico")
    return Erro(Formatar("modelo inválido: %q (use auto, toptron, icbox, modem ou generico)", Modelo));
  return Sucesso();
}

namespace {
void substituirTodos(std::string& s, std::string_view de, std::string_view para) {
  for (size_t i = s.find(de); i != std::string::npos; i = s.find(de, i + para.size()))
    s.replace(i, de.size(), para);
}
}  // namespace

std::string Config::urlChamada(std::string_view numero) const {
  std::string u = URL.empty() ? "https://{tenant}." + std::string(dominioServico) + "/alertas/ligacao/{numero}" : URL;
  substituirTodos(u, "{tenant}", Tenant);
  substituirTodos(u, "{numero}", numero);
  return u;
}

std::string codificarConfig(const Config& c) {
  std::string r = "{\n";
  r += "  \"tenant\": " + textoJson(c.Tenant) + ",\n";
  r += "  \"porta\": " + textoJson(c.Porta) + ",\n";
  r += "  \"modelo\": " + textoJson(c.Modelo) + ",\n";
  r += "  \"baud\": " + std::to_string(c.Baud) + ",\n";
  r += "  \"ddd\": " + textoJson(c.DDD) + ",\n";
  r += "  \"url\": " + textoJson(c.URL);
  if (!c.UltimaPorta.empty()) r += ",\n  \"ultima_porta\": " + textoJson(c.UltimaPorta);
  if (c.UltimoBaud != 0) r += ",\n  \"ultimo_baud\": " + std::to_string(c.UltimoBaud);
  r += "\n}\n";
  return r;
}

Status decodificarConfig(std::string_view texto, const std::string& origem, Config& cfg) {
  nlohmann::ordered_json j;
  try {
    j = nlohmann::ordered_json::parse(texto.begin(), texto.end());
  } catch (const nlohmann::json::exception& e) {
    return Erro(Formatar("%s inválido: %s", origem, e.what()), Erro(e.what()));
  }
  if (!j.is_object()) {
    std::string m = Formatar("o conteúdo é %s, não um objeto JSON", j.type_name());
    return Erro(Formatar("%s inválido: %s", origem, m), Erro(m));
  }
  std::optional<Erro> primeiro;
  auto falha = [&](const std::string& chave, const char* esperado) {
    if (primeiro) return;
    std::string m = Formatar("o campo %q deveria ser %s", chave, esperado);
    primeiro = Erro(Formatar("%s inválido: %s", origem, m), Erro(m));
  };
  auto texto_ = [&](const std::string& chave, const nlohmann::ordered_json& v, std::string& campo) {
    if (v.is_null()) return;
    if (!v.is_string()) return falha(chave, "um texto");
    campo = v.get<std::string>();
  };
  auto inteiro = [&](const std::string& chave, const nlohmann::ordered_json& v, int& campo) {
    if (v.is_null()) return;
    if (v.is_number_integer() || v.is_number_unsigned()) {
      auto i = v.get<int64_t>();
      if (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT32_MAX))
        return falha(chave, "um número inteiro de 32 bits");
      if (i < INT32_MIN || i > INT32_MAX) return falha(chave, "um número inteiro de 32 bits");
      campo = static_cast<int>(i);
      return;
    }
    falha(chave, "um número inteiro");
  };
  // Key names match without regard to case; a later key wins over an earlier one of the same name.
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string k = Minusculas(it.key());
    const auto& v = it.value();
    if (k == "tenant") texto_(it.key(), v, cfg.Tenant);
    else if (k == "porta") texto_(it.key(), v, cfg.Porta);
    else if (k == "modelo") texto_(it.key(), v, cfg.Modelo);
    else if (k == "baud") inteiro(it.key(), v, cfg.Baud);
    else if (k == "ddd") texto_(it.key(), v, cfg.DDD);
    else if (k == "url") texto_(it.key(), v, cfg.URL);
    else if (k == "ultima_porta") texto_(it.key(), v, cfg.UltimaPorta);
    else if (k == "ultimo_baud") inteiro(it.key(), v, cfg.UltimoBaud);
  }
  if (primeiro) return *primeiro;
  return Sucesso();
}

std::pair<Config, std::optional<Erro>> carregarConfig() {
  Config cfg;
  const std::string principal = caminhoConfig();
  bool naoExiste = false;
  auto dados = sistema::LerArquivo(principal, &naoExiste);
  if (!dados && naoExiste) {
    // A file placed beside the executable (by whoever prepared the machine) is read until the
    // first save moves the configuration into the data folder.
    dados = sistema::LerArquivo(sistema::Juntar(pastaExe(), "tocaviso.json"), &naoExiste);
  }
  if (!dados) {
    if (naoExiste) return {cfg, std::nullopt};
    return {cfg, dados.erro()};
  }
  std::string_view t = dados.valor();
  if (t.size() > 2 && t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  if (auto r = decodificarConfig(t, principal, cfg); !r) return {cfg, r.erro()};
  return {cfg, std::nullopt};
}

Status salvarConfig(const Config& cfg) {
  std::lock_guard<std::mutex> trava(muGravacao());
  return sistema::GravarSubstituindo(caminhoConfig(), codificarConfig(cfg));
}

std::string tenantDoNome(std::string_view caminhoExe) {
  std::string nome = sistema::NomeBase(caminhoExe);
  if (size_t ponto = nome.rfind('.'); ponto != std::string::npos) nome.erase(ponto);
  boost::smatch m;
  if (!boost::regex_match(nome, m, padraoNomeExe())) return {};
  return Minusculas(m[1].str());
}

std::string tenantDoExe() {
  auto c = sistema::CaminhoExecutavel();
  if (!c) return {};
  return tenantDoNome(*c);
}

Status perguntarConfig(Config& cfg, std::istream& entrada, std::ostream& saida) {
  auto perguntar = [&](const char* pergunta, std::string& resposta) {
    saida << pergunta << std::flush;
    std::string linha;
    if (!std::getline(entrada, linha)) return false;
    resposta = Aparar(linha);
    return true;
  };
  for (;;) {
    std::string r;
    if (!perguntar("Tenant (subdomínio do cliente, ex.: dev): ", r)) return Erro("tenant não configurado");
    r = Minusculas(r);
    if (TenantValido(r)) {
      cfg.Tenant = r;
      break;
    }
    saida << "  Tenant inválido.\n";
  }
  while (cfg.DDD.empty()) {
    std::string r;
    if (!perguntar("DDD padrão para ligações locais sem DDD (ex.: 51, Enter para nenhum): ", r) || r.empty())
      break;
    if (DDDValido(r)) {
      cfg.DDD = r;
      break;
    }
    saida << "  DDD inválido.\n";
  }
  return Sucesso();
}

}  // namespace tocaviso
