#include <gtest/gtest.h>

#include "base/linha_comando.hpp"
#include "instalacao/tarefa.hpp"

namespace tocaviso {
namespace {

const char kXmlEsperado[] =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
    "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
    "  <RegistrationInfo>\n"
    "    <Description>Reabre o Tocaviso se ele for fechado.</Description>\n"
    "  </RegistrationInfo>\n"
    "  <Triggers>\n"
    "    <TimeTrigger>\n"
    "      <StartBoundary>2020-01-01T00:00:00</StartBoundary>\n"
    "      <Enabled>true</Enabled>\n"
    "      <Repetition>\n"
    "        <Interval>PT1M</Interval>\n"
    "        <StopAtDurationEnd>false</StopAtDurationEnd>\n"
    "      </Repetition>\n"
    "    </TimeTrigger>\n"
    "  </Triggers>\n"
    "  <Principals>\n"
    "    <Principal id=\"Author\">\n"
    "      <LogonType>InteractiveToken</LogonType>\n"
    "      <RunLevel>LeastPrivilege</RunLevel>\n"
    "    </Principal>\n"
    "  </Principals>\n"
    "  <Settings>\n"
    "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
    "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\n"
    "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\n"
    "    <AllowHardTerminate>false</AllowHardTerminate>\n"
    "    <StartWhenAvailable>true</StartWhenAvailable>\n"
    "    <RunOnlyIfNetworkAvailable>false</RunOnlyIfNetworkAvailable>\n"
    "    <IdleSettings>\n"
    "      <StopOnIdleEnd>false</StopOnIdleEnd>\n"
    "      <RestartOnIdle>false</RestartOnIdle>\n"
    "    </IdleSettings>\n"
    "    <AllowStartOnDemand>true</AllowStartOnDemand>\n"
    "    <Enabled>true</Enabled>\n"
    "    <Hidden>false</Hidden>\n"
    "    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>\n"
    "    <Priority>7</Priority>\n"
    "  </Settings>\n"
    "  <Actions Context=\"Author\">\n"
    "    <Exec>\n"
    "      <Command>@</Command>\n"
    "      <Arguments>--segundo-plano</Arguments>\n"
    "    </Exec>\n"
    "  </Actions>\n"
    "</Task>";

std::string esperadoPara(const std::string& comando) {
  std::string x = kXmlEsperado;
  x.replace(x.find('@'), 1, comando);
  return x;
}

TEST(XmlReabrir, ByteAByteComOCaminhoEscapado) {
  struct Caso {
    const char* exe;
    const char* noXml;
  } casos[] = {
      {"C:\\Users\\loja\\AppData\\Local\\Programs\\Tocaviso\\tocaviso.exe",
       "C:\\Users\\loja\\AppData\\Local\\Programs\\Tocaviso\\tocaviso.exe"},
      {"C:\\Users\\João da Silva\\AppData\\Local\\Programs\\Tocaviso\\tocaviso.exe",
       "C:\\Users\\João da Silva\\AppData\\Local\\Programs\\Tocaviso\\tocaviso.exe"},
      {"C:\\Users\\A&B\\AppData\\Local\\Programs\\Tocaviso\\tocaviso.exe",
       "C:\\Users\\A&amp;B\\AppData\\Local\\Programs\\Tocaviso\\tocaviso.exe"},
      // "&" first, or the entities of "<" and ">" would be escaped again.
      {"C:\\<a>&lt;\\tocaviso.exe", "C:\\&lt;a&gt;&amp;lt;\\tocaviso.exe"},
      // A profile folder read from LOCALAPPDATA may hold what XML cannot (a control character,
      // a byte that is no UTF-8): the task XML stays readable, the odd character a U+FFFD.
      {"C:\\Users\\a\x01"
       "b\\Jo\xe3o\\t.exe",
       "C:\\Users\\a\uFFFDb\\Jo\uFFFDo\\t.exe"},
      {"C:\\tab\tok\\t.exe", "C:\\tab\tok\\t.exe"},
  };
  for (const Caso& c : casos) {
    const std::string x = xmlReabrir(c.exe);
    EXPECT_EQ(x, esperadoPara(c.noXml)) << c.exe;
  }
  const std::string x = xmlReabrir("C:\\t.exe");
  EXPECT_EQ(x.find('\r'), std::string::npos);
  EXPECT_NE(x.back(), '\n');
  EXPECT_EQ(x.substr(x.size() - 7), "</Task>");
}

TEST(Utf16LEbom, BomPontosAltosESequenciasInvalidas) {
  struct Caso {
    std::string texto;
    std::string bytes;
  } casos[] = {
      {"", std::string("\xFF\xFE", 2)},
      {"A<", std::string("\xFF\xFE"
                         "A\0<\0",
                         6)},
      {"ã", std::string("\xFF\xFE\xE3\x00", 4)},
      {"€", std::string("\xFF\xFE\xAC\x20", 4)},
      {"\xF0\x9F\x93\x9E", std::string("\xFF\xFE\x3D\xD8\xDE\xDC", 6)},  // U+1F4DE, a pair
      {"a\xFFz", std::string("\xFF\xFE"
                             "a\0\xFD\xFFz\0",
                             8)},                    // invalid byte
      {"\xC3", std::string("\xFF\xFE\xFD\xFF", 4)},  // cut sequence
  };
  for (const Caso& c : casos) EXPECT_EQ(utf16LEbom(c.texto), c.bytes) << c.texto;
}

TEST(Schtasks, ArgumentosSeparados) {
  EXPECT_EQ(argumentosCriarTarefa("Tocaviso Reabrir", "C:\\Users\\João\\Temp\\sd-reabrir-1.xml"),
            (std::vector<std::string>{"/create", "/tn", "Tocaviso Reabrir", "/xml",
                                      "C:\\Users\\João\\Temp\\sd-reabrir-1.xml", "/f"}));
  EXPECT_EQ(argumentosApagarTarefa("Tocaviso Reabrir"),
            (std::vector<std::string>{"/delete", "/tn", "Tocaviso Reabrir", "/f"}));
  // The line the tool is started with: the name and a temporary path with blanks stay whole.
  EXPECT_EQ(linhaDeComando(
                "C:\\Windows\\system32\\schtasks.exe",
                argumentosCriarTarefa(
                    "Tocaviso Reabrir",
                    "C:\\Users\\João da Silva\\AppData\\Local\\Temp\\sd-reabrir-0a1b2c3d.xml")),
            "C:\\Windows\\system32\\schtasks.exe /create /tn \"Tocaviso Reabrir\" /xml "
            "\"C:\\Users\\João da Silva\\AppData\\Local\\Temp\\sd-reabrir-0a1b2c3d.xml\" /f");
}

class AgendadorDeTarefaFalso : public Agendador {
 public:
  std::vector<std::string> chamadas;
  Status resposta;
  explicit AgendadorDeTarefaFalso(std::string nome) : nome_(std::move(nome)) {}
  Status registrar(const std::string& nome, const std::string& xml) override {
    chamadas.push_back(nome_ + " registrar " + nome +
                       (xml.find("<Command>") != std::string::npos ? " xml" : ""));
    return resposta;
  }
  Status apagar(const std::string& nome) override {
    chamadas.push_back(nome_ + " apagar " + nome);
    return resposta;
  }
  Resultado<bool> existe(const std::string& nome) override {
    chamadas.push_back(nome_ + " existe " + nome);
    if (!resposta) return resposta.erro();
    return true;
  }

