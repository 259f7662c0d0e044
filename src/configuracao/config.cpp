// The configuration file "tocaviso.json": its exact format, loading with its fallbacks, saving,
// normalisation and the alert URL.
#include "configuracao/config.hpp"

#include <mutex>

#include <nlohmann/json.hpp>

#include "base/cadeias.hpp"
#include "base/formatar.hpp"
#include "base/padrao.hpp"
#include "base/produto.hpp"
#include "base/regras.hpp"
#include "diagnostico/log.hpp"
#include "sistema/pastas.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

const Padrao& padraoNomeExe() {
  static const Padrao r("(?i)^tocaviso[-_](" + std::string(kClasseTenant) + "+)$");
  return r;
}

// Saves from the monitor thread and from menu actions must not interleave: the file always holds
// one whole record, the later save's.
std::mutex& muGravacao() {
  static std::mutex m;
  return m;
}

// The data-folder file that failed to read or decode at the last load, until a copy of it is kept:
// the first save would otherwise replace the user's settings that the load could not get. Guarded
// by muGravacao.
std::optional<std::string>& invalidoPorGuardar() {
  static std::optional<std::string> caminho;
  return caminho;
}

// Keeps the file as it is beside it, as path + ".invalido" (an older copy is replaced). A file
// that cannot be read or copied is not to be replaced either.
Status guardarInvalido(const std::string& caminho) {
  auto dados = sistema::lerArquivo(caminho);
  if (!dados && dados.erro().eh(TipoErro::NaoExiste)) return sucesso();
  const std::string copia = caminho + ".invalido";
  Status s = dados ? sistema::gravarSubstituindo(copia, dados.valor()) : Status(dados.erro());
  if (!s) {
    logf(
        "aviso: não foi possível guardar uma cópia de %s (%v): a configuração nova não foi gravada",
        caminho, s.erro());
    return Erro(formatar("não foi possível guardar uma cópia de %s: %w", caminho, s.erro()),
                s.erro());
  }
  logf("aviso: %s não pôde ser lido; o original foi guardado em %s", caminho, copia);
  return sucesso();
}

