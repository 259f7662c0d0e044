#include "janelas/situacao.hpp"

#include <gtest/gtest.h>

#include <boost/regex.hpp>

#include "configuracao/app.hpp"

namespace tocaviso {
namespace {

TEST(AppTelefone, FormatosDoNumeroMostrado) {
  struct Caso {
    const char* numero;
    const char* mostrado;
  } casos[] = {
      {"51999887766", "51 99988-7766"}, {"5133334444", "51 3333-4444"}, {"33334444", "3333-4444"},
      {"999887766", "99988-7766"},      {"1234567", "1234567"},         {"", ""},
  };
  for (const auto& c : casos) EXPECT_EQ(formatarTelefone(c.numero), c.mostrado) << c.numero;
}

TEST(AppTelefone, UltimaLigacaoTrazAHora) {
  App app(Config{}, nullptr);
  app.registrarLigacao("51999887766");
  ASSERT_TRUE(app.estado().ultima);
  std::string u = textoDaLigacao(*app.estado().ultima);
  EXPECT_TRUE(boost::regex_match(u, boost::regex("51 99988-7766, às [0-2][0-9]:[0-5][0-9]"))) << u;
}

}  // namespace
}  // namespace tocaviso

namespace tocaviso {
namespace {

TEST(TextoDaSituacao, CadaFaseEMotivo) {
  struct Caso {
    SituacaoBina s;
    const char* texto;
  } casos[] = {
      {{}, "Procurando a bina…"},
      {{Fase::Procurando, "", Modelo::Auto, MotivoSemBina::NenhumaPorta},
       "Não achei a bina. Confira se o cabo USB está ligado no computador."},
      {{Fase::Procurando, "", Modelo::Auto, MotivoSemBina::SoImpressoras},
       "Só achei portas que parecem impressora. Se a bina estiver numa delas, escolha a porta no "
       "ícone do Tocaviso perto do relógio."},
      {{Fase::Procurando, "COM9", Modelo::Generico, MotivoSemBina::PortaNaoAbriu},
       "Não consegui abrir a porta COM9. Feche outro programa que esteja usando a bina."},
      {{Fase::Escutando, "COM3", Modelo::Auto},
       "Estou escutando a porta COM3, a mais provável. Faça uma ligação de teste: se o número não "
       "aparecer no seu sistema, escolha outra porta no ícone perto do relógio."},
      {{Fase::Conectada, "COM7", Modelo::IcBox},
       "A bina está conectada na COM7 (IcBox) e pronta para avisar."},
      {{Fase::Desconectada, "COM7", Modelo::Toptron},
       "A bina foi desconectada. Confira o cabo USB."},
  };
  for (const Caso& c : casos) EXPECT_EQ(textoDaSituacao(c.s), c.texto);
}

TEST(TextoDaSituacao, LigacaoSemNumeroUsavelMostraOQueChegou) {
  Ligacao l;
  l.recebido = "0800123";
  l.hora.tm_hour = 9;
  l.hora.tm_min = 5;
  EXPECT_EQ(textoDaLigacao(l), "0800123, às 09:05");
  l.numero = "1133336666";
  EXPECT_EQ(textoDaLigacao(l), "11 3333-6666, às 09:05");
}

}  // namespace
}  // namespace tocaviso
