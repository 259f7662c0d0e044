// The integration on the real registry, Task Scheduler and shell, each read back the way Windows
// itself reads it: registry values, the registered task through ITaskService, the shortcuts
// through IShellLinkW.
#include <shlobj.h>
#include <shobjidl.h>
#include <taskschd.h>

#include <gtest/gtest.h>

#include "apoio/apoio_windows.hpp"
#include "base/formatar.hpp"
#include "diagnostico/log.hpp"
#include "instalacao/integracao_windows.hpp"
#include "sistema/raii_windows.hpp"

namespace tocaviso {
namespace {

// {00000000-0000-0000-0000-0000000C0FFE}: no such class, so CoCreateInstance fails as when the
// scheduler cannot be had.
const CLSID kClasseInexistente = {0, 0, 0, {0, 0, 0, 0, 0, 0x0C, 0x0F, 0xFE}};

// Gives nullopt for a missing value, for one that is not REG_SZ and for a text that does not fit
// the buffer. RegGetValueW guarantees the terminator, so b can be read as a plain string.
std::optional<std::wstring> textoRegistro(const wchar_t* chave, const wchar_t* nome) {
  wchar_t b[2048];
  // In bytes, not characters: 4096 for the 2048 of b.
  DWORD tam = sizeof b;
  if (RegGetValueW(HKEY_CURRENT_USER, chave, nome, RRF_RT_REG_SZ, nullptr, b, &tam) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(b);
}

// The type filter makes a number stored as text come back as nullopt instead of as misread bytes.
std::optional<DWORD> numeroRegistro(const wchar_t* chave, const wchar_t* nome) {
  DWORD v = 0, tam = sizeof v;
  if (RegGetValueW(HKEY_CURRENT_USER, chave, nome, RRF_RT_REG_DWORD, nullptr, &v, &tam) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return v;
}

// Needs only read access; a failed open of whatever kind counts as absent.
bool chaveExiste(const wchar_t* chave) {
  ChaveRegistro k;
  return RegOpenKeyExW(HKEY_CURRENT_USER, chave, 0, KEY_READ, k.receber()) == ERROR_SUCCESS;
}

constexpr wchar_t kRun[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kDesinstalar[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tocaviso";

// What the Task Scheduler holds for the task, read through its object model.
struct TarefaLida {
  // Set once GetTask has handed over the task; each earlier return leaves it false.
  bool existe = false;
  // Wine 8's scheduler keeps the settings of a registered definition but drops its triggers and
  // actions (its XML reader stubs them out; Actions_get_Item answers E_NOTIMPL). Windows keeps
  // them, and there the whole definition is checked.
  bool acoesLidas = false, gatilhosLidos = false;
  std::wstring intervalo, comando, argumentos, xml;
  // This default and the one of gatilho differ from what the tests expect (IGNORE_NEW and TIME),
  // so a getter that failed cannot pass for a good reading.
  TASK_INSTANCES_POLICY politica = TASK_INSTANCES_PARALLEL;
  TASK_TRIGGER_TYPE2 gatilho = TASK_TRIGGER_EVENT;
};

// Walks from the service to the root folder, the registered task and its definition. A failed step
// returns what was gathered so far, and the two Lidos/Lidas flags tell the tests which parts can
// be compared.
TarefaLida lerTarefa() {
  TarefaLida t;
  // Declared before the interface pointers, so it is destroyed after them: they must be released
  // while COM is still initialized.
  ApartamentoCom ap(COINIT_MULTITHREADED);
  Com<ITaskService> s;
  if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                              s.receberVoid())))
    return t;
  // Four empty variants mean the local computer and the current user.
  VARIANT v;
  VariantInit(&v);
  if (FAILED(s->Connect(v, v, v, v))) return t;
  Com<ITaskFolder> raiz;
  TextoBstr barra(L"\\"), nome(L"Tocaviso Reabrir");
  if (FAILED(s->GetFolder(barra.valor(), raiz.receber()))) return t;
  Com<IRegisteredTask> reg;
  if (FAILED(raiz->GetTask(nome.valor(), reg.receber())) || !reg) return t;
  t.existe = true;
  TextoBstr xml;
  // A BSTR may be null for an empty text, and a wstring cannot be assigned from null; the same
  // check guards the other texts below.
  if (SUCCEEDED(reg->get_Xml(xml.receber())) && xml.valor()) t.xml = xml.valor();
  Com<ITaskDefinition> def;
  if (FAILED(reg->get_Definition(def.receber()))) return t;
  Com<ITaskSettings> cfg;
  if (SUCCEEDED(def->get_Settings(cfg.receber()))) cfg->get_MultipleInstances(&t.politica);
  Com<IActionCollection> acoes;
  Com<IAction> acao;
  Com<IExecAction> exec;
  // Task Scheduler collections count from 1, so item 1 is the first action. Only an action that
  // runs a program answers for IExecAction, and just then is acoesLidas set.
  if (SUCCEEDED(def->get_Actions(acoes.receber())) &&
      SUCCEEDED(acoes->get_Item(1, acao.receber())) && SUCCEEDED(acao.pedir(exec))) {
    t.acoesLidas = true;
    TextoBstr p, a;
    if (SUCCEEDED(exec->get_Path(p.receber())) && p.valor()) t.comando = p.valor();
    if (SUCCEEDED(exec->get_Arguments(a.receber())) && a.valor()) t.argumentos = a.valor();
  }
  Com<ITriggerCollection> gatilhos;
  Com<ITrigger> g;
  Com<IRepetitionPattern> rep;
  if (SUCCEEDED(def->get_Triggers(gatilhos.receber())) &&
      SUCCEEDED(gatilhos->get_Item(1, g.receber())) && g) {
    // Set before the repetition is read: a trigger without a readable interval still counts as
    // read, and its empty intervalo then fails the comparison.
    t.gatilhosLidos = true;
    g->get_Type(&t.gatilho);
    TextoBstr i;
    if (SUCCEEDED(g->get_Repetition(rep.receber())) && SUCCEEDED(rep->get_Interval(i.receber())) &&
        i.valor())
      t.intervalo = i.valor();
  }
  return t;
}

struct AtalhoLido {
  std::wstring alvo, pasta, argumentos, descricao, icone;
  // The tests expect index 0, so -1 shows when the icon location was not read.
  int indiceIcone = -1;
};

// Loads the .lnk through the IPersistFile of the same object whose getters are then asked. Gives
// nullopt when the link object cannot be made or the file cannot be loaded; a single getter that
// fails leaves its field empty.
std::optional<AtalhoLido> lerAtalho(const std::string& lnk) {
  ApartamentoCom ap(COINIT_APARTMENTTHREADED);
  Com<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              link.receberVoid())))
    return std::nullopt;
  Com<IPersistFile> arq;
  if (FAILED(link.pedir(arq)) || FAILED(arq->Load(largo(lnk).c_str(), STGM_READ)))
    return std::nullopt;
  AtalhoLido a;
  wchar_t b[MAX_PATH * 2];
  // SLGP_RAWPATH asks for the path as stored, with no environment variables expanded. The buffer
  // serves every getter, so each text is copied out before the next call.
  if (SUCCEEDED(link->GetPath(b, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) a.alvo = b;
  if (SUCCEEDED(link->GetWorkingDirectory(b, MAX_PATH * 2))) a.pasta = b;
  if (SUCCEEDED(link->GetArguments(b, MAX_PATH * 2))) a.argumentos = b;
  if (SUCCEEDED(link->GetDescription(b, MAX_PATH * 2))) a.descricao = b;
  if (SUCCEEDED(link->GetIconLocation(b, MAX_PATH * 2, &a.indiceIcone))) a.icone = b;
  return a;
}

// The log lines of one test.
class LogCapturado {
 public:
  LogCapturado() {
    // The callback holds this object's address, so the object must stay where it was built while
    // it is the destination. The text is appended because the view need not outlive the call.
    definirDestinoLog([this](std::string_view l) { texto_ += l; });
  }
  // Runs before texto_ is destroyed, so no later log line reaches a string that is gone.
  ~LogCapturado() { definirDestinoLog(nullptr); }
  const std::string& texto() const { return texto_; }

 private:
  std::string texto_;
};

// A failure gives an empty list, which is why the registration test checks the count before
// looping.
std::vector<std::string> pastasDeAtalho() {
  AtalhosShell s;
  return s.pastas().valorOu({});
}

// Temporary files of the tool way left behind in the user's temporary folder.
int arquivosTemporariosDaTarefa() {
  wchar_t b[MAX_PATH + 1];
  // Windows looks at TMP first, so a test that sets TMP moves this count to its own folder.
  GetTempPathW(MAX_PATH + 1, b);
  WIN32_FIND_DATAW d;
  HANDLE h = FindFirstFileW((std::wstring(b) + L"sd-reabrir-*.xml").c_str(), &d);
  if (h == INVALID_HANDLE_VALUE) return 0;
  // FindFirstFileW has already found one file; the loop adds the rest.
  int n = 1;
  while (FindNextFileW(h, &d)) ++n;
  FindClose(h);
  return n;
}

class IntegracaoWindows : public ::testing::Test {
 protected:
  teste::PastaAcentuada pasta;
  std::string exe;
  void SetUp() override {
    ASSERT_TRUE(sistema::criarPastas(pasta.em("Programs\\Tocaviso")).ok());
    exe = pasta.em("Programs\\Tocaviso\\tocaviso.exe");
    // 9 MiB less one byte: EstimatedSize rounds down to 9215 KiB.
    constexpr size_t kTamanho = 9437183;
    std::string conteudo;
    conteudo.resize(kTamanho, 'x');
    teste::gravar(exe, conteudo);
    (void)desligar();
  }
  // Also runs when an ASSERT ended the test early, so the entries made by ligar do not reach the
  // next test.
  void TearDown() override { (void)desligar(); }
};

// Registration comes in three separate calls: ligar for the Run value and the shortcuts,
// cuidarDaTarefa for the task, registrarDesinstalar for the uninstall key. Each result is read
// back through an independent reader.
TEST_F(IntegracaoWindows, LigarRegistraTudoParaOCaminho) {
  ASSERT_TRUE(ligar(exe).ok());
  EXPECT_FALSE(lerTarefa().existe);  // the task is the next step, apart
  ASSERT_TRUE(cuidarDaTarefa(exe, PassoTarefa::Registrar).ok());
  ASSERT_TRUE(registrarDesinstalar(exe, "1.3.0", "https://www.brevanta.com.br").ok());
  const std::wstring w = largo(exe);

  // The Run value is a command line, so the path needs its quotes to survive spaces.
  EXPECT_EQ(textoRegistro(kRun, L"Tocaviso"), L"\"" + w + L"\" --segundo-plano");

  TarefaLida t = lerTarefa();
  ASSERT_TRUE(t.existe);
  EXPECT_EQ(t.politica, TASK_INSTANCES_IGNORE_NEW) << estreito(t.xml);
  EXPECT_NE(t.xml.find(L"<Description>Reabre o Tocaviso se ele for fechado.</Description>"),
            std::wstring::npos);
  EXPECT_NE(t.xml.find(L"<StartWhenAvailable>true</StartWhenAvailable>"), std::wstring::npos);
  // PT0S is a zero duration, which the scheduler takes as no time limit; otherwise it would stop a
  // program meant to stay open.
  EXPECT_NE(t.xml.find(L"<ExecutionTimeLimit>PT0S</ExecutionTimeLimit>"), std::wstring::npos);
  if (t.acoesLidas) {
    EXPECT_EQ(t.comando, w);
    EXPECT_EQ(t.argumentos, L"--segundo-plano");
  }
  if (t.gatilhosLidos) {
    EXPECT_EQ(t.gatilho, TASK_TRIGGER_TIME);
    // One minute as an ISO 8601 duration.
    EXPECT_EQ(t.intervalo, L"PT1M");
  }

  auto pastas = pastasDeAtalho();
  ASSERT_EQ(pastas.size(), 2u);
  for (const std::string& p : pastas) {
    auto a = lerAtalho(p + "\\Tocaviso.lnk");
    ASSERT_TRUE(a.has_value()) << p;
    EXPECT_EQ(a->alvo, w);
    EXPECT_EQ(a->pasta, largo(pasta.em("Programs\\Tocaviso")));
    // Unlike the Run value and the task, a shortcut starts the program without --segundo-plano.
    EXPECT_EQ(a->argumentos, L"");
    EXPECT_EQ(a->descricao, largo("Tocaviso — bina da Brevanta"));
    EXPECT_EQ(a->icone, w);
    EXPECT_EQ(a->indiceIcone, 0);
  }

  struct Valor {
    const wchar_t* nome;
    std::wstring texto;
  } valores[] = {
      {L"DisplayName", L"Tocaviso"},
      {L"Publisher", L"Brevanta LTDA"},
      {L"URLInfoAbout", L"https://www.brevanta.com.br"},
      {L"DisplayVersion", L"1.3.0"},
      {L"DisplayIcon", w + L",0"},
      {L"InstallLocation", largo(pasta.em("Programs\\Tocaviso"))},
      {L"UninstallString", L"\"" + w + L"\" --remover"},
      {L"QuietUninstallString", L"\"" + w + L"\" --remover --silencioso"},
  };
  for (const Valor& v : valores)
    EXPECT_EQ(textoRegistro(kDesinstalar, v.nome), v.texto) << estreito(v.nome);
  auto data = textoRegistro(kDesinstalar, L"InstallDate");
  ASSERT_TRUE(data.has_value());
  // Eight characters, year, month and day, as in the 20200101 stored below.
  EXPECT_EQ(data->size(), 8u);
  EXPECT_EQ(numeroRegistro(kDesinstalar, L"EstimatedSize"), 9215u);
  EXPECT_EQ(numeroRegistro(kDesinstalar, L"NoModify"), 1u);
  EXPECT_EQ(numeroRegistro(kDesinstalar, L"NoRepair"), 1u);

  // A second registration keeps the first date even when the stored one is older.
  ChaveRegistro k;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kDesinstalar, 0, KEY_SET_VALUE, k.receber()),
            ERROR_SUCCESS);
  // An array and not a pointer, so sizeof gives the whole text with its terminator: 9 characters,
  // 18 bytes, as REG_SZ wants.
  const wchar_t antiga[] = L"20200101";
  RegSetValueExW(k.valor(), L"InstallDate", 0, REG_SZ, reinterpret_cast<const BYTE*>(antiga),
                 sizeof antiga);
  ASSERT_TRUE(registrarDesinstalar(exe, "1.3.0", "https://www.brevanta.com.br").ok());
  EXPECT_EQ(textoRegistro(kDesinstalar, L"InstallDate"), L"20200101");
}

