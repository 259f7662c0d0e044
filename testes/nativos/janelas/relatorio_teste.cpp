// The support report: the masking of client numbers in every shape they come in, each section with
// what it tells, no full number anywhere, and the notice that says where the file is.
#include <gtest/gtest.h>

#include "base/resultado.hpp"
#include "janelas/relatorio.hpp"

namespace tocaviso {
namespace {

// mascararNumero takes one bare number: the DDD stays when there is one, the last four digits
// stay, and the middle becomes four asterisks however many digits it had (99988 in 51999887766 is
// five). "1234" is masked whole, since its last four digits would be all of it.
TEST(Relatorio, MascaraDeixaODddEOsQuatroUltimos) {
  const struct {
    std::string entrada, esperado;
  } casos[] = {
      {"1133334444", "11 ****-4444"},
      {"51999887766", "51 ****-7766"},
      {"33334444", "****-4444"},           // no DDD
      {"+5511933334444", "11 ****-4444"},  // the country code is no DDD
      {"1234", "****"},
  };
  for (const auto& c : casos) EXPECT_EQ(mascararNumero(c.entrada), c.esperado) << c.entrada;

  // mascararNumeros finds numbers inside running text, with or without punctuation. In the byte
  // dump the thirteen digits 0111133334444 become "11 ****-4444": the leading 01 goes along with
  // the middle, and the letters A and E around them stay.
  const struct {
    std::string linha, esperada;
  } linhas[] = {
      {"2027/01/04 22:10:05 LIGAÇÃO de 1133334444 (modem)",
       "2027/01/04 22:10:05 LIGAÇÃO de 11 ****-4444 (modem)"},
      {"ok 200 https://loja.x/alertas/ligacao/51999887766 — resposta do sistema: ok",
       "ok 200 https://loja.x/alertas/ligacao/51 ****-7766 — resposta do sistema: ok"},
      {"ignorado: \"Tel (11) 3333-4444\" não parece um telefone",
       "ignorado: \"Tel 11 ****-4444\" não parece um telefone"},
      {"[COM7] 15 bytes: A0111133334444E", "[COM7] 15 bytes: A11 ****-4444E"},
      // Dates, times, short counts and versions stay as they are.
      {"2027/01/04 22:10:05 tocaviso 1.3.0 — nota 40 (porta COM12)",
       "2027/01/04 22:10:05 tocaviso 1.3.0 — nota 40 (porta COM12)"},
  };
  for (const auto& c : linhas) EXPECT_EQ(mascararNumeros(c.linha), c.esperada);
}

// Fixed day for the report's times: tm_year 127 and tm_mon 0 are January 2027, hence the
// "2027-01-04" in the expected texts.
std::tm hora(int h, int m) {
  std::tm t{};
  t.tm_year = 127;
  t.tm_mon = 0;
  t.tm_mday = 4;
  t.tm_hour = h;
  t.tm_min = m;
  return t;
}

// Fills one snapshot with more than the report shows, 25 calls against 20 and 251 log lines
// against 200, so that both cuts can be checked.
DadosRelatorio dados() {
  DadosRelatorio d;
  d.versao = "1.3.0";
  d.windows = "Windows 10 Pro (build 19045)";
  d.agora = hora(22, 30);
  d.estado.cfg.tenant = "loja";
  d.estado.cfg.ddd = "11";
  d.estado.situacao = {Fase::Conectada, "COM7", Modelo::Toptron};
  d.estado.situacaoDesde = hora(8, 1);
  d.portas = {{"COM7", "USB 0403:6001 USB Serial Port", 40, "chip FTDI", true, true},
              {"COM6", "USB 04B8:0202 EPSON TM-T20", 0, "parece impressora", false, false}};
  d.escutando = "COM7";
  d.inicio.instalado = R"(C:\Users\loja\AppData\Local\Programs\Tocaviso\tocaviso.exe)";
  d.inicio.run = d.inicio.instalado;
  d.inicio.runNoInstalado = true;
  d.inicio.tarefa = false;
  d.inicio.atalhos = {{R"(C:\Users\loja\Desktop\Tocaviso.lnk)", true}};
  for (int i = 0; i < 25; ++i) {
    Ligacao l;
    l.numero = "11" + std::to_string(33330000 + i);
    l.hora = hora(9, i);
    l.porta = "COM7";
    l.modelo = Modelo::Toptron;
    l.aviso = {EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200};
    // Inserting at the front puts the newest call first: after the loop index 0 is the call of
    // 09:24, with 1133330024, and index 24 the one of 09:00.
    d.ligacoes.insert(d.ligacoes.begin(), l);
  }
  d.ligacoes[0].numero.clear();
  d.ligacoes[0].semNumero = MotivoSemNumero::Privado;
  d.ligacoes[0].aviso = {EtapaAviso::NaoEnviado};
  // "linha 0" to "linha 249" plus the call line below make 251, so the last 200 start at "linha
  // 51". The call line holds a bare number, so the log section has to be masked too.
  for (int i = 0; i < 250; ++i) d.registro.push_back("linha " + std::to_string(i));
  d.registro.push_back("LIGAÇÃO de 1133330023 (toptron linha 1)");
  return d;
}

TEST(Relatorio, CadaSecaoComOQueDizENenhumNumeroInteiro) {
  const std::string r = montarRelatorio(dados());
  // Each piece is searched for on its own, so the order of the sections is not checked. Pieces
  // that span line breaks do fix which lines follow each other.
  for (const char* parte : {
           "Relatório do Tocaviso para o suporte\nFeito em 2027-01-04 22:30:00\n",
           "\n== Versão ==\nTocaviso 1.3.0\nWindows: Windows 10 Pro (build 19045)\n",
           "\n== Configuração ==\n",
           "Tenant: loja\nDDD: 11\nPorta: auto\nModelo: auto\nVelocidade: automática\n",
           "\n== Portas ==\nCOM7 — nota 40 — USB 0403:6001 USB Serial Port — chip FTDI — pode ser "
           "sondada — escutando agora\nCOM6 — nota 0 — USB 04B8:0202 EPSON TM-T20 — parece "
           "impressora — só escutada\n",
           "\n== Bina ==\nA bina está conectada na COM7 (Toptron) e pronta para avisar.\nDesde "
           "2027-01-04 08:01:00\n",
           "\n== Início com o Windows ==\nCópia instalada: "
           "C:\\Users\\loja\\AppData\\Local\\Programs\\Tocaviso\\tocaviso.exe\n",
           " — aponta para a cópia instalada: sim\nTarefa \"Tocaviso Reabrir\": não existe\nAtalho "
           "C:\\Users\\loja\\Desktop\\Tocaviso.lnk: existe\n",
           "\n== Últimas ligações (até 20) ==\n2027-01-04 09:24:00 — Número privado — COM7 "
           "(Toptron) — sem aviso: a bina não mandou o número\n2027-01-04 09:23:00 — 11 ****-0023 "
           "— "
           "COM7 (Toptron) — aviso entregue\n",
           "\n== Registro (últimas 200 linhas) ==\nlinha 51\n",
           "linha 249\nLIGAÇÃO de 11 ****-0023 (toptron linha 1)\n",
       })
    EXPECT_NE(r.find(parte), std::string::npos) << parte << "\n---\n" << r;
  EXPECT_EQ(r.find("linha 50\n"), std::string::npos) << "201 lines back";
  // Of minutes 0 to 24 the last 20 are 5 to 24: 09:05 is the oldest call shown and 09:04 the first
  // one left out.
  EXPECT_NE(r.find("09:05:00 — 11 ****-0005"), std::string::npos);
  EXPECT_EQ(r.find("09:04:00"), std::string::npos) << "only the last 20 calls";
  // The eight digits are searched without the 11 in front, so a bare number that slipped through
  // with or without its DDD would be found, in the calls or in the log.
  for (int i = 0; i < 25; ++i)
    EXPECT_EQ(r.find(std::to_string(33330000 + i)), std::string::npos) << i;
}

TEST(Relatorio, EntregaCopiaGravaEDizOnde) {
  const struct {
    bool copia, grava;
    std::string aviso;
  } casos[] = {
      {true, true,
       "Copiei um relatório para o suporte: é só colar na conversa com o suporte. Ele também ficou "
       "salvo em C:\\dados\\relatorio.txt."},
      {false, true,
       "Não consegui copiar o relatório, mas ele ficou salvo em C:\\dados\\relatorio.txt. Mande "
       "esse arquivo para o suporte."},
      {true, false,
       "Copiei um relatório para o suporte: é só colar na conversa com o suporte. Não consegui "
       "salvá-lo em C:\\dados\\relatorio.txt (disco cheio)."},
      {false, false, "Não consegui copiar nem salvar o relatório para o suporte (disco cheio)."},
  };
  for (const auto& c : casos) {
    std::string copiado, gravado, mostrado;
    AreaDeTrabalho area;
    area.copiar = [&](const std::string& t) {
      if (c.copia) copiado = t;
      return c.copia;
    };
    area.mostrarCena = [&](cenas::MapaTexto&, const cenas::Cena& cena) {
      mostrado = cena.texto;
      return std::optional<std::string>("ok");
    };
    entregarRelatorio(area, "o relatório", "C:\\dados\\relatorio.txt",
                      [&](const std::string&, std::string_view d) -> Status {
                        // The error has a technical text and a friendly one; the expected notices
                        // show "disco cheio" and not ERROR_DISK_FULL.
                        if (!c.grava) return Erro("ERROR_DISK_FULL").comAmigavel("disco cheio");
                        gravado = d;
                        return sucesso();
                      });
    EXPECT_EQ(mostrado, c.aviso);
    // Copy and save are independent: when one fails the other must still get the full report. The
    // strings are new in each round, so an empty one means that step did not go through.
    EXPECT_EQ(copiado, c.copia ? "o relatório" : "");
    EXPECT_EQ(gravado, c.grava ? "o relatório" : "");
  }
}

}  // namespace
}  // namespace tocaviso
