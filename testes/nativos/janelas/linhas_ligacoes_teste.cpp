// The row texts of the call list: the day as "hoje", "ontem" or the date, across a month, a year
// and a leap day, and every outcome in the status scene's words.
#include <gtest/gtest.h>

#include "janelas/linhas_ligacoes.hpp"
#include "janelas/situacao.hpp"

namespace tocaviso {
namespace {

// Takes the date as people write it and shifts it to the bases of std::tm: years from 1900, months
// from 0, so dia(2026, 12, 30) stores 126 and 11. mktime is not called, so tm_wday, tm_yday and
// tm_isdst stay 0 and say nothing about the date.
std::tm dia(int ano, int mes, int d, int h = 0, int m = 0) {
  std::tm t{};
  t.tm_year = ano - 1900;
  t.tm_mon = mes - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = m;
  return t;
}

// Puts the same text in numero and recebido and leaves the other fields, such as semNumero and
// porta, at their defaults. A test that needs something else overwrites the field afterwards.
Ligacao ligacaoDe(const std::string& numero, DestinoAviso aviso, std::tm hora) {
  Ligacao l;
  l.numero = numero;
  l.recebido = numero;
  l.hora = hora;
  l.aviso = aviso;
  return l;
}

// The day word follows the calendar, not the hours gone by: 23:59 on the 29th seen at 00:00 on the
// 30th is one minute old and already "ontem", while 14:05 seen at 23:59 of the same day is still
// "hoje".
TEST(LinhasLigacoes, DiaEHora) {
  struct Caso {
    std::tm hora, hoje;
    const char* quando;
  } casos[] = {
      {dia(2026, 12, 30, 14, 5), dia(2026, 12, 30, 23, 59), "hoje às 14:05"},
      {dia(2026, 12, 30, 0, 0), dia(2026, 12, 30, 0, 1), "hoje às 00:00"},
      {dia(2026, 12, 29, 23, 59), dia(2026, 12, 30, 0, 0), "ontem às 23:59"},
      {dia(2026, 11, 30, 9, 12), dia(2026, 12, 1, 8, 0), "ontem às 09:12"},
      {dia(2026, 12, 31, 18, 40), dia(2027, 1, 1, 10, 0), "ontem às 18:40"},
      {dia(2028, 2, 28, 7, 0), dia(2028, 3, 1, 7, 0), "28/02 às 07:00"},  // 29 Feb between
      {dia(2028, 2, 29, 7, 0), dia(2028, 3, 1, 7, 0), "ontem às 07:00"},
      {dia(2026, 12, 28, 18, 40), dia(2026, 12, 30, 10, 0), "28/12 às 18:40"},
      {dia(2026, 12, 5, 8, 3), dia(2027, 1, 3, 10, 0), "05/12 às 08:03"},
      // the computer's clock set back: a call "tomorrow" is shown by its date
      {dia(2026, 12, 31, 8, 0), dia(2026, 12, 30, 8, 0), "31/12 às 08:00"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(textosDaLinha(ligacaoDe("5133334444", {EtapaAviso::Entregue}, c.hora), c.hoje).quando,
              c.quando);
}

TEST(LinhasLigacoes, NumeroEAviso) {
  using E = EtapaAviso;
  using F = FalhaAviso;
  // Start of the failure texts; the rows add the reason in parentheses, and for StatusHttp the
  // status code too, as in "erro 503".
  const std::string naoChegou = "o aviso não chegou ao sistema";
  struct Caso {
    std::string numero, recebido;
    DestinoAviso aviso;
    std::string textoNumero, textoAviso;
  } casos[] = {
      {"51999887766", "", {E::Entregue, F::Nenhuma, 200}, "51 99988-7766", "aviso entregue"},
      {"5133334444", "", {E::Enviando}, "51 3333-4444", "enviando o aviso…"},
      {"5133334444",
       "",
       {E::Falhou, F::SemConexao},
       "51 3333-4444",
       naoChegou + " (sem conexão com a internet ou com o sistema)"},
      {"5133334444",
       "",
       {E::Falhou, F::TempoEsgotado},
       "51 3333-4444",
       naoChegou + " (o sistema demorou demais para responder)"},
      {"5133334444",
       "",
       {E::Falhou, F::StatusHttp, 503},
       "51 3333-4444",
       naoChegou + " (o sistema respondeu com erro 503)"},
      {"5133334444",
       "",
       {E::Falhou, F::Certificado},
       "51 3333-4444",
       naoChegou + " (o certificado do sistema foi recusado)"},
      {"5133334444",
       "",
       {E::Falhou, F::EnderecoInvalido},
       "51 3333-4444",
       naoChegou + " (endereço do sistema inválido)"},
      {"5133334444",
       "",
       {E::Falhou, F::Interrompido},
       "51 3333-4444",
       naoChegou + " (o Tocaviso foi fechado antes da resposta)"},
      {"5133334444",
       "",
       {E::Falhou, F::Outra},
       "51 3333-4444",
       naoChegou + " (o motivo está no registro do Tocaviso)"},
      {"", "", {E::NaoEnviado}, "Número não identificado", ""},
      {"", "P", {E::NaoEnviado}, "Número não identificado (P)", ""},
  };
  for (const Caso& c : casos) {
    Ligacao l = ligacaoDe(c.numero, c.aviso, dia(2026, 12, 30, 9, 0));
    // An empty recebido in a row means the same as numero. In the "P" row numero is empty and
    // recebido is not, and the title then carries what arrived: "Número não identificado (P)".
    l.recebido = c.recebido.empty() ? c.numero : c.recebido;
    const TextosLinha t = textosDaLinha(l, dia(2026, 12, 30, 10, 0));
    // Several rows share the number 51 3333-4444, so the expected alert text is printed to tell
    // which one failed.
    EXPECT_EQ(t.numero, c.textoNumero) << c.textoAviso;
    EXPECT_EQ(t.aviso, c.textoAviso) << c.textoNumero;
    EXPECT_EQ(t.quando, "hoje às 09:00");
  }
}

// A call the device gave without a number says why where the number would be, and that no alert
// went; the status scene's last-call line names it the same way.
TEST(LinhasLigacoes, SemNumeroDizPorQueENaoAvisa) {
  const struct {
    MotivoSemNumero motivo;
    std::string titulo;
  } casos[] = {{MotivoSemNumero::Privado, "Número privado"},
               {MotivoSemNumero::Indisponivel, "Número não identificado"},
               {MotivoSemNumero::NaoEnviado, "Número não identificado"}};
  for (const auto& c : casos) {
    Ligacao l = ligacaoDe("", {EtapaAviso::NaoEnviado}, dia(2026, 12, 30, 9, 5));
    // Set here because ligacaoDe has no parameter for it. Two of the reasons share one title, so
    // the text does not tell Indisponivel from NaoEnviado.
    l.semNumero = c.motivo;
    const cenas::LinhaLista r = linhaDaLista(l, dia(2026, 12, 30, 10, 0));
    EXPECT_EQ(r.titulo, c.titulo);
    EXPECT_EQ(r.detalhe, "sem aviso: a bina não mandou o número");
    EXPECT_EQ(r.acao, "") << "nothing to send again";
    // textoDaLigacao is not given today's date, so it shows just the time after the title, with no
    // "hoje".
    EXPECT_EQ(textoDaLigacao(l), c.titulo + ", às 09:05");
  }
}

}  // namespace
}  // namespace tocaviso
