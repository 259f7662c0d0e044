/*
 * Checks the tray icon's menu and tooltip without a real window. An App is given a configured port
 * and a list of candidates, opcoesDePorta turns its state into port options, and montarMenu puts
 * those between the fixed entries. The position a click returns is one-based and counts separators
 * and greyed entries, so acaoEscolhida has to be given the same list that was shown. The tooltip
 * tests follow text from EstadoApp through textoDaDica and campoDaDica into a fixed UTF-16 field.
 */
#include <gtest/gtest.h>

#include "janelas/bandeja.hpp"

namespace tocaviso {
namespace {

// One candidate for each wording the menu tests expect: a probable device, a plain USB adapter in
// parentheses, and a port that is neither, after a dash. The menu keeps this order, so changing it
// moves the positions checked below.
std::vector<Candidata> tresPortas() {
  return {{"COM7", "USB 0403:6001 FT232R", 80, "chip FTDI", true, true},
          {"COM4", "USB 1a86:7523", 40, "adaptador USB", true, false},
          {"COM1", "", 0, "porta serial da placa-mãe", false, false}};
}

struct Esperado {
  std::string texto;
  EstiloItem estilo;
};

// ASSERT_EQ leaves only this helper, not the test that called it, but that is enough to keep the
// loop from indexing past the shorter list. Failures print i + 1, the position as a click counts
// it.
void conferir(const std::vector<ItemMenu>& itens, const std::vector<Esperado>& esperado) {
  ASSERT_EQ(itens.size(), esperado.size());
  for (size_t i = 0; i < itens.size(); ++i) {
    EXPECT_EQ(itens[i].texto, esperado[i].texto) << "posição " << i + 1;
    EXPECT_EQ(estiloDe(itens[i]), esperado[i].estilo) << "posição " << i + 1;
  }
}

const auto kSep = EstiloItem::Separador;
const auto kNormal = EstiloItem::Normal;

TEST(MenuBandeja, SemPortasSoAOpcaoAutomatica) {
  App app(Config{}, nullptr);
  // Text and style do not depend on the actions, so an empty AcoesMenu will do here.
  conferir(montarMenu(opcoesDePorta(app), {}),
           {{"Ver a situação do Tocaviso", kNormal},
            {"Últimas ligações", kNormal},
            {"Ajuda: como funciona", kNormal},
            {"Trocar o endereço do sistema", kNormal},
            {"", kSep},
            {"Porta da bina", EstiloItem::Apagado},
            {"Automática (o Tocaviso procura sozinho)", EstiloItem::Marcado},
            {"", kSep},
            {"Enviar um aviso de teste", kNormal},
            {"Abrir o registro", kNormal},
            {"Copiar um relatório para o suporte", kNormal},
            {"Reiniciar o Tocaviso", kNormal},
            {"", kSep},
            {"Remover o Tocaviso deste computador", kNormal}});
}

TEST(MenuBandeja, TresPortasComAConfiguradaMarcadaEOsSeparadoresContando) {
  Config cfg;
  // Lower case on purpose: the configured port has to match the candidate COM4 whatever the case,
  // and the tick then moves from the automatic entry to that port.
  cfg.porta = "com4";
  App app(cfg, nullptr);
  app.definirCandidatas(tresPortas(), "");
  const auto itens = montarMenu(opcoesDePorta(app), {});
  conferir(itens, {{"Ver a situação do Tocaviso", kNormal},
                   {"Últimas ligações", kNormal},
                   {"Ajuda: como funciona", kNormal},
                   {"Trocar o endereço do sistema", kNormal},
                   {"", kSep},
                   {"Porta da bina", EstiloItem::Apagado},
                   {"Automática (o Tocaviso procura sozinho)", kNormal},
                   {"COM7 — provável bina (chip FTDI)", kNormal},
                   {"COM4 (adaptador USB)", EstiloItem::Marcado},
                   {"COM1 — porta serial da placa-mãe", kNormal},
                   {"", kSep},
                   {"Enviar um aviso de teste", kNormal},
                   {"Abrir o registro", kNormal},
                   {"Copiar um relatório para o suporte", kNormal},
                   {"Reiniciar o Tocaviso", kNormal},
                   {"", kSep},
                   {"Remover o Tocaviso deste computador", kNormal}});
  // Index 12 is position 13 because two separators and the greyed header come before it and count.
  // A change to the entries above shifts every later position.
  EXPECT_EQ(itens[12].texto, "Abrir o registro");  // position 13
}

TEST(MenuBandeja, EscolhaRodaAEntradaDaquelaPosicaoDaListaDoClique) {
  App app(Config{}, nullptr);
  app.definirCandidatas(tresPortas(), "COM7");
  // The actions capture this vector by reference, so it has to outlive the menu entries that hold
  // them.
  std::vector<std::string> feitos;
  AcoesMenu acoes;
  acoes.mostrarSituacao = [&] { feitos.push_back("situacao"); };
  acoes.mostrarLigacoes = [&] { feitos.push_back("ligacoes"); };
  acoes.mostrarAjuda = [&] { feitos.push_back("ajuda"); };
  acoes.configurar = [&] { feitos.push_back("configurar"); };
  acoes.enviarTeste = [&] { feitos.push_back("teste"); };
  acoes.abrirRegistro = [&] { feitos.push_back("registro"); };
  acoes.copiarRelatorio = [&] { feitos.push_back("relatorio"); };
  acoes.reiniciar = [&] { feitos.push_back("reiniciar"); };
  acoes.remover = [&] { feitos.push_back("remover"); };
  acoes.escolherPorta = [&](const std::string& p) { feitos.push_back("porta " + p); };
  const auto itens = montarMenu(opcoesDePorta(app), acoes);
  // With COM7 as the port being listened to, the automatic entry names it instead of saying that
  // it is searching.
  EXPECT_EQ(itens[6].texto, "Automática — usando a COM7");

  // One-based positions: 7 is the automatic entry, 8 is COM7 and 10 is COM1. Positions 5, 11 and
  // 16 are separators and 6 is the greyed header, so they are left for the check at the end; 9,
  // COM4, is not run here.
  for (size_t i : {1, 2, 3, 4, 7, 8, 10, 12, 13, 14, 15, 17}) {
    const auto* acao = acaoEscolhida(itens, i);
    // Stops the test before the null pointer would be called.
    ASSERT_NE(acao, nullptr) << i;
    (*acao)();
  }
  // The order shows that each position ran its own action and no other. The automatic entry hands
  // over the word "auto", the port entries their port name.
  EXPECT_EQ(feitos, (std::vector<std::string>{"situacao", "ligacoes", "ajuda", "configurar",
                                              "porta auto", "porta COM7", "porta COM1", "teste",
                                              "registro", "relatorio", "reiniciar", "remover"}));
  // Dismissed (0), the separators, the greyed header and past the end do nothing.
  for (size_t i : {0, 5, 6, 11, 16, 18, 1000}) EXPECT_EQ(acaoEscolhida(itens, i), nullptr) << i;
}

// Joins tick, text and port into one string per option, so a single comparison covers all three
// and a failure prints readable lines.
std::vector<std::string> textos(const std::vector<OpcaoPorta>& v) {
  std::vector<std::string> r;
  for (const auto& o : v) r.push_back((o.marcada ? "[x] " : "[ ] ") + o.texto + " => " + o.porta);
  return r;
}

TEST(MenuBandeja, OpcoesDePorta) {
  const std::vector<Candidata> lista = {
      {"COM4", "USB 0403:6001", 80, "chip FTDI, o mesmo da Toptron", true, true},
      {"COM5", "USB 1A86:7523", 55, "conversor USB-serial (CH340)", true, false},
      {"COM1", "", 0, "impressora", false, false},
  };
  // The cases cover "AUTO" in capitals still meaning automatic, "com5" ticking COM5, and COM9,
  // which is not among the candidates: then nothing is ticked, not even the automatic entry.
  struct Caso {
    std::string porta, escutando;
    std::vector<Candidata> lista;
    std::vector<std::string> esperado;
  } casos[] = {
      {"AUTO",
       "COM4",
       lista,
       {"[x] Automática — usando a COM4 => auto",
        "[ ] COM4 — provável bina (chip FTDI, o mesmo da Toptron) => COM4",
        "[ ] COM5 (conversor USB-serial (CH340)) => COM5", "[ ] COM1 — impressora => COM1"}},
      {"com5",
       "",
       lista,
       {"[ ] Automática (o Tocaviso procura sozinho) => auto",
        "[ ] COM4 — provável bina (chip FTDI, o mesmo da Toptron) => COM4",
        "[x] COM5 (conversor USB-serial (CH340)) => COM5", "[ ] COM1 — impressora => COM1"}},
      {"COM9",
       "",
       {{"COM1", "", 0, "impressora", false, false}},
       {"[ ] Automática (o Tocaviso procura sozinho) => auto", "[ ] COM1 — impressora => COM1"}},
  };
  for (const auto& c : casos) {
    Config cfg;
    cfg.porta = c.porta;
    App app(cfg, nullptr);
    app.definirCandidatas(c.lista, c.escutando);
    EXPECT_EQ(textos(opcoesDePorta(app)), c.esperado) << c.porta;
  }
}

TEST(MenuBandeja, PortaAbertaSemBinaNoMenu) {
  Config cfg;
  App app(cfg, nullptr);
  app.definirCandidatas(tresPortas(), "COM4");
  // The port is open but the phase is not yet Conectada, so both the automatic entry and COM4's
  // own entry say they are waiting, while COM7 keeps its usual text.
  app.definirSituacao({Fase::Escutando, "COM4", Modelo::Auto});
  const std::vector<OpcaoPorta> o = opcoesDePorta(app);
  // The automatic option plus three candidates. It also guards the indexes below, where o[2] is
  // COM4, the second candidate.
  ASSERT_EQ(o.size(), 4u);
  EXPECT_EQ(o[0].texto, "Automática — porta COM4 aberta, esperando a bina");
  EXPECT_EQ(o[2].texto, "COM4 — aberta, esperando a bina");
  EXPECT_EQ(o[1].texto, "COM7 — provável bina (chip FTDI)");
  // The vector o is a copy of the earlier state, so the options are built again to see the new
  // phase.
  app.definirSituacao({Fase::Conectada, "COM4", Modelo::Generico});
  EXPECT_EQ(opcoesDePorta(app)[0].texto, "Automática — usando a COM4");
}

// An entry has one style, chosen in a fixed order: empty text makes a separator before anything
// else, then greyed wins over ticked.
TEST(MenuBandeja, ApagadoEMarcadoAoMesmoTempoFicaSoApagado) {
  EXPECT_EQ(estiloDe({"x", true, true, nullptr}), EstiloItem::Apagado);
  EXPECT_EQ(estiloDe({"", true, true, nullptr}), EstiloItem::Separador);
}

TEST(DicaBandeja, TextoConformeAConexao) {
  EstadoApp e;
  EXPECT_EQ(textoDaDica(e), "Tocaviso — procurando a bina");
  e.situacao = {Fase::Conectada, "COM7", Modelo::Toptron};
  EXPECT_EQ(textoDaDica(e), "Tocaviso — bina conectada (COM7, Toptron)");
}

// Reads the field as a reader of zero-terminated text would, up to the first zero, so its size is
// the number of units on display.
std::u16string mostrado(const CampoDica& c) {
  std::u16string r;
  for (char16_t u : c) {
    if (u == 0) break;
    r += u;
  }
  return r;
}

// The limit counts UTF-16 units, not bytes: 124 letters plus a two-unit emoji make 126 and fit,
// while 125 plus the emoji make 127, so the whole pair is dropped and 125 remain.
TEST(DicaBandeja, CortadaEm126UnidadesUtf16) {
  const std::string emoji = "\xF0\x9F\x93\x9E";  // U+1F4DE, two UTF-16 units
  struct Caso {
    std::string texto;
    size_t unidades;
  } casos[] = {
      {"", 0},
      {"Tocaviso — procurando a bina", 28},
      {std::string(126, 'a'), 126},
      {std::string(127, 'a'), 126},
      {std::string(500, 'a'), 126},
      {std::string(120, 'a') + "çççççççç", 126},  // one unit each, two bytes each
      {std::string(124, 'a') + emoji, 126},       // the pair fits whole
      {std::string(125, 'a') + emoji, 125},       // half a pair is not shown
  };
  for (const auto& c : casos) {
    const CampoDica campo = campoDaDica(c.texto);
    EXPECT_EQ(mostrado(campo).size(), c.unidades) << c.texto;
    // The last two units stay zero even for the longest text, so the field is always terminated.
    EXPECT_EQ(campo[126], 0);
    EXPECT_EQ(campo[127], 0);
  }
  EXPECT_EQ(mostrado(campoDaDica("Tocaviso — ç")), u"Tocaviso — ç");
  // The invalid byte becomes one replacement character and the z after it survives. The escape
  // ends at z because z is not a hexadecimal digit.
  EXPECT_EQ(mostrado(campoDaDica("a\xFFz")), u"a\uFFFDz");
}

}  // namespace
}  // namespace tocaviso
