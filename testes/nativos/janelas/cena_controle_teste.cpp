/*
 * Drives ControleCena, the logic behind a scene window, with mouse, key and character events and
 * no real window. Janela ties a drawn scene to its control and counts how often the control
 * reports a choice. Pixels go in and are matched to the drawing's areas; hover, press, focus,
 * field values and the final answer come out. The first answer is final, so a test that needs
 * another one builds a new Janela. When the drawing is replaced, aposRedispor has to be called
 * before further events.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/regras.hpp"
#include "base/utf.hpp"
#include "cenas/campos.hpp"
#include "cenas/desenho.hpp"
#include "cenas/prontas.hpp"
#include "janelas/cena_controle.hpp"

namespace tocaviso {
namespace {

using cenas::MapaTexto;

// The UTF-16 code units a keyboard sends for a UTF-8 text, as WM_CHAR brings them.
std::vector<uint16_t> largo16(const std::string& texto) {
  // A letter such as ç is two bytes in UTF-8 but one unit here, so a refused ç reaches the control
  // as a single character.
  const std::u16string u = paraUtf16(texto);
  return {u.begin(), u.end()};
}

cenas::Cena configuracao() { return cenas::cenaConfigurar("1.3.0", ".tocaviso.exemplo"); }
cenas::Cena situacao() {
  return cenas::cenaSobre("1.3.0", "loja.tocaviso.exemplo", "Procurando a bina…", "", false);
}

// A scene window driven by events, with the pixel of each area at hand.
struct Janela {
  // Declared before c because members are built in declaration order and c's constructor receives
  // d. Tests later assign a new drawing to this same object.
  cenas::Desenho d;
  int escolhas = 0;
  ControleCena c;

  // The scale of 1.5 makes layout units and pixels differ, so a forgotten conversion shows up. The
  // callback holds this object's address, so a Janela must not be copied or moved while its
  // control is in use.
  explicit Janela(const cenas::Cena& cena, MapaTexto valores = {}, double escala = 1.5)
      : d(cenas::Desenho(cena, escala)), c(d, std::move(valores), [this] { ++escolhas; }) {}

  // Turns an area's centre from layout units into pixels: x 100 and width 40 at scale 1.5 give
  // 180. An unknown id records a failure and returns a point outside the window, and the test goes
  // on.
  std::pair<int, int> centro(const std::string& id) const {
    for (const cenas::Area& a : d.areas())
      if (a.id == id)
        return {static_cast<int>((a.x + a.w / 2) * d.escala()),
                static_cast<int>((a.y + a.h / 2) * d.escala())};
    ADD_FAILURE() << "sem área " << id;
    return {-1, -1};
  }
  void clicar(const std::string& id) {
    auto [x, y] = centro(id);
    c.apertar(x, y);
    c.soltar(x, y);
  }
  // Sends one unit per byte, so it suits ASCII text only; other text goes through largo16. The
  // null reader is enough because only the paste character, 0x16, is given a clipboard reader in
  // these tests.
  void digitar(std::string_view s) {
    for (unsigned char ch : s) c.caractere(ch, nullptr);
  }
};

// Focus starts on the first empty field. With every field filled it falls back to the first one,
// and a scene without fields starts with no focus.
TEST(ControleCena, FocoInicialNoPrimeiroCampoVazio) {
  struct Caso {
    MapaTexto valores;
    std::string foco;
  } casos[] = {
      {{}, "tenant"},
      {{{"tenant", "loja"}}, "ddd"},
      {{{"tenant", "loja"}, {"ddd", "51"}}, "tenant"},
      {{{"ddd", "51"}}, "tenant"},
  };
  for (const auto& caso : casos)
    EXPECT_EQ(Janela(configuracao(), caso.valores).c.foco(), caso.foco);
  EXPECT_EQ(Janela(situacao()).c.foco(), "");
}

// Windows drops its mouse-leave tracking once the leave message has been sent. So pedirRastreio
// answers true once, then false until sairMouse, after which tracking has to be requested again.
TEST(ControleCena, HoverERastreioDaSaidaDoMouse) {
  Janela j(situacao());
  auto [x, y] = j.centro("ok");
  j.c.moverMouse(x, y);
  EXPECT_EQ(j.c.apontado(), "ok");
  EXPECT_EQ(j.c.cursor(), Cursor::Mao);
  EXPECT_TRUE(j.c.pedirRastreio());
  EXPECT_FALSE(j.c.pedirRastreio());  // already asked for
  j.c.moverMouse(1, 1);               // transparent margin
  EXPECT_EQ(j.c.apontado(), "");
  // No cursor of its own outside the areas, which is different from asking for an arrow.
  EXPECT_EQ(j.c.cursor(), std::nullopt);
  j.c.moverMouse(x, y);
  j.c.sairMouse();
  EXPECT_EQ(j.c.apontado(), "");
  EXPECT_TRUE(j.c.pedirRastreio());  // the next entry asks again

  Janela k(configuracao());
  // A field's area id is its field id with "campo:" in front, while focus and values use the bare
  // id.
  auto [cx, cy] = k.centro("campo:ddd");
  k.c.moverMouse(cx, cy);
  EXPECT_EQ(k.c.cursor(), Cursor::Texto);
}

TEST(ControleCena, ApertarESoltarNaMesmaAreaEscolheEmOutraNao) {
  Janela j(situacao());
  auto [ox, oy] = j.centro("ok");
  auto [tx, ty] = j.centro("trocar");
  j.c.apertar(ox, oy);
  EXPECT_EQ(j.c.pressionado(), "ok");
  // Letting go over another button clears the press and chooses neither of them.
  j.c.soltar(tx, ty);
  EXPECT_EQ(j.c.pressionado(), "");
  EXPECT_EQ(j.escolhas, 0);
  // Press and release both find an empty id here. Comparing the two ids alone would call that a
  // match, so nothing under the pointer must not count as a choice.
  j.c.apertar(1, 1);  // nothing there
  j.c.soltar(1, 1);
  EXPECT_EQ(j.escolhas, 0);
  j.clicar("trocar");
  EXPECT_EQ(j.escolhas, 1);
  EXPECT_EQ(j.c.resultado(), "trocar");
  // Neither a click nor Enter may replace the first answer or run the callback a second time.
  j.clicar("ok");  // chosen already: ignored
  j.c.tecla(Tecla::Enter);
  EXPECT_EQ(j.escolhas, 1);
  EXPECT_EQ(j.c.resultado(), "trocar");
}

TEST(ControleCena, CliqueNumCampoSoMoveOFoco) {
  Janela j(configuracao());
  j.clicar("campo:ddd");
  EXPECT_EQ(j.c.foco(), "ddd");
  EXPECT_EQ(j.escolhas, 0);
}

TEST(ControleCena, AcertoPorArea) {
  Janela j(situacao());
  auto [x, y] = j.centro("ok");
  EXPECT_EQ(j.c.acerto(x, y), Acerto::Cliente);
  // The point taken below is 8 units in from the card's left and bottom edges, inside the card but
  // not on a button. It is told apart from the transparent margin, which gives Nada.
  const auto& k = j.d.cartao();  // x, y, w, h of the card in layout units
  EXPECT_EQ(j.c.acerto(static_cast<int>((k[0] + 8) * j.d.escala()),
                       static_cast<int>((k[1] + k[3] - 8) * j.d.escala())),
            Acerto::Legenda);
  EXPECT_EQ(j.c.acerto(1, 1), Acerto::Nada);
}

// Tab goes over the fields, then the links and the buttons, and round; in every scene, one without
// fields too, and Enter or Space chooses the button or link it is on.
TEST(ControleCena, TabPassaPelosCamposBotoesELinksEDaVolta) {
  // Both fields are empty, so focus starts on "tenant" and the first Tab already moves to "ddd";
  // the fourth comes back round to the start.
  Janela j(configuracao());
  std::vector<std::string> focos;
  for (int i = 0; i < 4; ++i) {
    j.c.tecla(Tecla::Tab);
    focos.push_back(j.c.foco());
  }
  EXPECT_EQ(focos, (std::vector<std::string>{"ddd", "sim", "nao", "tenant"}));
  j.c.tecla(Tecla::TabAnterior);
  EXPECT_EQ(j.c.foco(), "nao");
  // A letter typed on a button must not be stored as a value under the button's id.
  j.c.caractere('x', nullptr);
  EXPECT_TRUE(j.c.valores().count("nao") == 0 || cenas::valorDe(j.c.valores(), "nao").empty());
  j.c.tecla(Tecla::Enter);
  EXPECT_EQ(j.c.resultado(), "nao") << "Enter chooses the focused button, not Conectar";

  cenas::Cena sobre = cenas::cenaSobre("1.3.0", "loja.exemplo", "Procurando a bina",
                                       "11 3333-4444, às 10:00", false, "check", true);
  Janela s(sobre);
  EXPECT_EQ(s.c.foco(), "");
  // The link comes before the buttons in the order Tab follows, and neither has focus when the
  // window opens.
  EXPECT_EQ(s.d.paradas(), (std::vector<std::string>{cenas::kLinkLigacoes, "ok", "trocar"}));
  s.c.tecla(Tecla::Tab);
  EXPECT_EQ(s.c.foco(), cenas::kLinkLigacoes);
  s.c.caractere(' ', nullptr);
  EXPECT_EQ(s.c.resultado(), cenas::kLinkLigacoes);
}

TEST(ControleCena, OCursorEditaNoMeioComoNumCampoDeTexto) {
  // Each case starts from the tenant field holding "loja" with the caret at its end.
  constexpr uint16_t kVoltar = 0x08, kTudo = 0x01;
  // The parts of a step are played in the order key, control character, text, whatever the order
  // of the fields here.
  struct Passo {
    std::optional<Tecla> tecla;
    std::string texto;      // typed after the key, one WM_CHAR unit per byte
    uint16_t controle = 0;  // a control character before the text
  };
  // The expected caret is a position between characters. In "backspace no meio" two steps left
  // take it from 4 to 2, backspace removes the "o" before it, and "lja" is left with the caret at
  // 1. After Ctrl+A the first typed letter replaces everything and the rest follow it.
  struct Caso {
    std::string nome;
    std::vector<Passo> passos;
    std::string valor;
    size_t cursor;
  } casos[] = {
      {"fim", {}, "loja", 4},
      {"esquerda e digitar", {{Tecla::Esquerda, "x"}}, "lojxa", 4},
      {"início e digitar", {{Tecla::Inicio, "a"}}, "aloja", 1},
      {"início e delete", {{Tecla::Inicio, ""}, {Tecla::Apagar, ""}}, "oja", 0},
      {"delete no fim não apaga", {{Tecla::Apagar, ""}}, "loja", 4},
      {"backspace no meio",
       {{Tecla::Esquerda, ""}, {Tecla::Esquerda, ""}, {std::nullopt, "", kVoltar}},
       "lja",
       1},
      {"backspace no início não apaga",
       {{Tecla::Inicio, ""}, {std::nullopt, "", kVoltar}},
       "loja",
       0},
      {"esquerda para no começo", {{Tecla::Inicio, ""}, {Tecla::Esquerda, ""}}, "loja", 0},
      {"direita para no fim", {{Tecla::Direita, ""}}, "loja", 4},
      {"fim depois do início", {{Tecla::Inicio, ""}, {Tecla::Fim, "s"}}, "lojas", 5},
      {"ctrl+a e digitar substitui", {{std::nullopt, "nova", kTudo}}, "nova", 4},
      {"ctrl+a e backspace esvazia",
       {{std::nullopt, "", kTudo}, {std::nullopt, "", kVoltar}},
       "",
       0},
      {"ctrl+a e delete esvazia", {{std::nullopt, "", kTudo}, {Tecla::Apagar, ""}}, "", 0},
      {"maiúscula no meio vira minúscula", {{Tecla::Inicio, "X"}}, "xloja", 1},
      {"recusado não move o cursor", {{Tecla::Esquerda, "_"}}, "loja", 3},
  };
  for (const Caso& caso : casos) {
    Janela j(configuracao(), {{"tenant", "loja"}});
    // "tenant" is already filled, so focus starts on the empty "ddd". Going back one stop puts it
    // on "tenant" with the caret at the end, where every case begins.
    ASSERT_EQ(j.c.foco(), "ddd");
    j.c.tecla(Tecla::TabAnterior);
    ASSERT_EQ(j.c.foco(), "tenant");
    for (const Passo& p : caso.passos) {
      if (p.tecla) j.c.tecla(*p.tecla);
      if (p.controle) j.c.caractere(p.controle, nullptr);
      j.digitar(p.texto);
    }
    EXPECT_EQ(cenas::valorDe(j.c.valores(), "tenant"), caso.valor) << caso.nome;
    EXPECT_EQ(j.c.posicao(), caso.cursor) << caso.nome;
  }
}

TEST(ControleCena, CliqueNoCampoPoeOCursorOndeFoi) {
  Janela j(configuracao(), {{"tenant", "minhaloja"}, {"ddd", "51"}});
  auto [x, y] = j.centro("campo:tenant");
  // Both iterators must come from the same container, so this relies on areas() returning the
  // drawing's own list and not a fresh copy.
  const auto caixa = std::find_if(j.d.areas().begin(), j.d.areas().end(),
                                  [](const cenas::Area& a) { return a.id == "campo:tenant"; });
  ASSERT_NE(caixa, j.d.areas().end());
  // Both points lie a little inside the box, so that cutting the pixel down to a whole number does
  // not put them outside it. They give the two extreme caret positions, 0 and 9, the length of
  // "minhaloja".
  const int esquerda = static_cast<int>((caixa->x + 1) * j.d.escala());
  const int direita = static_cast<int>((caixa->x + caixa->w - 2) * j.d.escala());
  struct Caso {
    int x;
    size_t cursor;
  } casos[] = {{esquerda, 0}, {direita, 9}};
  for (const Caso& caso : casos) {
    j.c.apertar(caso.x, y);
    j.c.soltar(caso.x, y);
    EXPECT_EQ(j.c.foco(), "tenant");
    EXPECT_EQ(j.c.posicao(), caso.cursor) << caso.x;
  }
  // Between the two ends, a click lands inside the name, and typing goes there.
  const size_t meio = j.d.cursorEm("tenant", "minhaloja", x - static_cast<int>(120 * j.d.escala()));
  // The exact gap depends on how wide the text is drawn, so the test asks the drawing for it and
  // only requires that it fall inside the name.
  EXPECT_GT(meio, 0u);
  EXPECT_LT(meio, 9u);
  // No release follows: the press alone has to set the focus and the caret for the typing below.
  j.c.apertar(x - static_cast<int>(120 * j.d.escala()), y);
  j.digitar("x");
  EXPECT_EQ(cenas::valorDe(j.c.valores(), "tenant"), std::string("minhaloja").insert(meio, "x"));
}

TEST(ControleCena, CaractereRecusadoMostraUmAvisoPorUmMomento) {
  struct Caso {
    std::string campo, digitado, aviso;
  } casos[] = {
      {"tenant", " ", "Use só letras sem acento, números e hífen"},
      {"tenant", "_", "Use só letras sem acento, números e hífen"},
      {"tenant", "\xC3\xA7", "Use só letras sem acento, números e hífen"},  // ç
      {"ddd", "a", "Só números"},
      {"tenant", "a", ""},
      {"ddd", "5", ""},
  };
  for (const Caso& caso : casos) {
    Janela j(configuracao());
    // With both fields empty the focus starts on "tenant", so one Tab is enough to reach "ddd".
    if (j.c.foco() != caso.campo) j.c.tecla(Tecla::Tab);
    ASSERT_EQ(j.c.foco(), caso.campo);
    (void)j.c.estado(1.0);
    // The control learns the time from estado, which was called with 1.0 just before. A refused
    // character must show its note at 1.5 and have lost it by 4.2, so the calls have to go forward
    // in time.
    for (const uint16_t u : largo16(caso.digitado)) j.c.caractere(u, nullptr);
    EXPECT_EQ(cenas::valorDe(j.c.estado(1.5).avisos, caso.campo), caso.aviso) << caso.digitado;
    EXPECT_EQ(cenas::valorDe(j.c.estado(4.2).avisos, caso.campo), "") << "o aviso some";
  }
  // A full field refuses silently, as does a paste the filter empties.
  Janela cheio(configuracao(), {{"tenant", "loja"}, {"ddd", "51"}});
  cheio.c.tecla(Tecla::Tab);
  ASSERT_EQ(cheio.c.foco(), "ddd");
  cheio.c.caractere('7', nullptr);
  // The filter leaves nothing of the two underscores, so this paste is the same as pasting nothing
  // and gives no note.
  cheio.c.caractere(0x16, [] { return std::string("__"); });
  EXPECT_TRUE(cheio.c.avisos().empty());
  EXPECT_EQ(cenas::valorDe(cheio.c.valores(), "ddd"), "51");

  // A tenant never passes the rule's length cut short: the key, or the paste, is refused and
  // the field says why.
  const std::string longo(kMaximoTenant, 'a');
  // Typing and pasting take different paths to the same limit, so both are tried on a name that is
  // already at its full length.
  for (const bool colado : {false, true}) {
    Janela j(configuracao(), {{"tenant", longo}, {"ddd", ""}});
    // The empty "ddd" takes the initial focus, so the test steps back to the full field.
    j.c.tecla(Tecla::TabAnterior);
    ASSERT_EQ(j.c.foco(), "tenant");
    (void)j.c.estado(1.0);
    if (colado)
      j.c.caractere(0x16, [] { return std::string("bcd"); });
    else
      j.c.caractere('b', nullptr);
    // The value is compared whole, so a paste that pushed out or replaced part of the name would
    // fail too.
    EXPECT_EQ(cenas::valorDe(j.c.valores(), "tenant"), longo);
    EXPECT_EQ(cenas::valorDe(j.c.estado(1.5).avisos, "tenant"),
              "O nome tem no máximo 63 caracteres");
  }
}

TEST(ControleCena, TeclasEFecharViramAsRespostasDaCena) {
  // Without buttons Enter has no default to choose and answers "fechar" instead. Help is turned
  // off as well, which leaves a bare scene.
  cenas::Cena semBotoes = cenas::cenaInfo("", "x", "1.3.0");
  semBotoes.botoes.clear();
  semBotoes.ajuda = false;
  // Escape and closing the window give the same answer within a scene: "nao" when configuring,
  // "fechar" in the others. Enter takes the default button, which in the removal scene is
  // "cancelar", so Enter alone removes nothing. F1 answers "ajuda" only where the scene offers
  // help.
  struct Caso {
    std::string nome;
    cenas::Cena cena;
    std::function<void(ControleCena&)> fazer;
    std::string resposta;  // empty: the window stays open
  } casos[] = {
      {"enter", situacao(), [](ControleCena& c) { c.tecla(Tecla::Enter); }, "ok"},
      {"escape com dois botões", situacao(), [](ControleCena& c) { c.tecla(Tecla::Escape); },
       "fechar"},
      {"fechar com dois botões", situacao(), [](ControleCena& c) { c.fechar(); }, "fechar"},
      {"f1 com ajuda", situacao(), [](ControleCena& c) { c.tecla(Tecla::F1); }, "ajuda"},
      {"escape com um botão", cenas::cenaInfo("", "x", "1.3.0"),
       [](ControleCena& c) { c.tecla(Tecla::Escape); }, "fechar"},
      {"enter sem botões", semBotoes, [](ControleCena& c) { c.tecla(Tecla::Enter); }, "fechar"},
      {"f1 sem ajuda", cenas::cenaAjuda("1.3.0"), [](ControleCena& c) { c.tecla(Tecla::F1); }, ""},
      {"escape na ajuda", cenas::cenaAjuda("1.3.0"),
       [](ControleCena& c) { c.tecla(Tecla::Escape); }, "fechar"},
      {"fechar na ajuda", cenas::cenaAjuda("1.3.0"), [](ControleCena& c) { c.fechar(); }, "fechar"},
      {"outra tecla", situacao(), [](ControleCena& c) { c.tecla(Tecla::Outra); }, ""},
      {"escape na configuração", configuracao(), [](ControleCena& c) { c.tecla(Tecla::Escape); },
       "nao"},
      {"fechar na configuração", configuracao(), [](ControleCena& c) { c.fechar(); }, "nao"},
      {"enter na remoção", cenas::cenaRemover("1.3.0"),
       [](ControleCena& c) { c.tecla(Tecla::Enter); }, "cancelar"},
      {"escape na remoção", cenas::cenaRemover("1.3.0"),
       [](ControleCena& c) { c.tecla(Tecla::Escape); }, "fechar"},
      {"fechar na remoção", cenas::cenaRemover("1.3.0"), [](ControleCena& c) { c.fechar(); },
       "fechar"},
  };
  for (auto& caso : casos) {
    // Each case needs its own window, since an answered one ignores further events.
    Janela j(caso.cena);
    caso.fazer(j.c);
    EXPECT_EQ(j.c.resultado(), caso.resposta) << caso.nome;
    // An empty answer also means the callback never ran, so the window has no reason to close.
    EXPECT_EQ(j.escolhas, caso.resposta.empty() ? 0 : 1) << caso.nome;
  }
}

TEST(ControleCena, ValidacaoMantemAJanelaEMoveOFocoParaOPrimeiroErro) {
  // "tenant" is empty and "ddd" has one digit, so both fail. Focus must go to the first bad field
  // in the scene's order, not stay where Enter was pressed.
  Janela j(configuracao(), {{"ddd", "5"}});
  j.c.tecla(Tecla::Tab);  // focus from tenant to ddd
  j.c.tecla(Tecla::Enter);
  EXPECT_EQ(j.escolhas, 0);
  EXPECT_EQ(j.c.foco(), "tenant");
  EXPECT_FALSE(cenas::valorDe(j.c.erros(), "tenant").empty());
  EXPECT_FALSE(cenas::valorDe(j.c.erros(), "ddd").empty());

  j.digitar("minhaloja");  // clears the tenant's error only
  EXPECT_TRUE(cenas::valorDe(j.c.erros(), "tenant").empty());
  EXPECT_FALSE(cenas::valorDe(j.c.erros(), "ddd").empty());
  // Clicking the button runs the same validation as Enter. Only "ddd" is still wrong, so focus
  // goes there.
  j.clicar("sim");
  EXPECT_EQ(j.escolhas, 0);
  EXPECT_EQ(j.c.foco(), "ddd");

  j.c.caractere(0x08, nullptr);  // backspace clears the ddd's error and its last digit
  EXPECT_TRUE(j.c.erros().empty());
  EXPECT_EQ(cenas::valorDe(j.c.valores(), "ddd"), "");
  j.digitar("51");
  j.c.tecla(Tecla::Enter);
  EXPECT_EQ(j.c.resultado(), "sim");
  // The values remain readable after the choice, which is how a caller gets what was typed.
  EXPECT_EQ(j.c.valores(), (MapaTexto{{"tenant", "minhaloja"}, {"ddd", "51"}}));
}

TEST(ControleCena, ErrosSoDeIdsQueNaoSaoCamposMantemAJanelaEOFoco) {
  cenas::Cena c = configuracao();
  // Returns an error for an id that no field has. A non-empty result is enough to hold the window
  // open, and with no field to go to, focus stays on "ddd".
  c.validar = [](const MapaTexto&) { return MapaTexto{{"outro", "não"}}; };
  Janela j(c, {{"tenant", "loja"}});
  j.c.tecla(Tecla::Enter);
  EXPECT_EQ(j.escolhas, 0);
  EXPECT_EQ(j.c.foco(), "ddd");
  EXPECT_EQ(j.c.erros(), (MapaTexto{{"outro", "não"}}));
}

TEST(ControleCena, ColarPrimeiraLinhaFiltradaSemControles) {
  Janela j(configuracao());
  // The paste keeps the text before the line break, and the field's filter then reduces the
  // address to its first label in lower case: "loja-centro".
  j.c.caractere(0x16,
                [] { return std::string("https://Loja-Centro.tocaviso.exemplo/painel\nsegunda"); });
  EXPECT_EQ(cenas::valorDe(j.c.valores(), "tenant"), "loja-centro");
  Janela k(configuracao());
  // The tab, 0x01 and 0x7F are dropped and the letters around them are joined. Each escape ends
  // where it should because n and l are not hexadecimal digits.
  k.c.caractere(0x16, [] { return std::string("\tmi\x01nha\x7Floja"); });
  EXPECT_EQ(cenas::valorDe(k.c.valores(), "tenant"), "minhaloja");
  // A clipboard that could not be read still runs the field's filter over its text.
  k.c.caractere(0x16, [] { return std::string(); });
  EXPECT_EQ(cenas::valorDe(k.c.valores(), "tenant"), "minhaloja");
  // Control codes typed do nothing; without focus nothing is typed.
  k.c.caractere(0x01, nullptr);
  // Windows sends Enter as a character as well as a key. The character must not be inserted, nor
  // replace the text that 0x01 has just selected.
  k.c.caractere(0x0D, nullptr);
  EXPECT_EQ(cenas::valorDe(k.c.valores(), "tenant"), "minhaloja");
  Janela s(situacao());
  s.c.caractere('a', nullptr);
  s.c.caractere(0x08, nullptr);
  EXPECT_TRUE(s.c.valores().empty());
}

TEST(ControleCena, MetadesDeSurrogateViramCaractereDeSubstituicao) {
  cenas::Cena c = configuracao();
  // The first field is "tenant". Its usual filter would refuse these characters and hide what the
  // conversion does.
  c.campos[0].filtro = nullptr;  // a field that keeps whatever is typed
  Janela j(c);
  // Each unit is converted by itself as it arrives, so the halves of a pair never meet: each
  // becomes U+FFFD, three bytes in UTF-8, and the ordinary 0xE9 after them becomes the two bytes
  // of é.
  j.c.caractere(0xD83D, nullptr);
  j.c.caractere(0xDCDE, nullptr);
  j.c.caractere(0xE9, nullptr);
  EXPECT_EQ(cenas::valorDe(j.c.valores(), "tenant"), "\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xA9");
}

// A posted quit message waits in the thread's queue, and the next window's loop would read it and
// end at once. So aoDestruir answers true only after comecarLaco, and only the first time.
TEST(ControleCena, QuitDeUmPrimeiroQuadroRecusadoNaoFicaParaOProximoLaco) {
  Janela recusada(situacao());
  EXPECT_FALSE(recusada.c.aoDestruir());  // destroyed before its loop ran: no quit message
  Janela mostrada(situacao());
  mostrada.c.comecarLaco();
  EXPECT_TRUE(mostrada.c.aoDestruir());
  EXPECT_FALSE(mostrada.c.aoDestruir());
}

TEST(AreaDeTransferencia, SoAPrimeiraLinhaAte512Unidades) {
  // The second argument of primeiraLinha is the most units it may read, here the text and its
  // terminating zero. The text ends at the first carriage return, line feed or zero, or after 512
  // units. The expected bytes of the lone surrogate are split into two literals because a "b"
  // straight after \xBD would be read as part of the escape.
  struct Caso {
    std::u16string texto;
    std::string esperado;
  } casos[] = {
      {u"loja\r\noutra", "loja"},
      {u"loja\nx", "loja"},
      {u"\nloja", ""},
      {u"ação", "ação"},
      {std::u16string{u'a', 0xD83D, u'b'},
       "a\xEF\xBF\xBD"
       "b"},
      {std::u16string(600, u'x'), std::string(512, 'x')},
  };
  for (const auto& c : casos)
    EXPECT_EQ(primeiraLinha(c.texto.c_str(), c.texto.size() + 1), c.esperado);
  // Megabytes without a line end, and a block without its terminating zero.
  std::u16string grande(4 << 20, u'9');
  // About four million units with no line break: the result still stops at 512.
  EXPECT_EQ(primeiraLinha(grande.data(), grande.size()).size(), 512u);
  // The size given is 3, so the "d" must not be read even though more text follows in memory.
  EXPECT_EQ(primeiraLinha(u"abcdef", 3), "abc");
  EXPECT_EQ(primeiraLinha(nullptr, 10), "");
}

TEST(ControleCena, CoordenadasDoMouseComSinal) {
  // The low word is x and the high word is y, each read as a signed 16-bit number: 0xFFFF is -1
  // and 0x0032 is 50. Positions go negative on a screen to the left of or above the main one, and
  // read as unsigned they would land far to the right.
  EXPECT_EQ(coordenadas(0x0032FFFF), (std::pair<int, int>{-1, 50}));
  EXPECT_EQ(coordenadas(0x80000010), (std::pair<int, int>{16, -32768}));
}

TEST(ControleCena, CenaRedispostaGuardaODigitadoEOFocoESoEsqueceAreasQueSairam) {
  // The status scene with and without the last call's line: its buttons move down.
  const cenas::Cena curta = situacao();
  const cenas::Cena longa = cenas::cenaSobre(
      "1.3.0", "loja.tocaviso.exemplo", "A bina foi desconectada. Confira o cabo USB.",
      "11 3333-6666, às 15:10 — aviso entregue", false, "escudo");
  Janela j(curta);
  auto [x, y] = j.centro("trocar");
  j.c.moverMouse(x, y);
  ASSERT_TRUE(j.c.pedirRastreio());
  j.c.apertar(x, y);
  // Replaces the drawing in place, in the object the control was built with. Until aposRedispor
  // runs, hover and press still describe the old layout.
  j.d = cenas::Desenho(longa, j.d.escala());
  j.c.aposRedispor();
  // The press goes on (the button is still there) and the hover is what is now under the pointer.
  EXPECT_EQ(j.c.pressionado(), "trocar");
  // The pointer has not moved, so its last pixel is looked up in the new layout. The next check
  // proves that the button really went elsewhere.
  EXPECT_EQ(j.c.apontado(), j.d.areaEm(x, y));
  EXPECT_NE(j.c.apontado(), "trocar");
  // The release has to use the button's new place; the press began at the old one and still
  // counts, because it is kept by id.
  auto [nx, ny] = j.centro("trocar");
  j.c.soltar(nx, ny);
  EXPECT_EQ(j.c.resultado(), "trocar");

  // A scene without buttons any more: nothing stays pressed; the pointer that left hovers nothing.
  Janela k(curta);
  auto [ox, oy] = k.centro("ok");
  k.c.moverMouse(ox, oy);
  k.c.apertar(ox, oy);
  // After this the last known pixel no longer counts, so laying out again must not bring the hover
  // back.
  k.c.sairMouse();
  cenas::Cena semBotoes = longa;
  semBotoes.botoes.clear();
  k.d = cenas::Desenho(semBotoes, k.d.escala());
  k.c.aposRedispor();
  EXPECT_EQ(k.c.pressionado(), "");
  EXPECT_EQ(k.c.apontado(), "");

  // Fields keep what was typed, the focus and the caret; a field that went gives the focus to the
  // first one left.
  Janela f(configuracao(), {{"tenant", "loja"}});
  // Focus starts on the empty "ddd". One step back puts the caret after "loja", so the 5 gives
  // "loja5".
  f.c.tecla(Tecla::TabAnterior);
  f.digitar("5");
  EXPECT_EQ(f.c.foco(), "tenant");
  f.c.tecla(Tecla::Tab);
  f.digitar("1");
  cenas::Cena outra = configuracao();
  outra.texto = "Não consegui guardar a configuração: disco cheio";
  f.d = cenas::Desenho(outra, f.d.escala());
  f.c.aposRedispor();
  EXPECT_EQ(f.c.valores(), (MapaTexto{{"tenant", "loja5"}, {"ddd", "1"}}));
  EXPECT_EQ(f.c.foco(), "ddd");
  EXPECT_EQ(f.c.posicao(), 1u);
  // Takes away the field that has the focus. "tenant" then receives it with the caret at the end
  // of "loja5", position 5.
  std::erase_if(outra.campos, [](const cenas::Campo& c) { return c.id == "ddd"; });
  f.d = cenas::Desenho(outra, f.d.escala());
  f.c.aposRedispor();
  EXPECT_EQ(f.c.foco(), "tenant");
  EXPECT_EQ(f.c.posicao(), 5u);
}

}  // namespace
}  // namespace tocaviso

namespace tocaviso {
namespace {

// Three calls, and only number 5 has an action. A row's area is "linha:" plus its id and an
// action's is "acao:" plus the same id; inicial takes the bare id of the row to focus first.
cenas::Cena lista(const std::string& inicial = {}) {
  std::vector<cenas::LinhaLista> l = {
      {"7", "check", "51 3333-4444", "hoje", "", ""},
      {"5", "aviso", "51 3333-5555", "hoje", "o aviso não chegou ao sistema", "Reenviar"},
      {"2", "telefone", "Número não identificado", "ontem", "", ""}};
  return cenas::cenaLigacoes("1", l, true, false, "", inicial);
}

// Up and down stop at the ends instead of going round: four downs over three rows visit 7, 5, 2
// and 2 again, and two ups from 5 stay on 7. With no row in focus the first down takes the top
// row, and Enter goes to the default button.
TEST(ControleCena, CimaEBaixoPercorremAsLinhasEEnterEscolheAFocada) {
  struct Caso {
    const char* nome;
    std::string inicial;
    std::vector<Tecla> teclas;
    std::string escolhida;
  } casos[] = {
      {"enter sem foco: o botão", "", {Tecla::Enter}, "ok"},
      {"baixo começa na primeira", "", {Tecla::Baixo, Tecla::Enter}, "linha:7"},
      {"para na última",
       "",
       {Tecla::Baixo, Tecla::Baixo, Tecla::Baixo, Tecla::Baixo, Tecla::Enter},
       "linha:2"},
      {"para na primeira", "5", {Tecla::Cima, Tecla::Cima, Tecla::Enter}, "linha:7"},
      {"volta ao foco de antes", "5", {Tecla::Enter}, "linha:5"},
      {"esc fecha", "5", {Tecla::Escape}, "fechar"},
  };
  for (const Caso& caso : casos) {
    Janela j(lista(caso.inicial));
    for (Tecla t : caso.teclas) j.c.tecla(t);
    EXPECT_EQ(j.c.resultado(), caso.escolhida) << caso.nome;
    EXPECT_EQ(j.escolhas, 1) << caso.nome;
  }
}

TEST(ControleCena, MouseNaLinhaENaAcaoDaLinha) {
  // A new window for each id, because the first choice is final. Row 5 appears twice to show that
  // its action and the row itself give different answers.
  for (const std::string id : {"linha:7", "acao:5", "linha:5", "antigas"}) {
    Janela j(lista());
    j.clicar(id);
    EXPECT_EQ(j.c.resultado(), id);
  }
  Janela j(lista());
  auto [x, y] = j.centro("acao:5");
  j.c.moverMouse(x, y);
  EXPECT_EQ(j.c.cursor(), Cursor::Mao);
}

}  // namespace
}  // namespace tocaviso
