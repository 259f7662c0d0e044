// Phone-number normalisation: the shapes devices send, and what must not pass as a phone.

#include <string>

#include <gtest/gtest.h>

#include "base/regras.hpp"
#include "bina/numero.hpp"

namespace tocaviso {
namespace {

struct CasoNormalizar {
  const char* bruto;
  const char* ddd;
  const char* esperado;
};

class NormalizarTabela : public testing::TestWithParam<CasoNormalizar> {};

TEST_P(NormalizarTabela, Resultado) {
  const CasoNormalizar& c = GetParam();
  EXPECT_EQ(tocaviso::normalizar(c.bruto, c.ddd), c.esperado)
      << "bruto=" << c.bruto << " ddd=" << c.ddd;
}

INSTANTIATE_TEST_SUITE_P(NormalizarExemplos, NormalizarTabela,
                         testing::Values(CasoNormalizar{"(51) 3333-4444", "", "5133334444"},
                                         CasoNormalizar{"(51) 99999-8888", "", "51999998888"},
                                         CasoNormalizar{"3333-4444", "51", "5133334444"},
                                         CasoNormalizar{"99999-8888", "51", "51999998888"},
                                         CasoNormalizar{"3333-4444", "", "33334444"},
                                         CasoNormalizar{"+55 51 99999-8888", "", "51999998888"},
                                         CasoNormalizar{"0 21 51 3333-4444", "", "5133334444"},
                                         CasoNormalizar{"015 51 99999 8888", "", "51999998888"},
                                         CasoNormalizar{"15133334444", "", "5133334444"},
                                         CasoNormalizar{"(11) 6666-7777", "", "1166667777"},
                                         CasoNormalizar{"55 1 8888-7777", "", "5188887777"},
                                         CasoNormalizar{"5571 3333 4444", "", "7133334444"},
                                         CasoNormalizar{"0800 123 4567", "", "8001234567"},
                                         CasoNormalizar{"(20) 93333-4444", "", "20933334444"},
                                         CasoNormalizar{"190", "", ""},
                                         CasoNormalizar{"123 4567", "51", ""},
                                         CasoNormalizar{"", "11", ""},
                                         CasoNormalizar{"PRIVADO", "", ""},
                                         CasoNormalizar{"12345678901234", "", ""}));

INSTANTIATE_TEST_SUITE_P(
    NormalizarBordas, NormalizarTabela,
    testing::Values(
        // The long-distance 0 in front changes nothing.
        CasoNormalizar{"0 51 3333-4444", "", "5133334444"},
        CasoNormalizar{"051999998888", "11", "51999998888"},
        // With a default DDD 8 digits and a mobile's 9 get it; 9 digits not beginning with 9 are
        // no number at all (a frame that lost a digit), with or without a DDD.
        CasoNormalizar{"12345678", "11", "1112345678"},
        CasoNormalizar{"999998888", "11", "11999998888"}, CasoNormalizar{"123456789", "11", ""},
        CasoNormalizar{"133330009", "11", ""}, CasoNormalizar{"0133330009", "11", ""},
        CasoNormalizar{"123456789", "", ""}, CasoNormalizar{"999998888", "", "999998888"},
        // Every cut fails: the 12 digits lose their first two and may then begin with 0.
        CasoNormalizar{"21 05 3333 4444", "", "0533334444"},
        CasoNormalizar{"9920933334444", "", "20933334444"},
        // Third digit 0 or 1 only in the lenient pass, and only when no candidate is strict.
        CasoNormalizar{"5110334444", "", "5110334444"},
        CasoNormalizar{"51 5110334444", "", "5110334444"},
        CasoNormalizar{"211966667777", "", "11966667777"},
        // Both cuts would pass: the cut of 2 (a country code) is tried before the cut of 1.
        CasoNormalizar{"511933334444", "", "1933334444"},
        // 14 digits: only the cut of 3 leaves 11.
        CasoNormalizar{"123 51 99999 8888", "", "51999998888"},
        CasoNormalizar{"12345678901234567890", "", ""},
        // Letters, "+", blanks, brackets, hyphens and dots are not part of the number; nor are
        // digits outside ASCII (here a superscript two and an Arabic-Indic five, in UTF-8).
        CasoNormalizar{"tel.: +55 (51) 3333-4444 ramal", "", "5133334444"},
        CasoNormalizar{"\xC2\xB2"
                       "5133334444\xD9\xA5",
                       "", "5133334444"},
        CasoNormalizar{"0000", "51", ""}));

TEST(NormalizarTelefoneBR, RegrasDoCandidato) {
  // The normaliser recognises full numbers by the same 67 area codes the shop's DDD is held to.
  int conhecidos = 0;
  for (int n = 0; n <= 99; ++n) {
    const std::string ddd{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    conhecidos += ehDddConhecido(ddd);
    EXPECT_EQ(telefoneBR(ddd + "33334444", true), ehDddConhecido(ddd)) << ddd;
    EXPECT_EQ(telefoneBR(ddd + "933334444", true), ehDddConhecido(ddd)) << ddd;
  }
  EXPECT_EQ(conhecidos, 67);
  EXPECT_TRUE(telefoneBR("5133334444", true));
  EXPECT_TRUE(telefoneBR("51999998888", true));
  EXPECT_FALSE(telefoneBR("51899998888", false));  // 11 digits need the mobile 9
  EXPECT_FALSE(telefoneBR("5163334444", true));
  EXPECT_TRUE(telefoneBR("5163334444", false));
  EXPECT_FALSE(telefoneBR("2033334444", false));  // 20 is no area code
  EXPECT_FALSE(telefoneBR("513333444", false));
}

}  // namespace
}  // namespace tocaviso
