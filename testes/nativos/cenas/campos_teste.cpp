// Field editing, the filters and the configuration validator, driven the way the scene window
// drives them: key by key, or one paste.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/regras.hpp"
#include "base/utf.hpp"
#include "cenas/campos.hpp"
#include "cenas/prontas.hpp"

namespace tocaviso::cenas {
namespace {

const std::string kDominio = ".tocaviso.brevanta.com.br";

// Pastes `texto` at the end of the field's value.
void colar(const Cena& c, MapaTexto& v, const std::string& id, std::string_view texto) {
  size_t cursor = std::string::npos;
  (void)c.inserir(v, id, texto, cursor);
}

// Types `texto` one code point at a time into `id` at the end, as WM_CHAR would.
void digitarTecla(const Cena& c, MapaTexto& v, const std::string& id, const std::string& texto) {
  std::string_view s = texto;
  while (!s.empty()) {
    const size_t n = tamanhoPrimeiro(s);
    colar(c, v, id, s.substr(0, n));
    s.remove_prefix(n);
  }
}

struct CasoSubdominio {
  const char* nome;
  std::string antes;
  std::string colado;
  std::string esperado;
};

TEST(CampoSubdominio, ColarEnderecoDeixaSoONome) {
  const std::vector<CasoSubdominio> casos = {
      {"endereco inteiro", "", "https://MinhaLoja" + kDominio + "/clientes?id=3", "minhaloja"},
      {"endereco apos valor", "abc", "https://loja" + kDominio, "loja"},
      {"espacos em volta", "", "  loja" + kDominio + "  ", "loja"},
      {"outro dominio", "", "https://loja.outro.com.br/painel", "loja"},
      {"ponto na frente", "", ".loja", "loja"},
      {"barra na frente", "", "/loja", "loja"},
      {"acentos e simbolos", "", "lója_2!", "lja2"},
      {"maiusculas", "", "LOJA-Norte", "loja-norte"},
      {"so esquema", "", "http://", ""},
  };
  const Cena c = cenaConfigurar("1.3.0", kDominio);
  for (const auto& caso : casos) {
    MapaTexto v;
    if (!caso.antes.empty()) v["tenant"] = caso.antes;
    colar(c, v, "tenant", caso.colado);
    EXPECT_EQ(v["tenant"], caso.esperado) << caso.nome;
  }
}

TEST(CampoSubdominio, DigitarTeclaPorTecla) {
  const Cena c = cenaConfigurar("1.3.0", kDominio);
  MapaTexto v;
  digitarTecla(c, v, "tenant", "Minha Loja");
  EXPECT_EQ(v["tenant"], "minhaloja");
  digitarTecla(c, v, "tenant", "-2");
  EXPECT_EQ(v["tenant"], "minhaloja-2");
  // A dot or slash typed after the name stays in sight; the name is what comes before it.
  digitarTecla(c, v, "tenant", "./x");
  EXPECT_EQ(v["tenant"], "minhaloja-2./x");
  c.concluir(v);
  EXPECT_EQ(v["tenant"], "minhaloja-2");
}

// Typed key by key, a whole address once became "httpsloja-centrotocavisobrevantacombrcli": each
// key's filter dropped the colon, slashes and dots that would later tell the name apart.
TEST(CampoSubdominio, EnderecoDigitadoEhLidoComoOColado) {
  struct Caso {
    std::string digitado, concluido;
  } casos[] = {
      {"https://Loja-Centro" + kDominio + "/clientes", "loja-centro"},
      {"https://Loja-Centro" + kDominio, "loja-centro"},
      {"loja-centro" + kDominio + "/x", "loja-centro"},
      {"https://loja-centro", "loja-centro"},
      {"http://loja.outro.com.br/painel", "loja"},
      {"https://" + std::string(kMaximoTenant, 'a') + kDominio, std::string(kMaximoTenant, 'a')},
  };
  const Cena c = cenaConfigurar("1.3.0", kDominio);
  for (const Caso& caso : casos) {
    MapaTexto digitado{{"ddd", "51"}}, colado;
    digitarTecla(c, digitado, "tenant", caso.digitado);
    colar(c, colado, "tenant", caso.digitado);
    c.concluir(digitado);
    EXPECT_EQ(digitado["tenant"], caso.concluido) << caso.digitado;
    EXPECT_EQ(colado["tenant"], caso.concluido) << caso.digitado;
    EXPECT_TRUE(validarConfigurar(digitado).empty()) << caso.digitado;
  }
  // The validator reads an unfinished address as its name too.
  EXPECT_TRUE(validarConfigurar({{"tenant", "https://loja"}, {"ddd", "51"}}).empty());
}

TEST(CampoSubdominio, SufixoComCaracteresEspeciaisELiteral) {
  // '.' in the suffix must not match any character: "lojaXcom" is not "loja.com".
  const Filtro f = filtroSubdominio(".com");
  EXPECT_EQ(f("lojaXcom"), "lojaxcom");
  EXPECT_EQ(f("https://loja.com/x"), "loja");
  const Filtro g = filtroSubdominio(".a+b(c)");
  EXPECT_EQ(g("x://nome.a+b(c)/"), "nome");
}

TEST(CampoLimite, MaxContaCaracteresNaoBytes) {
  // The tenant field takes what the tenant rule allows, and refuses whole what passes it: a name
  // cut short would send the alerts to another system.
  const Cena c = cenaConfigurar("1.3.0", kDominio);
  MapaTexto v{{"tenant", std::string(kMaximoTenant - 1, 'b')}};
  colar(c, v, "tenant", std::string(kMaximoTenant + 1, 'a'));
  EXPECT_EQ(v["tenant"], std::string(kMaximoTenant - 1, 'b')) << "a paste too long is refused";
  digitarTecla(c, v, "tenant", "cd");
  EXPECT_EQ(v["tenant"], std::string(kMaximoTenant - 1, 'b') + "c") << "and so is a key past it";
  size_t cursor = std::string::npos;
  bool excedeu = false;
  EXPECT_FALSE(c.inserir(v, "tenant", "d", cursor, &excedeu));
  EXPECT_TRUE(excedeu);
  EXPECT_TRUE(c.cheio(v, "tenant"));

  Cena sem;
  Campo livre;
  livre.id = "x";
  livre.max = 3;
  sem.campos = {livre};
  MapaTexto w;
  colar(sem, w, "x", "çãoé");
  EXPECT_EQ(w["x"], "ção") << "a field without a hint for it keeps what fits";
  colar(sem, w, "nada", "abc");
  EXPECT_EQ(w.count("nada"), 0u) << "a field the scene lacks is not touched";
}

TEST(CampoDDD, SoDigitosEDoisNoMaximo) {
  const Cena c = cenaConfigurar("1.3.0", kDominio);
  MapaTexto v;
  digitarTecla(c, v, "ddd", "519");
  EXPECT_EQ(v["ddd"], "51");
  MapaTexto w;
  colar(c, w, "ddd", "(11) 3456-7890");
  EXPECT_EQ(w["ddd"], "11");
  EXPECT_EQ(filtroDigitos("a1b²2 ٣"), "12") << "only ASCII digits count";
}

// Backspace and Delete at the caret: one whole character before or after it.
TEST(CampoApagar, RemoveUmCaractereInteiro) {
  const Cena c = cenaConfigurar("1.3.0", kDominio);
  MapaTexto v;
  size_t cursor = 0;
  c.apagarAntes(v, "tenant", cursor);
  c.apagarDepois(v, "tenant", cursor);
  EXPECT_EQ(v.count("tenant"), 0u);
  struct Caso {
    std::string antes;
    size_t cursor;
    bool antesDoCursor;  // Backspace, else Delete
    std::string depois;
    size_t cursorDepois;
  } casos[] = {
      {"a", 1, true, "", 0},
      {"", 0, true, "", 0},
      {"açé", 5, true, "aç", 3},
      {"açé", 3, true, "aé", 1},
      {"açé", 1, false, "aé", 1},
      {"açé", 5, false, "açé", 5},
      {"a\xE2\x82", 3, true, "a\xE2", 2},  // a cut sequence goes one byte at a time
      {"abc", 99, true, "ab", 2},          // a caret past the end is at the end
  };
  for (const Caso& k : casos) {
    MapaTexto w{{"tenant", k.antes}};
    size_t cur = k.cursor;
    if (k.antesDoCursor)
      c.apagarAntes(w, "tenant", cur);
    else
      c.apagarDepois(w, "tenant", cur);
    EXPECT_EQ(w["tenant"], k.depois) << k.antes << " " << k.cursor;
    EXPECT_EQ(cur, k.cursorDepois) << k.antes << " " << k.cursor;
  }
}

TEST(CampoValidar, Mensagens) {
  const Cena c = cenaConfigurar("1.3.0", kDominio);
  ASSERT_TRUE(c.validar);
  struct Caso {
    std::string tenant, ddd, erroTenant, erroDDD;
  };
  const std::string vazio = "Digite o nome do seu sistema (veja abaixo onde achar).";
  const std::string errado = "Esse nome não parece certo. Use só letras, números e hífen.";
  const std::string semDDD = "Digite os 2 números do DDD da loja.";
  const std::string comZero = "O DDD não começa com 0.";
  const std::string naoExiste = "Esse DDD não existe.";
  const std::vector<Caso> casos = {
      {"minhaloja", "51", "", ""},
      {"", "", vazio, semDDD},
      {std::string(39, 'a') + "-", "51", errado, ""},
      {"-loja", "51", errado, ""},
      {"loja", "05", "", comZero},
      {"loja", "00", "", comZero},
      {"loja", "0", "", comZero},
      {"loja", "5", "", semDDD},
      {"loja", "20", "", naoExiste},
      {"loja", "10", "", naoExiste},
      {"loja", "52", "", naoExiste},
      {"loja", "11", "", ""},
      {"a", "99", "", ""},
      {std::string(63, 'a'), "11", "", ""},
      {std::string(64, 'a'), "11", errado, ""},
  };
  for (const auto& caso : casos) {
    const MapaTexto e = c.validar({{"tenant", caso.tenant}, {"ddd", caso.ddd}});
    EXPECT_EQ(valorDe(e, "tenant"), caso.erroTenant) << caso.tenant << "/" << caso.ddd;
    EXPECT_EQ(valorDe(e, "ddd"), caso.erroDDD) << caso.tenant << "/" << caso.ddd;
  }
  EXPECT_EQ(c.validar({}).size(), 2u) << "missing values read as empty";

  // A value as long as the field takes, ending in a hyphen, passes the filter; the validator
  // rejects it.
  MapaTexto v;
  colar(c, v, "tenant", std::string(kMaximoTenant - 1, 'b') + "-");
  EXPECT_EQ(v["tenant"].size(), kMaximoTenant);
  EXPECT_EQ(valorDe(c.validar(v), "tenant"), errado);
}

TEST(CampoNavegar, CampoDe) {
  EXPECT_EQ(campoDe("campo:ddd"), "ddd");
  EXPECT_EQ(campoDe("campo:"), "");
  EXPECT_EQ(campoDe("fechar"), "");
  EXPECT_EQ(campoDe("xcampo:ddd"), "");
}

}  // namespace
}  // namespace tocaviso::cenas