// Undoes the registration in the same separate steps, and checks each place again with the readers
// that saw it filled.
TEST_F(IntegracaoWindows, DesligarNaoDeixaNadaEDuasVezesNaoEErro) {
  ASSERT_TRUE(ligar(exe).ok());
  ASSERT_TRUE(cuidarDaTarefa(exe, PassoTarefa::SeFaltar).ok());
  ASSERT_TRUE(registrarDesinstalar(exe, "1.3.0", "s").ok());
  ASSERT_TRUE(desligar().ok());
  EXPECT_TRUE(lerTarefa().existe);  // the task is the last step, apart
  ASSERT_TRUE(cuidarDaTarefa(exe, PassoTarefa::Apagar).ok());
  EXPECT_FALSE(textoRegistro(kRun, L"Tocaviso").has_value());
  EXPECT_FALSE(chaveExiste(kDesinstalar));
  EXPECT_FALSE(lerTarefa().existe);
  for (const std::string& p : pastasDeAtalho())
    EXPECT_FALSE(sistema::existe(p + "\\Tocaviso.lnk")) << p;
  EXPECT_TRUE(sistema::existe(exe));  // the executable stays
  // With nothing left to remove, the second call still succeeds.
  EXPECT_TRUE(desligar().ok());
}

TEST_F(IntegracaoWindows, SemComATarefaVaiPeloSchtasks) {
  AgendadorCom semCom(kClasseInexistente);
  AgendadorSchtasks schtasks;
  // A temporary folder with accents and spaces, as in a profile named "João da Silva".
  ASSERT_TRUE(sistema::criarPastas(pasta.em("Temp de João")).ok());
  // Both the tool way and the counting function take the temporary folder from the environment of
  // this process.
  teste::VariavelTemporaria tmp(L"TMP", pasta.em("Temp de João"));
  const int antes = arquivosTemporariosDaTarefa();
  LogCapturado log;
  // The COM way fails first, so this success comes from schtasks, and the log must say why it was
  // used.
  ASSERT_TRUE(registrarReabrir(exe, semCom, schtasks).ok());
  // The XML file handed to the tool must be gone by the time the call returns.
  EXPECT_EQ(arquivosTemporariosDaTarefa(), antes);
  EXPECT_EQ(antes, 0);
  TarefaLida t = lerTarefa();
  ASSERT_TRUE(t.existe);
  // The tool read the UTF-16 file: the accented description came through whole.
  EXPECT_NE(t.xml.find(L"<Description>Reabre o Tocaviso se ele for fechado.</Description>"),
            std::wstring::npos);
  EXPECT_EQ(t.politica, TASK_INSTANCES_IGNORE_NEW);
  if (t.acoesLidas) {
    EXPECT_EQ(t.comando, largo(exe));
  }
  // 0x80040154 is the COM error for a class that is not registered, which is what
  // kClasseInexistente provokes.
  EXPECT_NE(
      log.texto().find("aviso: Agendador de Tarefas por COM: o Agendador de Tarefas não abriu "
                       "(0x80040154); usando schtasks"),
      std::string::npos)
      << log.texto();
  // Registering again replaces it ("/f").
  ASSERT_TRUE(registrarReabrir(exe, semCom, schtasks).ok());
  ASSERT_TRUE(removerReabrir(semCom, schtasks).ok());
  EXPECT_FALSE(lerTarefa().existe);
  // With no task left, the tool's delete fails; the COM way says nothing.
  EXPECT_FALSE(removerReabrir(semCom, schtasks).ok());
  AgendadorCom com(CLSID_TaskScheduler);
  // The same missing task is no error here, because COM works and its answer is the one that
  // counts.
  EXPECT_TRUE(removerReabrir(com, schtasks).ok());
}