 private:
  std::string nome_;
};

TEST(Reabrir, FerramentaSoQuandoOComFalha) {
  AgendadorDeTarefaFalso com("com"), ferramenta("schtasks");
  EXPECT_TRUE(registrarReabrir("C:\\t.exe", com, ferramenta).ok());
  EXPECT_TRUE(removerReabrir(com, ferramenta).ok());
  EXPECT_EQ(com.chamadas, (std::vector<std::string>{"com registrar Tocaviso Reabrir xml",
                                                    "com apagar Tocaviso Reabrir"}));
  EXPECT_TRUE(ferramenta.chamadas.empty());

  com.chamadas.clear();
  com.resposta = Erro("o Agendador de Tarefas não abriu (0x80040154)");
  EXPECT_TRUE(registrarReabrir("C:\\t.exe", com, ferramenta).ok());
  EXPECT_TRUE(removerReabrir(com, ferramenta).ok());
  EXPECT_EQ(ferramenta.chamadas,
            (std::vector<std::string>{"schtasks registrar Tocaviso Reabrir xml",
                                      "schtasks apagar Tocaviso Reabrir"}));

  ferramenta.resposta = Erro("schtasks.exe /create saiu com o código 1");
  auto r = registrarReabrir("C:\\t.exe", com, ferramenta);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.erro().mensagem(), "schtasks.exe /create saiu com o código 1");
}

}  // namespace
}  // namespace tocaviso
