// The scene windows read as a screen reader reads them, through MSAA: each kind of scene shown on a
// thread of its own (as the flows show them), its tree, a default action that answers as the click
// would, and the win events it raises; once from another process, with the tests' reading client.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "apoio/apoio_windows.hpp"
#include "apoio/leitor_acessivel_windows.hpp"
#include "cenas/prontas.hpp"
#include "janelas/cena_janela_windows.hpp"
#include "janelas/telas.hpp"
#include "janelas/win_windows.hpp"

namespace tocaviso {
namespace {

using teste::ParteLida;

const std::string kRecusado = "o aviso não chegou ao sistema (o sistema respondeu com erro 500)";

bool comTela() {
  // Under Wine without an X display no window can be made.
  HWND h = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!h) return false;
  DestroyWindow(h);
  return true;
}

// A scene shown on a thread of its own until it is answered; this thread reads it.
class CenaNumaThread {
 public:
  using Mostrar = std::function<std::optional<std::string>(cenas::MapaTexto&, const cenas::Cena&)>;

  explicit CenaNumaThread(cenas::Cena cena, Mostrar mostrar = mostrarCena)
      : cena_(std::move(cena)), fio_([this, mostrar] {
          cenas::MapaTexto valores;
          resposta_ = mostrar(valores, cena_);
          acabou_ = true;
        }) {
    janela_ = teste::janelaDaCena(GetCurrentProcessId(), 20000);
  }
  ~CenaNumaThread() {
    if (!acabou_ && janela_) PostMessageW(janela_, WM_CLOSE, 0, 0);
    fio_.join();
  }
  CenaNumaThread(const CenaNumaThread&) = delete;
  CenaNumaThread& operator=(const CenaNumaThread&) = delete;

  HWND janela() const { return janela_; }
  // The scene's answer once it closes (this thread serving its messages meanwhile); nullopt when
  // it is still open after 20 s.
  std::optional<std::string> resposta() {
    for (int i = 0; i < 400 && !acabou_; ++i) teste::servir(50);
    if (!acabou_) return std::nullopt;
    return resposta_.value_or("<sem janela>");
  }

