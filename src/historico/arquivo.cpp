// "ligacoes.json" written and read. A call without a number has no "aviso" and keeps the device's
// own text; a failed alert names its reason; the HTTP status goes with the alert when one came.
#include "historico/arquivo.hpp"

#include <array>
#include <cstdio>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/data.hpp"
#include "base/formatar.hpp"

namespace tocaviso::historico {
namespace {

using Json = nlohmann::ordered_json;

// The names in the file, which outlive any renaming in the code.
constexpr std::array<std::pair<EtapaAviso, const char*>, 3> kEtapas{{
    {EtapaAviso::Enviando, "enviando"},
    {EtapaAviso::Entregue, "entregue"},
    {EtapaAviso::Falhou, "falhou"},
}};
constexpr std::array<std::pair<FalhaAviso, const char*>, 7> kFalhas{{
    {FalhaAviso::SemConexao, "sem_conexao"},
    {FalhaAviso::TempoEsgotado, "tempo_esgotado"},
    {FalhaAviso::StatusHttp, "http"},
    {FalhaAviso::Certificado, "certificado"},
    {FalhaAviso::EnderecoInvalido, "endereco_invalido"},
    {FalhaAviso::Interrompido, "interrompido"},
    {FalhaAviso::Outra, "outra"},
}};

constexpr std::array<std::pair<MotivoSemNumero, const char*>, 3> kSemNumero{{
    {MotivoSemNumero::Privado, "privado"},
    {MotivoSemNumero::Indisponivel, "indisponivel"},
    {MotivoSemNumero::NaoEnviado, "nao_enviado"},
}};

template <class E, size_t N>
const char* nomeDe(const std::array<std::pair<E, const char*>, N>& tabela, E valor) {
  for (const auto& [v, nome] : tabela)
    if (v == valor) return nome;
  return tabela.back().second;
}

template <class E, size_t N>
bool valorDe(const std::array<std::pair<E, const char*>, N>& tabela, const std::string& nome,
             E& valor) {
  for (const auto& [v, n] : tabela)
    if (nome == n) return valor = v, true;
  return false;
}

bool lerHora(const std::string& s, std::tm& t) {
  int a, me, d, h, mi, se;
  char resto;
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &a, &me, &d, &h, &mi, &se, &resto) != 6)
    return false;
  if (a < 1970 || me < 1 || me > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60 || h < 0 ||
      mi < 0 || se < 0)
    return false;
  t = std::tm{};
  t.tm_year = a - 1900;
  t.tm_mon = me - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = se;
  return true;
}

// Reads one entry; the first thing wrong is the error.
Resultado<Ligacao> lerLigacao(const Json& j) {
  if (!j.is_object()) return Erro(formatar("é %s, não um objeto", j.type_name()));
  std::string falta;
  auto texto = [&](const char* chave, std::string& campo, bool obrigatorio) {
    auto it = j.find(chave);
    if (it == j.end()) {
      if (obrigatorio && falta.empty()) falta = formatar("falta o campo %q", chave);
    } else if (!it->is_string()) {
      if (falta.empty()) falta = formatar("o campo %q deveria ser um texto", chave);
    } else {
      campo = it->get<std::string>();
    }
  };
  Ligacao l;
  std::string hora, modelo, etapa, falha;
  texto("hora", hora, true);
  texto("numero", l.numero, true);
  texto("recebido", l.recebido, false);
  texto("porta", l.porta, true);
  texto("modelo", modelo, true);
  texto("aviso", etapa, false);
  texto("falha", falha, false);
  std::string semNumero;
  texto("sem_numero", semNumero, false);
  if (!falta.empty()) return Erro(falta);
  if (!lerHora(hora, l.hora)) return Erro(formatar("hora inválida: %q", hora));
  const std::optional<Modelo> m = modeloDoNome(modelo);
  if (!m) return Erro(formatar("modelo desconhecido: %q", modelo));
  l.modelo = *m;
  if (auto it = j.find("http"); it != j.end()) {
    if (!it->is_number_integer() || it->get<int64_t>() < 100 || it->get<int64_t>() > 999)
      return Erro("o campo \"http\" deveria ser um status HTTP");
    l.aviso.statusHttp = it->get<int>();
  }
  if (!semNumero.empty()) {
    if (!l.numero.empty()) return Erro(formatar("a ligação de %s tem número", l.numero));
    if (!valorDe(kSemNumero, semNumero, l.semNumero))
      return Erro(formatar("motivo de ligação sem número desconhecido: %q", semNumero));
  }
  if (l.numero.empty()) {
    if (!etapa.empty()) return Erro("uma ligação sem número não tem aviso");
    l.aviso.etapa = EtapaAviso::NaoEnviado;
    return l;
  }
  if (etapa.empty())
    return Erro(formatar("a ligação de %s não diz o que houve com o aviso", l.numero));
  if (!valorDe(kEtapas, etapa, l.aviso.etapa))
    return Erro(formatar("aviso desconhecido: %q", etapa));
  if (l.aviso.etapa == EtapaAviso::Falhou) {
    if (!valorDe(kFalhas, falha, l.aviso.falha))
      return Erro(formatar("motivo de falha desconhecido: %q", falha));
  }
  l.recebido = l.numero;
  return l;
}

}  // namespace

std::string codificar(const std::vector<Ligacao>& ligacoes) {
  Json lista = Json::array();
  for (const Ligacao& l : ligacoes) {
    Json j;
    j["hora"] = textoDaHora(l.hora);
    j["numero"] = l.numero;
    if (l.numero.empty() && !l.recebido.empty()) j["recebido"] = l.recebido;
    if (l.semNumero != MotivoSemNumero::Nenhum) j["sem_numero"] = nomeDe(kSemNumero, l.semNumero);
    j["porta"] = l.porta;
    j["modelo"] = std::string(nomeDoModelo(l.modelo));
    if (!l.numero.empty()) {
      j["aviso"] = nomeDe(kEtapas, l.aviso.etapa);
      if (l.aviso.etapa == EtapaAviso::Falhou) j["falha"] = nomeDe(kFalhas, l.aviso.falha);
    }
    if (l.aviso.statusHttp != 0) j["http"] = l.aviso.statusHttp;
    lista.push_back(std::move(j));
  }
  Json raiz;
  raiz["ligacoes"] = std::move(lista);
  // What the device sent is not trusted to be UTF-8: a bad byte becomes U+FFFD instead of failing
  // the whole write.
  return raiz.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

Resultado<std::vector<Ligacao>> decodificar(std::string_view texto) {
  Json j;
  try {
    j = Json::parse(texto.begin(), texto.end());
  } catch (const nlohmann::json::exception& e) {
    return Erro(e.what());
  }
  if (!j.is_object()) return Erro(formatar("o conteúdo é %s, não um objeto JSON", j.type_name()));
  auto it = j.find("ligacoes");
  if (it == j.end() || !it->is_array()) return Erro("falta a lista \"ligacoes\"");
  std::vector<Ligacao> r;
  r.reserve(it->size());
  for (const Json& item : *it) {
    auto l = lerLigacao(item);
    if (!l) return Erro(formatar("ligação %d: %s", r.size() + 1, l.erro().mensagem()));
    r.push_back(std::move(l.valor()));
  }
  return r;
}

}  // namespace tocaviso::historico
