/*
 * Pins down how the app's state becomes the words, marks, tray tooltip and balloons the user sees.
 * The text functions take a status, a call or an alert result and are compared with whole
 * sentences, row by row. The App tests send calls and results in through registrarLigacao and
 * definirAviso and read them back from estado(). The balloon tests pass one changing EstadoApp to
 * the same Baloes again and again with made-up times, so there the order of the steps is part of
 * the test.
 */
#include <boost/regex.hpp>
#include <gtest/gtest.h>

#include "cenas/prontas.hpp"
#include "configuracao/app.hpp"
#include "janelas/situacao.hpp"

namespace tocaviso {
namespace {

// The length decides: with 11 or 10 digits the first two are set apart, with 9 or 8 they are not,
// and the dash comes before the last four. The 7 digits of 1234567 and the empty text come back
// unchanged.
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

// registrarLigacao is given no time, so the minute is unknown here and the regex checks the shape
// alone; regex_match needs the whole text to fit.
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

// A default SituacaoBina is a search with no reason yet and gives the short text; a MotivoSemBina
// replaces it with advice. The port name shows up for PortaNaoAbriu, Escutando and Conectada,
// while the text for Desconectada leaves COM7 out.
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
       "A porta COM3 está aberta, mas a bina ainda não deu sinal. Se ela estiver em outra porta, "
       "escolha a porta no ícone perto do relógio."},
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
  // Once numero is filled it wins over recebido, which is still "0800123" in the same object.
  l.numero = "1133336666";
  EXPECT_EQ(textoDaLigacao(l), "11 3333-6666, às 09:05");
}

}  // namespace
}  // namespace tocaviso

#include "janelas/bandeja.hpp"