TEST_F(IntegracaoWindows, ComAgendadorNenhumProcessoNemArquivo) {
  AgendadorCom com(CLSID_TaskScheduler);
  AgendadorSchtasks schtasks;
  EXPECT_TRUE(registrarReabrir(exe, com, schtasks).ok());
  EXPECT_TRUE(lerTarefa().existe);
  // TMP is not redirected here, so this looks in the user's own temporary folder, which must hold
  // no such file beforehand.
  EXPECT_EQ(arquivosTemporariosDaTarefa(), 0);
}

TEST(RodarEscondido, CodigoDeSaidaEProgramaQueNaoExiste) {
  wchar_t sis[MAX_PATH];
  GetSystemDirectoryW(sis, MAX_PATH);
  // The full path from the system directory makes the test independent of PATH.
  const std::string cmd = estreito(sis) + "\\cmd.exe";
  EXPECT_TRUE(rodarEscondido(cmd, {"/c", "exit 0"}).ok());
  // A program that ran but ended with a nonzero status is an error too, and its message carries
  // the status.
  auto r = rodarEscondido(cmd, {"/c", "exit 3"});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.erro().mensagem().find("saiu com o código 3"), std::string::npos);
  // Here nothing starts at all; this failure comes back through the same result type.
  EXPECT_FALSE(rodarEscondido("C:\\não existe\\x.exe", {}).ok());
}

}  // namespace
}  // namespace tocaviso
