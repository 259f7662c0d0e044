// The one reading of UTF-8 that text drawing, field editing, %q and the Win32 conversion share:
// every well-formed sequence at its edges, and each kind of malformed byte counted as one U+FFFD.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/utf.hpp"

namespace tocaviso {
namespace {

struct Ponto {
  char32_t ponto;
  size_t tamanho;
  bool valido;
  friend bool operator==(const Ponto&, const Ponto&) = default;
};

std::vector<Ponto> lerTudo(std::string_view s) {
  std::vector<Ponto> r;
  for (size_t i = 0; i < s.size();) {
    const PontoUtf8 p = lerUtf8(s, i);
    r.push_back({p.ponto, p.tamanho, p.valido});
    i += p.tamanho;
  }
  return r;
}

constexpr Ponto kRuim{0xFFFD, 1, false};

TEST(Utf8, SequenciasNasBordasEBytesRuins) {
  struct Caso {
    const char* nome;
    std::string entrada;
    std::vector<Ponto> esperado;
  } casos[] = {
      {"ascii e nulo", std::string("a\0", 2), {{'a', 1, true}, {0, 1, true}}},
      {"limites de dois bytes", "\xC2\x80\xDF\xBF", {{0x80, 2, true}, {0x7FF, 2, true}}},
      {"limites de tres bytes", "\xE0\xA0\x80\xEF\xBF\xBF", {{0x800, 3, true}, {0xFFFF, 3, true}}},
      {"limites de quatro bytes",
       "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       {{0x10000, 4, true}, {0x10FFFF, 4, true}}},
      {"antes e depois dos substitutos",
       "\xED\x9F\xBF\xEE\x80\x80",
       {{0xD7FF, 3, true}, {0xE000, 3, true}}},
      {"continuacao solta", "\x80z", {kRuim, {'z', 1, true}}},
      {"forma longa de dois bytes", "\xC0\xAF", {kRuim, kRuim}},
      {"forma longa de tres bytes", "\xE0\x80\xAF", {kRuim, kRuim, kRuim}},
      {"forma longa de quatro bytes", "\xF0\x8F\xBF\xBF", {kRuim, kRuim, kRuim, kRuim}},
      {"substituto", "\xED\xA0\x80", {kRuim, kRuim, kRuim}},
      {"acima de U+10FFFF", "\xF4\x90\x80\x80", {kRuim, kRuim, kRuim, kRuim}},
      {"byte inicial impossivel", "\xF5\xFF", {kRuim, kRuim}},
      {"cortada no fim", "\xE2\x82", {kRuim, kRuim}},
      {"cortada antes de ascii", "\xE2\x82z", {kRuim, kRuim, {'z', 1, true}}},
      {"cortada antes de outra", "\xC3\xC3\xA7", {kRuim, {0xE7, 2, true}}},
  };
  for (const Caso& c : casos) EXPECT_EQ(lerTudo(c.entrada), c.esperado) << c.nome;
}

// Every scalar value, written by the encoder, reads back whole: the second-byte ranges of the
// reader leave no valid code point out.
TEST(Utf8, TodoPontoEscritoVoltaInteiro) {
  int falhas = 0;
  for (char32_t c = 0; c <= 0x10FFFF && falhas < 5; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::wstring w;
    if (c >= 0x10000 && sizeof(wchar_t) == 2) {
      w += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      w += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      w += static_cast<wchar_t>(c);
    }
    const std::string s = estreito(w);
    const PontoUtf8 p = lerUtf8(s, 0);
    if (!p.valido || p.ponto != c || p.tamanho != s.size()) {
      ADD_FAILURE() << "U+" << std::hex << static_cast<uint32_t>(c);
      ++falhas;
    }
  }
}

TEST(Utf8, ContagemDeCodigos) {
  EXPECT_EQ(contarCodigos(""), 0u);
  EXPECT_EQ(contarCodigos("ação"), 4u);
  EXPECT_EQ(contarCodigos("…"), 1u);
  EXPECT_EQ(contarCodigos("\xF0\x9F\x98\x80"), 1u);
  EXPECT_EQ(contarCodigos("\xFF\x80"), 2u) << "stray bytes count one each";
  EXPECT_EQ(primeirosCodigos("çéx", 2), "çé");
  EXPECT_EQ(primeirosCodigos("ab", 5), "ab");
  EXPECT_EQ(tamanhoPrimeiro(""), 0u);
  EXPECT_EQ(tamanhoUltimo(""), 0u);
  EXPECT_EQ(tamanhoUltimo("a\xF0\x9F\x98\x80"), 4u);
  EXPECT_EQ(tamanhoUltimo("\xF0\x9F\x98"), 1u) << "a cut sequence goes byte by byte";
  EXPECT_EQ(tamanhoUltimo("a\x80\x80\x80\x80"), 1u);
}

TEST(Utf, IdaEVoltaComAcentosESubstituicaoDoInvalido) {
  std::string texto = "C:\\Users\\Usuário\\AppData\\Local\\Tocaviso — ok 😀";
  EXPECT_EQ(estreito(largo(texto)), texto);
  EXPECT_EQ(estreito(largo("a\xff"
                           "b")),
            "a\xef\xbf\xbd"
            "b");
  EXPECT_EQ(largo("\xE2\x82z"), std::wstring(L"\uFFFD\uFFFDz"));
}

// UTF-16 held in char16_t, whatever the width of wchar_t: a pair for what is beyond the BMP, one
// U+FFFD for each bad byte (the reading of proximoPonto), one for each lone surrogate on the way
// back.
TEST(Utf, Utf16IdaEVolta) {
  const std::string s = "Usuário \xF0\x9F\x93\x9E ok";
  EXPECT_EQ(paraUtf16(s), u"Usuário \U0001F4DE ok");
  EXPECT_EQ(deUtf16(paraUtf16(s)), s);
  EXPECT_EQ(paraUtf16("a\xFF\xE2\x82z"), u"a\uFFFD\uFFFD\uFFFDz");
  EXPECT_EQ(deUtf16(u"\xD83D"), "\xEF\xBF\xBD");
  EXPECT_EQ(deUtf16(std::u16string{u'a', 0xDE00, u'b'}),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(Utf, MinusculasComAcentos) {
  EXPECT_EQ(minusculasLatinas("IMPRESSORA TÉRMICA ÀÁÂÃÇÉÊÍÓÔÕÚÜ Þ"),
            "impressora térmica àáâãçéêíóôõúü þ");
  // × is no letter; letters beyond Latin-1, other bytes and bad bytes stay as they are.
  EXPECT_EQ(minusculasLatinas("×ŁΣ ß ÿ"), "×ŁΣ ß ÿ");
  EXPECT_EQ(minusculasLatinas("A\xC3\x89\xC3"), "a\xC3\xA9\xC3");
  EXPECT_EQ(minusculasLatinas("\xff\x80Z"), "\xff\x80z");
}

}  // namespace
}  // namespace tocaviso