// JSON string as the file has always been written: HTML-sensitive characters escaped as \u00XX so
// the file can be pasted into a web page or e-mail without surprises.
std::string textoJson(std::string_view s) {
  std::string r = "\"";
  char b[8];
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    switch (c) {
      case '"':
        r += "\\\"";
        break;
      case '\\':
        r += "\\\\";
        break;
      case '\n':
        r += "\\n";
        break;
      case '\r':
        r += "\\r";
        break;
      case '\t':
        r += "\\t";
        break;
      case '<':
      case '>':
      case '&':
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

// The reason in the words of the log and the console.
const char* motivoDoDdd(ProblemaDdd p) {
  switch (p) {
    case ProblemaDdd::Nenhum:
      break;
    case ProblemaDdd::NaoTemDoisDigitos:
      return "use 2 dígitos, ex.: 51";
    case ProblemaDdd::ComecaComZero:
      return "o DDD não começa com 0";
    case ProblemaDdd::NaoExiste:
      return "esse DDD não existe";
  }
  return "";
}

}  // namespace

bool ehPortaAutomatica(std::string_view porta) { return iguaisSemCaixa(porta, kPortaAutomatica); }

Status Config::normalizar() {
  tenant = minusculas(aparar(tenant));
  porta = aparar(porta);
  ddd = aparar(ddd);
  if (porta.empty()) porta = kPortaAutomatica;
  if (!ehTenantValido(tenant))
    return Erro(formatar("tenant inválido: %q (use o subdomínio do cliente, ex.: dev)", tenant));
  if (!ddd.empty() && !ehDddValido(ddd))
    return Erro(formatar("ddd inválido: %q (%s)", ddd, motivoDoDdd(problemaDoDdd(ddd))));
  if (!modeloDesconhecido.empty())
    return Erro(formatar("modelo inválido: %q (use auto, toptron, icbox, modem ou generico)",
                         modeloDesconhecido));
  return sucesso();
}

void Config::definirModelo(std::string_view nome) {
  if (std::optional<Modelo> m = modeloDoNome(nome)) {
    modelo = *m;
    modeloDesconhecido.clear();
  } else {
    modelo = Modelo::Auto;
    modeloDesconhecido = minusculas(aparar(nome));
  }
}

namespace {
void substituirTodos(std::string& s, std::string_view de, std::string_view para) {
  for (size_t i = s.find(de); i != std::string::npos; i = s.find(de, i + para.size()))
    s.replace(i, de.size(), para);
}
}  // namespace

std::string Config::urlChamada(std::string_view numero) const {
  std::string u =
      url.empty() ? "https://{tenant}." + std::string(kDominioServico) + "/alertas/ligacao/{numero}"
                  : url;
  substituirTodos(u, "{tenant}", tenant);
  substituirTodos(u, "{numero}", numero);
  return u;
}

std::string Config::enderecoDoSistema() const {
  const std::string u = urlChamada("");
  std::string_view v = u;
  if (size_t p = v.find("://"); p != std::string_view::npos) v.remove_prefix(p + 3);
  v = v.substr(0, v.find_first_of("/?#"));
  // A user name and password written into the address are not for the screen.
  if (size_t a = v.rfind('@'); a != std::string_view::npos) v.remove_prefix(a + 1);
  return std::string(v);
}

std::string codificarConfig(const Config& c) {
  std::string r = "{\n";
  r += "  \"tenant\": " + textoJson(c.tenant) + ",\n";
  r += "  \"porta\": " + textoJson(c.porta) + ",\n";
  // A name no model has is written back as it was read: saving another field must not lose it.
  r += "  \"modelo\": " +
       textoJson(c.modeloDesconhecido.empty() ? std::string(nomeDoModelo(c.modelo))
                                              : c.modeloDesconhecido) +
       ",\n";
  r += "  \"baud\": " + std::to_string(c.baud) + ",\n";
  r += "  \"ddd\": " + textoJson(c.ddd) + ",\n";
  r += "  \"url\": " + textoJson(c.url);
  if (!c.ultimaPorta.empty()) r += ",\n  \"ultima_porta\": " + textoJson(c.ultimaPorta);
  if (c.ultimoBaud != 0) r += ",\n  \"ultimo_baud\": " + std::to_string(c.ultimoBaud);
  r += "\n}\n";
  return r;
}

Status decodificarConfig(std::string_view texto, const std::string& origem, Config& cfg) {
  nlohmann::ordered_json j;
  try {
    j = nlohmann::ordered_json::parse(texto.begin(), texto.end());
  } catch (const nlohmann::json::exception& e) {
    return Erro(formatar("%s inválido: %s", origem, e.what()), Erro(e.what()));
  }
  if (!j.is_object()) {
    std::string m = formatar("o conteúdo é %s, não um objeto JSON", j.type_name());
    return Erro(formatar("%s inválido: %s", origem, m), Erro(m));
  }
  // Every wrongly typed field is named: its value is dropped for the default, and the user must be
  // able to tell which settings were lost.
  std::string erradas;
  auto falha = [&](const std::string& chave, const char* esperado) {
    if (!erradas.empty()) erradas += "; ";
    erradas += formatar("o campo %q deveria ser %s", chave, esperado);
  };
  auto lerTexto = [&](const std::string& chave, const nlohmann::ordered_json& v,
                      std::string& campo) {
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
    std::string k = minusculas(it.key());
    const auto& v = it.value();
    if (k == "tenant")
      lerTexto(it.key(), v, cfg.tenant);
    else if (k == "porta")
      lerTexto(it.key(), v, cfg.porta);
    else if (k == "modelo") {
      std::string nome;
      lerTexto(it.key(), v, nome);
      if (v.is_string()) cfg.definirModelo(nome);
    } else if (k == "baud")
      inteiro(it.key(), v, cfg.baud);
    else if (k == "ddd")
      lerTexto(it.key(), v, cfg.ddd);
    else if (k == "url")
      lerTexto(it.key(), v, cfg.url);
    else if (k == "ultima_porta")
      lerTexto(it.key(), v, cfg.ultimaPorta);
    else if (k == "ultimo_baud")
      inteiro(it.key(), v, cfg.ultimoBaud);
  }
  if (!erradas.empty()) return Erro(formatar("%s inválido: %s", origem, erradas), Erro(erradas));
  return sucesso();
}

std::pair<Config, std::optional<Erro>> carregarConfig() {
  Config cfg;
  const std::string principal = caminhoConfig();
  {
    std::lock_guard<std::mutex> trava(muGravacao());
    invalidoPorGuardar().reset();
  }
  auto dados = sistema::lerArquivo(principal);
  const bool doPrincipal = dados || !dados.erro().eh(TipoErro::NaoExiste);
  if (!dados && dados.erro().eh(TipoErro::NaoExiste)) {
    // A file placed beside the executable (by whoever prepared the machine) is read until the
    // first save moves the configuration into the data folder.
    dados = sistema::lerArquivo(sistema::juntar(pastaExe(), "tocaviso.json"));
  }
  if (!dados) {
    if (dados.erro().eh(TipoErro::NaoExiste)) return {cfg, std::nullopt};
    // A file that is there but could not be read (held by another program, say) holds settings
    // the defaults in use know nothing of: it is kept, like one that fails to decode.
    if (doPrincipal) {
      std::lock_guard<std::mutex> trava(muGravacao());
      invalidoPorGuardar() = principal;
    }
    return {cfg, dados.erro()};
  }
  std::string_view t = dados.valor();
  if (t.size() > 2 && t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  if (auto r = decodificarConfig(t, principal, cfg); !r) {
    // A file beside the executable is never replaced, only the data folder's.
    if (doPrincipal) {
      std::lock_guard<std::mutex> trava(muGravacao());
      invalidoPorGuardar() = principal;
    }
    return {cfg, r.erro()};
  }
  return {cfg, std::nullopt};
}

Status salvarConfig(const Config& cfg) {
  std::lock_guard<std::mutex> trava(muGravacao());
  const std::string caminho = caminhoConfig();
  if (std::optional<std::string>& invalido = invalidoPorGuardar(); invalido == caminho) {
    if (Status s = guardarInvalido(caminho); !s) return s;
    invalido.reset();
  }
  return sistema::gravarSubstituindo(caminho, codificarConfig(cfg));
}

Status afastarConfigInvalida() {
  std::lock_guard<std::mutex> trava(muGravacao());
  const std::string caminho = caminhoConfig();
  const std::string destino = caminho + ".invalido";
  if (Status s = sistema::renomear(caminho, destino); !s) {
    logf("aviso: não foi possível guardar %s como %s: %v", caminho, destino, s.erro());
    return s;
  }
  invalidoPorGuardar().reset();
  logf("aviso: %s não pôde ser usado; foi guardado como %s", caminho, destino);
  return sucesso();
}

Status conferirDddDado(std::string_view ddd) {
  if (ProblemaDdd p = problemaDoDdd(ddd); p != ProblemaDdd::Nenhum)
    return Erro(formatar("ddd inválido: %q (%s)", ddd, motivoDoDdd(p)));
  return sucesso();
}

std::string tenantDoNome(std::string_view caminhoExe) {
  std::string nome = sistema::nomeBase(caminhoExe);
  if (size_t ponto = nome.rfind('.'); ponto != std::string::npos) nome.erase(ponto);
  boost::smatch m;
  if (!boost::regex_match(nome, m, padraoNomeExe())) return {};
  std::string tenant = minusculas(m[1].str());
  if (!ehTenantValido(tenant)) {
    logf("aviso: o nome do executável (%s) dá o tenant %q, que não é válido: ignorado", nome,
         tenant);
    return {};
  }
  return tenant;
}

std::string tenantDoExe() {
  auto c = sistema::caminhoExecutavel();
  if (!c) return {};
  return tenantDoNome(*c);
}

Status perguntarConfig(Config& cfg, const Terminal& terminal) {
  auto perguntar = [&](const char* pergunta, std::string& resposta) {
    terminal.escrever(pergunta);
    const std::optional<std::string> linha = terminal.lerLinha();
    if (!linha) return false;
    resposta = aparar(*linha);
    return true;
  };
  for (;;) {
    std::string r;
    if (!perguntar("Tenant (subdomínio do cliente, ex.: dev): ", r))
      return Erro("tenant não configurado");
    r = minusculas(r);
    if (ehTenantValido(r)) {
      cfg.tenant = r;
      break;
    }
    terminal.escrever("  Tenant inválido.\n");
  }
  // A DDD already set is not asked for, unless it is no area code in use (given on the command
  // line, or kept from an older file): what the questions store is held to the known codes.
  if (!ehDddConhecido(cfg.ddd)) cfg.ddd.clear();
  while (cfg.ddd.empty()) {
    std::string r;
    if (!perguntar("DDD padrão para ligações locais sem DDD (ex.: 51, Enter para nenhum): ", r) ||
        r.empty())
      break;
    switch (problemaDoDdd(r)) {
      case ProblemaDdd::Nenhum:
        cfg.ddd = r;
        break;
      case ProblemaDdd::NaoTemDoisDigitos:
        terminal.escrever("  DDD inválido.\n");
        break;
      case ProblemaDdd::ComecaComZero:
        terminal.escrever("  O DDD não começa com 0.\n");
        break;
      case ProblemaDdd::NaoExiste:
        terminal.escrever("  Esse DDD não existe.\n");
        break;
    }
  }
  return sucesso();
}

}  // namespace tocaviso