 private:
  cenas::Cena cena_;
  std::optional<std::string> resposta_;
  std::atomic<bool> acabou_{false};
  std::thread fio_;
  HWND janela_ = nullptr;
};

const ParteLida* parte(const std::vector<ParteLida>& partes, const std::string& nome) {
  for (const ParteLida& p : partes)
    if (p.nome == nome) return &p;
  return nullptr;
}

bool tem(const ParteLida* p, const std::string& estado) {
  return p && std::find(p->estados.begin(), p->estados.end(), estado) != p->estados.end();
}

std::vector<std::string> papeisENomes(const std::vector<ParteLida>& partes) {
  std::vector<std::string> r;
  for (const ParteLida& p : partes)
    r.push_back(std::string(static_cast<size_t>(2 * p.nivel), ' ') + p.papel + " " + p.nome);
  return r;
}

class AcessivelWindows : public testing::Test {
 protected:
  void SetUp() override {
    if (!comTela()) GTEST_SKIP() << "sem tela: nenhuma janela pode ser criada";
  }
  ApartamentoCom apartamento{COINIT_APARTMENTTHREADED};
};

TEST_F(AcessivelWindows, ConfiguracaoDigitadaComEventosEAcaoPadrao) {
  teste::OuvinteDeEventos ouvinte(GetCurrentProcessId());
  ASSERT_TRUE(ouvinte.ouvindo());
  CenaNumaThread cena(cenas::cenaConfigurar("1.3.0", ".tocaviso.exemplo"));
  ASSERT_NE(cena.janela(), nullptr);
  // The scene says it opened, and where the keyboard is.
  EXPECT_TRUE(ouvinte.esperar(10000, [&] {
    return ouvinte.houve("dialogstart", "Conectar a bina ao seu sistema") &&
           ouvinte.houve("focus", "Endereço do seu sistema");
  })) << ouvinte.eventos().size();

  Com<IAccessible> raiz = teste::acessivelDaJanela(cena.janela());
  ASSERT_TRUE(raiz);
  std::vector<ParteLida> partes = teste::lerArvore(raiz.valor());
  ASSERT_FALSE(partes.empty());
  EXPECT_EQ(partes[0].papel, "dialog");
  EXPECT_EQ(partes[0].nome, "Conectar a bina ao seu sistema");
  const ParteLida* tenant = parte(partes, "Endereço do seu sistema");
  ASSERT_NE(tenant, nullptr);
  EXPECT_EQ(tenant->papel, "text");
  EXPECT_TRUE(tem(tenant, "focused") && tem(tenant, "focusable"));
  EXPECT_EQ(tenant->descricao, "Digite só o nome. Se colar o endereço inteiro, eu separo.");
  const ParteLida* conectar = parte(partes, "Conectar");
  ASSERT_NE(conectar, nullptr);
  EXPECT_EQ(conectar->papel, "pushbutton");
  EXPECT_TRUE(tem(conectar, "default"));
  EXPECT_EQ(conectar->atalho, "Enter");
  EXPECT_EQ(conectar->acao, "Pressionar");
  // Where the parts stand: on the window, and hit tests find them there.
  RECT janela{};
  ASSERT_TRUE(GetWindowRect(cena.janela(), &janela));
  EXPECT_EQ(partes[0].lugar.left, janela.left);
  EXPECT_EQ(partes[0].lugar.bottom, janela.bottom);
  EXPECT_GT(tenant->lugar.left, janela.left);
  EXPECT_LT(tenant->lugar.bottom, janela.bottom);
  VARIANT achado;
  VariantInit(&achado);
  ASSERT_EQ(raiz->accHitTest((conectar->lugar.left + conectar->lugar.right) / 2,
                             (conectar->lugar.top + conectar->lugar.bottom) / 2, &achado),
            S_OK);
  ASSERT_EQ(achado.vt, VT_DISPATCH);
  {
    Com<IDispatch> d(achado.pdispVal);
    Com<IAccessible> botao;
    ASSERT_TRUE(SUCCEEDED(d.pedir(botao)));
    EXPECT_EQ(teste::lerParte(botao.valor(), CHILDID_SELF, 0).nome, "Conectar");
  }
  EXPECT_EQ(raiz->accHitTest(janela.left + 2, janela.top + 2, &achado), S_OK);
  EXPECT_EQ(achado.vt, VT_I4);  // the transparent margin: the scene itself
  EXPECT_EQ(raiz->accHitTest(janela.left - 5, janela.top, &achado), S_FALSE);

  // Typing and Tab, as the keyboard sends them: the value and the focus are told.
  for (char c : std::string("loja")) PostMessageW(cena.janela(), WM_CHAR, c, 0);
  EXPECT_TRUE(ouvinte.esperar(10000, [&] {
    for (const teste::EventoOuvido& e : ouvinte.eventos())
      if (e.evento == "valuechange" && e.parte.valor == "loja") return true;
    return false;
  }));
  PostMessageW(cena.janela(), WM_KEYDOWN, VK_TAB, 0);
  EXPECT_TRUE(ouvinte.esperar(10000, [&] { return ouvinte.houve("focus", "DDD da loja"); }));
  partes = teste::lerArvore(raiz.valor());
  EXPECT_EQ(parte(partes, "Endereço do seu sistema")->valor, "loja");
  EXPECT_TRUE(tem(parte(partes, "DDD da loja"), "focused"));

  // A reader's default action does what the click does, once the reader's call has returned.
  EXPECT_EQ(teste::acionar(raiz.valor(), "Agora não"), S_OK);
  EXPECT_EQ(cena.resposta(), "nao");
  EXPECT_TRUE(ouvinte.esperar(5000, [&] {
    return std::any_of(ouvinte.eventos().begin(), ouvinte.eventos().end(),
                       [](const teste::EventoOuvido& e) { return e.evento == "dialogend"; });
  }));
  // The reader still holds the scene's object: it answers, as gone.
  TextoBstr nome;
  EXPECT_TRUE(FAILED(raiz->get_accName(teste::filhoId(CHILDID_SELF), nome.receber())));
}

TEST_F(AcessivelWindows, SituacaoQueSegueOEstadoMudaONome) {
  teste::OuvinteDeEventos ouvinte(GetCurrentProcessId());
  const std::string procurando = "Procurando a bina…";
  const std::string conectada = "A bina está conectada na COM7 (Toptron) e pronta para avisar.";
  auto sobre = [](const std::string& situacao, const std::string& ultima) {
    return cenas::cenaSobre("1.3.0", "loja.tocaviso.exemplo", situacao, ultima, !ultima.empty(),
                            "escudo");
  };
  std::atomic<bool> mudou{false};
  const Acompanhamento renovar = [&]() -> std::optional<cenas::Cena> {
    if (!mudou.exchange(false)) return std::nullopt;
    return sobre(conectada, "11 3333-7777, às 14:02 — aviso entregue");
  };
  const AreaDeTrabalho area = areaDoWindows();
  CenaNumaThread cena(sobre(procurando, ""), [&](cenas::MapaTexto& v, const cenas::Cena& c) {
    return area.mostrarCenaQueSegue(v, c, renovar);
  });
  ASSERT_NE(cena.janela(), nullptr);
  EXPECT_TRUE(
      ouvinte.esperar(10000, [&] { return ouvinte.houve("dialogstart", "Tocaviso está ligado"); }));
  Com<IAccessible> raiz = teste::acessivelDaJanela(cena.janela());
  ASSERT_TRUE(raiz);
  std::vector<ParteLida> partes = teste::lerArvore(raiz.valor());
  ASSERT_NE(parte(partes, procurando), nullptr);
  EXPECT_EQ(parte(partes, "Última ligação: 11 3333-7777, às 14:02 — aviso entregue"), nullptr);
  EXPECT_TRUE(tem(&partes[0], "focused"));  // no field: the scene has the focus

  mudou = true;
  seguirCenaAberta();
  EXPECT_TRUE(ouvinte.esperar(10000, [&] { return ouvinte.houve("namechange", conectada); }));
  EXPECT_TRUE(
      ouvinte.houve("namechange", "Última ligação: 11 3333-7777, às 14:02 — aviso entregue"));
  // The same object reads the scene as it is now.
  partes = teste::lerArvore(raiz.valor());
  EXPECT_EQ(parte(partes, procurando), nullptr);
  ASSERT_NE(parte(partes, conectada), nullptr);
  EXPECT_EQ(teste::acionar(raiz.valor(), "Trocar o endereço"), S_OK);
  EXPECT_EQ(cena.resposta(), "trocar");
}

TEST_F(AcessivelWindows, ListaDeLigacoesComItensEAcaoDaLinha) {
  const std::vector<cenas::LinhaLista> linhas = {
      {"9", "check", "51 3333-4444", "hoje às 14:32", "aviso entregue", ""},
      {"8", "aviso", "51 99988-7766", "hoje às 14:05", kRecusado, "Reenviar"},
  };
  teste::OuvinteDeEventos ouvinte(GetCurrentProcessId());
  CenaNumaThread cena(cenas::cenaLigacoes("1.3.0", linhas, false, false, "Número copiado", "8"));
  ASSERT_NE(cena.janela(), nullptr);
  const std::string falhou = "51 99988-7766, hoje às 14:05, " + kRecusado;
  // Opened again after a copy: the confirmation is said, and the row the keyboard is on.
  EXPECT_TRUE(ouvinte.esperar(10000, [&] {
    return ouvinte.houve("dialogstart", "Últimas ligações") &&
           ouvinte.houve("alert", "Número copiado") && ouvinte.houve("focus", falhou);
  }));
  Com<IAccessible> raiz = teste::acessivelDaJanela(cena.janela());
  ASSERT_TRUE(raiz);
  const std::vector<ParteLida> partes = teste::lerArvore(raiz.valor());
  EXPECT_EQ(papeisENomes(partes),
            (std::vector<std::string>{
                "dialog Últimas ligações",
                "  statictext Últimas ligações",
                "  statictext Escolha uma ligação para copiar o número de quem ligou.",
                "  list ",
                "    listitem 51 3333-4444, hoje às 14:32, aviso entregue",
                "    listitem 51 99988-7766, hoje às 14:05, " + kRecusado,
                "      pushbutton Reenviar",
                "  alert Número copiado",
                "  pushbutton Fechar",
                "  statictext Tocaviso 1.3.0",
                "  pushbutton Ajuda",
                "  pushbutton Fechar",
            }));
  EXPECT_EQ(partes[5].nome, falhou);
  EXPECT_TRUE(tem(&partes[5], "focused") && tem(&partes[5], "selected"));
  EXPECT_FALSE(tem(&partes[4], "selected"));
  // Down moves the keyboard to the next row, and it is told; Up brings it back.
  PostMessageW(cena.janela(), WM_KEYDOWN, VK_UP, 0);
  EXPECT_TRUE(ouvinte.esperar(10000, [&] {
    return ouvinte.houve("focus", "51 3333-4444, hoje às 14:32, aviso entregue");
  }));
  // Counted from here: the scene taking its focus back from the taskbar (Wine) tells the row again,
  // as Windows does when a window gets the focus back.
  auto focosNaFalha = [&] {
    return std::count_if(ouvinte.eventos().begin(), ouvinte.eventos().end(),
                         [&](const teste::EventoOuvido& e) {
                           return e.evento == "focus" && e.parte.nome == falhou;
                         });
  };
  const auto antes = focosNaFalha();
  PostMessageW(cena.janela(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_TRUE(ouvinte.esperar(10000, [&] { return focosNaFalha() > antes; }));
  // The focus, asked as a reader asks it, is the row.
  VARIANT foco;
  VariantInit(&foco);
  ASSERT_EQ(raiz->get_accFocus(&foco), S_OK);
  ASSERT_EQ(foco.vt, VT_DISPATCH);
  {
    Com<IDispatch> d(foco.pdispVal);
    Com<IAccessible> linha;
    ASSERT_TRUE(SUCCEEDED(d.pedir(linha)));
    EXPECT_EQ(teste::lerParte(linha.valor(), CHILDID_SELF, 0).nome, falhou);
  }
  EXPECT_EQ(teste::acionar(raiz.valor(), "Reenviar"), S_OK);
  EXPECT_EQ(cena.resposta(), "acao:8");
}

TEST_F(AcessivelWindows, PerguntaDeRemoverLidaPorOutroProcesso) {
  teste::OuvinteDeEventos ouvinte(GetCurrentProcessId());
  CenaNumaThread cena(cenas::cenaRemover("1.3.0"));
  ASSERT_NE(cena.janela(), nullptr);
  // No field: the scene itself is what the keyboard is on.
  EXPECT_TRUE(ouvinte.esperar(10000, [&] {
    return ouvinte.houve("dialogstart", "Remover o Tocaviso deste computador?") &&
           ouvinte.houve("focus", "Remover o Tocaviso deste computador?");
  }));
  const std::vector<ParteLida> aqui =
      teste::lerArvore(teste::acessivelDaJanela(cena.janela()).valor());

  // The tests' reading client, as the end-to-end tests run it: another process, a file.
  wchar_t exe[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring pasta(exe, n);
  pasta.erase(pasta.find_last_of(L'\\') + 1);
  teste::PastaAcentuada saida;
  const std::string arquivo = saida.em("leitura.json");
  Handle filho = teste::iniciarProcesso(estreito(pasta) + "leitor_acessivel.exe",
                                        L"\"" + largo(arquivo) + L"\" --acionar Cancelar");
  ASSERT_TRUE(filho);
  DWORD r = WAIT_TIMEOUT;
  for (int i = 0; i < 600 && r == WAIT_TIMEOUT; ++i) {
    teste::servir(0);
    r = WaitForSingleObject(filho.valor(), 50);
  }
  ASSERT_EQ(r, WAIT_OBJECT_0);
  DWORD status = 99;
  GetExitCodeProcess(filho.valor(), &status);
  EXPECT_EQ(status, 0u);
  const std::string lido = teste::ler(arquivo);
  std::vector<nlohmann::json> linhas;
  for (std::string_view resto = lido; !resto.empty();) {
    const size_t fim = resto.find('\n');
    linhas.push_back(nlohmann::json::parse(resto.substr(0, fim), nullptr, false));
    ASSERT_FALSE(linhas.back().is_discarded()) << lido;
    resto.remove_prefix(fim == std::string_view::npos ? resto.size() : fim + 1);
  }
  ASSERT_EQ(linhas.size(), aqui.size() + 2);  // the parts, the action, the end
  // The focus is whoever's is in front when each reading is made, and the reading process, started
  // in between, may have it under Wine: the other states must agree.
  auto semFoco = [](std::vector<std::string> estados) {
    estados.erase(std::remove(estados.begin(), estados.end(), "focused"), estados.end());
    return estados;
  };
  for (size_t i = 0; i < aqui.size(); ++i) {
    EXPECT_EQ(linhas[i]["papel"], aqui[i].papel) << i;
    EXPECT_EQ(linhas[i]["nome"], aqui[i].nome) << i;
    EXPECT_EQ(semFoco(linhas[i]["estados"].get<std::vector<std::string>>()),
              semFoco(aqui[i].estados))
        << i;
    EXPECT_EQ(linhas[i]["lugar"][2], aqui[i].lugar.right - aqui[i].lugar.left) << i;
  }
  EXPECT_EQ(linhas[0]["nome"], "Remover o Tocaviso deste computador?");
  EXPECT_EQ(linhas[aqui.size()]["acionado"], "Cancelar");
  EXPECT_EQ(linhas[aqui.size()]["hr"], 0);
  EXPECT_EQ(linhas.back()["fim"], true);
  EXPECT_EQ(cena.resposta(), "cancelar");
}

TEST_F(AcessivelWindows, AvisoComTextoSemAcaoEAjuda) {
  teste::OuvinteDeEventos ouvinte(GetCurrentProcessId());
  CenaNumaThread cena(cenas::cenaInfo("", "O Tocaviso já está aberto.", "1.3.0"));
  ASSERT_NE(cena.janela(), nullptr);
  EXPECT_TRUE(ouvinte.esperar(10000, [&] { return ouvinte.houve("dialogstart", "Tocaviso"); }));
  Com<IAccessible> raiz = teste::acessivelDaJanela(cena.janela());
  ASSERT_TRUE(raiz);
  const std::vector<ParteLida> partes = teste::lerArvore(raiz.valor());
  EXPECT_EQ(papeisENomes(partes), (std::vector<std::string>{
                                      "dialog Tocaviso",
                                      "  statictext Tocaviso",
                                      "  statictext O Tocaviso já está aberto.",
                                      "  pushbutton OK",
                                      "  statictext Tocaviso 1.3.0",
                                      "  pushbutton Ajuda",
                                      "  pushbutton Fechar",
                                  }));
  // Text is read-only; a part without an action says so.
  EXPECT_TRUE(tem(&partes[2], "readonly"));
  EXPECT_EQ(teste::acionar(raiz.valor(), "O Tocaviso já está aberto."),
            static_cast<HRESULT>(DISP_E_MEMBERNOTFOUND));
  EXPECT_EQ(teste::acionar(raiz.valor(), "Ajuda"), S_OK);
  EXPECT_EQ(cena.resposta(), "ajuda");
}

}  // namespace
}  // namespace tocaviso