namespace tocaviso {
namespace {

// status matters for StatusHttp, where it ends up in the text as "erro 503"; the other reasons
// leave it 0.
DestinoAviso falhou(FalhaAviso f, int status = 0) { return {EtapaAviso::Falhou, f, status}; }
const DestinoAviso kAvisoEntregue{EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200};
const DestinoAviso kEnviando{EtapaAviso::Enviando, FalhaAviso::Nenhuma, 0};

// Phase × last alert → tooltip and attention (the icon follows: the usual one only for Nenhuma).
TEST(Atencao, FaseEUltimoAvisoDecidemADicaPelaPrecedencia) {
  const SituacaoBina procurando{};
  const SituacaoBina sumiu{Fase::Desconectada, "COM7", Modelo::Toptron};
  const SituacaoBina calada{Fase::Escutando, "COM5", Modelo::Auto};
  const SituacaoBina conectada{Fase::Conectada, "COM7", Modelo::Toptron};
  const std::optional<DestinoAviso> nenhum, falho = falhou(FalhaAviso::SemConexao);
  // Precedence shown by the rows: no device beats a failed alert, which beats a silent port. With
  // falho set, sumiu still gives SemBina, but calada gives AvisoFalhou and not PortaCalada.
  struct Caso {
    SituacaoBina s;
    std::optional<DestinoAviso> falho;
    Atencao atencao;
    const char* dica;
  } casos[] = {
      {procurando, nenhum, Atencao::SemBina, "Tocaviso — procurando a bina"},
      {procurando, falho, Atencao::SemBina, "Tocaviso — procurando a bina"},
      {sumiu, falho, Atencao::SemBina, "Tocaviso — procurando a bina"},
      {calada, falho, Atencao::AvisoFalhou, "Tocaviso — o último aviso não chegou ao sistema"},
      {conectada, falho, Atencao::AvisoFalhou, "Tocaviso — o último aviso não chegou ao sistema"},
      {calada, nenhum, Atencao::PortaCalada, "Tocaviso — porta COM5 aberta, esperando a bina"},
      {conectada, nenhum, Atencao::Nenhuma, "Tocaviso — bina conectada (COM7, Toptron)"},
  };
  for (const Caso& c : casos) {
    EstadoApp e;
    e.situacao = c.s;
    e.avisoFalho = c.falho;
    EXPECT_EQ(atencaoDe(e), c.atencao) << c.dica;
    EXPECT_EQ(textoDaDica(e), c.dica);
  }
}

TEST(Atencao, LinhaDaUltimaLigacaoDizOQueFoiDoAviso) {
  struct Caso {
    DestinoAviso aviso;
    const char* texto;
    const char* marca;
  } casos[] = {
      {kAvisoEntregue, "aviso entregue", "escudo"},
      {kEnviando, "enviando o aviso…", "olho"},
      {falhou(FalhaAviso::SemConexao),
       "o aviso não chegou ao sistema (sem conexão com a internet ou com o sistema)", "aviso"},
      {falhou(FalhaAviso::TempoEsgotado),
       "o aviso não chegou ao sistema (o sistema demorou demais para responder)", "aviso"},
      {falhou(FalhaAviso::StatusHttp, 503),
       "o aviso não chegou ao sistema (o sistema respondeu com erro 503)", "aviso"},
      {falhou(FalhaAviso::Certificado),
       "o aviso não chegou ao sistema (o certificado do sistema foi recusado)", "aviso"},
      {falhou(FalhaAviso::EnderecoInvalido),
       "o aviso não chegou ao sistema (endereço do sistema inválido)", "aviso"},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(textoDoAviso(c.aviso), c.texto);
    EXPECT_EQ(marcaDoAviso(c.aviso), c.marca) << c.texto;
    // Holds apart from the table: even if a row and the code were both changed to "check", this
    // line would fail.
    EXPECT_NE(marcaDoAviso(c.aviso), "check");
  }
}

TEST(Atencao, FalhaFicaAteUmAvisoSerEntregueMesmoDeOutraLigacao) {
  App app(Config{}, nullptr);
  // The returned value ties a later result to its call; without it a failure of a could not be
  // told from one of b, the newest call.
  const auto a = app.registrarLigacao("1133336666");
  const auto b = app.registrarLigacao("1144447777");
  EXPECT_EQ(app.estado().ultima->aviso.etapa, EtapaAviso::Enviando);
  app.definirAviso(a, falhou(FalhaAviso::SemConexao));  // an older call's alert
  EXPECT_TRUE(app.estado().avisoFalho);
  EXPECT_EQ(app.estado().ultima->aviso.etapa, EtapaAviso::Enviando);
  app.definirAviso(b, kAvisoEntregue);
  EXPECT_FALSE(app.estado().avisoFalho);
  EXPECT_EQ(app.estado().ultima->aviso, kAvisoEntregue);
}

TEST(Baloes, UmPorMudancaParaOProblema) {
  using namespace std::chrono_literals;
  // One object is used to the end: Baloes remembers what it has seen and shown, so each step
  // depends on those before it. Times are offsets from t0 passed by hand, so the test does not
  // wait for real seconds.
  Baloes b;
  const Baloes::Instante t0{};
  EstadoApp e;
  EXPECT_EQ(b.observar(e, t0), std::nullopt);  // searching at start is no change
  e.situacao = {Fase::Conectada, "COM7", Modelo::Toptron};
  EXPECT_EQ(b.observar(e, t0 + 1s), std::nullopt);
  e.avisoFalho = falhou(FalhaAviso::SemConexao);
  e.numeroDoFalho = "11933332222";
  EXPECT_EQ(b.observar(e, t0 + 2s),
            (Balao{Balao::Acao::Mostrar,
                   "O aviso da ligação de 11 93333-2222 não chegou ao sistema da loja: sem "
                   "conexão com a internet ou com o sistema"}));
  e.avisoFalho = falhou(FalhaAviso::TempoEsgotado);  // the next call fails too
  EXPECT_EQ(b.observar(e, t0 + 3s), std::nullopt);
  // A later alert delivered: the failure's balloon, if still up, goes; once.
  e.avisoFalho.reset();
  EXPECT_EQ(b.observar(e, t0 + 4s), (Balao{Balao::Acao::Tirar, {}}));
  EXPECT_EQ(b.observar(e, t0 + 5s), std::nullopt);

  // Unplugged for less than 30 s: none; for 30 s: one.
  e.situacao = {Fase::Desconectada, "COM7", Modelo::Toptron};
  // The count starts here at 10 s and the return at 20 s ends it, so the look at 60 s finds
  // nothing due.
  EXPECT_EQ(b.observar(e, t0 + 10s), std::nullopt);
  e.situacao = {Fase::Conectada, "COM7", Modelo::Toptron};
  EXPECT_EQ(b.observar(e, t0 + 20s), std::nullopt);
  EXPECT_EQ(b.observar(e, t0 + 60s), std::nullopt);
  e.situacao = {Fase::Desconectada, "COM7", Modelo::Toptron};
  EXPECT_EQ(b.observar(e, t0 + 100s), std::nullopt);
  // The new state no longer names a port and its phase is another, yet the count from 100 s goes
  // on: 29 s at the next look, 30 s at the one after. COM7 in the balloon therefore comes from
  // what Baloes kept.
  e.situacao = {};  // searching again
  EXPECT_EQ(b.observar(e, t0 + 129s), std::nullopt);
  EXPECT_EQ(b.observar(e, t0 + 130s),
            (Balao{Balao::Acao::Mostrar, "A bina foi desconectada da COM7"}));
  EXPECT_EQ(b.observar(e, t0 + 200s), std::nullopt);

  // The device's balloon took the failure's place: a delivery later has nothing to take down.
  e.situacao = {Fase::Conectada, "COM7", Modelo::Toptron};
  e.avisoFalho = falhou(FalhaAviso::SemConexao);
  // The delivery at 4 s ended the earlier failure, so this one is new and gets a balloon again.
  ASSERT_TRUE(b.observar(e, t0 + 210s));
  e.situacao = {Fase::Desconectada, "COM7", Modelo::Toptron};
  EXPECT_EQ(b.observar(e, t0 + 220s), std::nullopt);
  EXPECT_EQ(b.observar(e, t0 + 250s),
            (Balao{Balao::Acao::Mostrar, "A bina foi desconectada da COM7"}));
  e.avisoFalho.reset();
  EXPECT_EQ(b.observar(e, t0 + 260s), std::nullopt);
}

// Calls without a number in a row: one balloon, not again while it holds, again only after a
// call with a number ended it; one that comes with a failure's balloon waits for the next look.
TEST(Baloes, SemIdentificacaoUmaVezAteUmaLigacaoComNumero) {
  using namespace std::chrono_literals;
  Baloes b;
  const Baloes::Instante t0{};
  EstadoApp e;
  e.situacao = {Fase::Conectada, "COM7", Modelo::Modem};
  EXPECT_EQ(b.observar(e, t0), std::nullopt);
  e.semIdentificacao = true;
  const Balao aviso{Balao::Acao::Mostrar, cenas::kSemIdentificacao};
  EXPECT_EQ(b.observar(e, t0 + 1s), aviso);
  EXPECT_EQ(b.observar(e, t0 + 2s), std::nullopt);
  e.semIdentificacao = false;
  EXPECT_EQ(b.observar(e, t0 + 3s), std::nullopt);
  e.semIdentificacao = true;
  e.avisoFalho = falhou(FalhaAviso::SemConexao);
  // Two things are due at 4 s and observar returns one Balao at a time, so the failure goes first.
  // The second look at the same instant gives the other, and the third gives nothing although both
  // are still set in e.
  ASSERT_TRUE(b.observar(e, t0 + 4s));
  EXPECT_EQ(b.observar(e, t0 + 4s), aviso) << "its turn at the next look";
  EXPECT_EQ(b.observar(e, t0 + 5s), std::nullopt);
}

}  // namespace
}  // namespace tocaviso
