#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <variant>

#include <gtest/gtest.h>

#include "apoio/apoio.hpp"
#include "instalacao/integracao.hpp"

namespace tocaviso {
namespace {

using Valor = std::variant<std::string, uint32_t>;

// The current user's hive as a map, with failures chosen per key or per value.
class RegistroFalso : public RegistroUsuario {
 public:
  std::map<std::string, std::map<std::string, Valor>> chaves;
  std::set<std::string> falhas;  // "abrir <key>", "gravar <value>", "apagar <value>"
  std::vector<std::string>* ordem = nullptr;

  class Chave : public ChaveUsuario {
   public:
    Chave(RegistroFalso& r, std::string c) : r_(r), c_(std::move(c)) {}
    Status gravarTexto(const std::string& n, const std::string& v) override { return gravar(n, v); }
    Status gravarNumero(const std::string& n, uint32_t v) override { return gravar(n, v); }
    Resultado<std::string> lerTexto(const std::string& n) override {
      auto& k = r_.chaves[c_];
      auto i = k.find(n);
      if (i == k.end()) return Erro(TipoErro::NaoExiste, "não existe");
      return std::get<std::string>(i->second);
    }
    Resultado<uint32_t> lerNumero(const std::string& n) override {
      auto& k = r_.chaves[c_];
      auto i = k.find(n);
      if (i == k.end() || !std::holds_alternative<uint32_t>(i->second))
        return Erro(TipoErro::NaoExiste, "não existe");
      return std::get<uint32_t>(i->second);
    }
    Status apagarValor(const std::string& n) override {
      if (r_.falhas.count("apagar " + n)) return Erro(TipoErro::Ocupado, "acesso negado");
      if (!r_.chaves[c_].erase(n)) return Erro(TipoErro::NaoExiste, "não existe");
      return sucesso();
    }

   private:
    Status gravar(const std::string& n, Valor v) {
      if (r_.falhas.count("gravar " + n)) return Erro("acesso negado");
      if (r_.ordem) r_.ordem->push_back("registro " + n);
      r_.chaves[c_][n] = std::move(v);
      return sucesso();
    }
    RegistroFalso& r_;
    std::string c_;
  };

  Resultado<std::unique_ptr<ChaveUsuario>> abrir(const std::string& c, bool criar) override {
    if (falhas.count("abrir " + c)) return Erro("acesso negado");
    if (!criar && !chaves.count(c)) return Erro(TipoErro::NaoExiste, "não existe");
    chaves[c];
    return std::unique_ptr<ChaveUsuario>(std::make_unique<Chave>(*this, c));
  }
  Status apagarArvore(const std::string& c) override {
    if (!chaves.erase(c)) return Erro(TipoErro::NaoExiste, "não existe");
    return sucesso();
  }
};

class AgendadorFalso : public Agendador {
 public:
  std::vector<std::string>* ordem = nullptr;
  std::set<std::string> tarefas;
  Status resposta;
  Status registrar(const std::string& nome, const std::string&) override {
    if (ordem) ordem->push_back("tarefa");
    if (!resposta) return resposta;
    tarefas.insert(nome);
    return sucesso();
  }
  Status apagar(const std::string& nome) override {
    if (!resposta) return resposta;
    tarefas.erase(nome);
    return sucesso();
  }
  Resultado<bool> existe(const std::string& nome) override {
    if (!resposta) return resposta.erro();
    return tarefas.count(nome) > 0;
  }
};

class AtalhosFalsos : public Atalhos {
 public:
  std::vector<std::string>* ordem = nullptr;
  std::map<std::string, std::string> arquivos;
  std::set<std::string> falhas;  // a shortcut path that cannot be written or deleted
  bool semPastas = false;
  Resultado<std::vector<std::string>> pastas() override {
    if (semPastas) return Erro("SHGetKnownFolderPath: COM 0x80070002");
    return std::vector<std::string>{"/Desktop", "/Programs"};
  }
  Status criar(const std::string& lnk, const std::string& alvo) override {
    if (ordem) ordem->push_back("atalho " + lnk);
    if (falhas.count(lnk)) return Erro("COM 0x80070005");
    arquivos[lnk] = alvo;
    return sucesso();
  }
  Status apagar(const std::string& lnk) override {
    if (falhas.count(lnk)) return Erro("acesso negado");
    if (!arquivos.erase(lnk)) return Erro(TipoErro::NaoExiste, "não existe");
    return sucesso();
  }
  bool existe(const std::string& lnk) override { return arquivos.count(lnk) > 0; }
};

const std::string kRun(kChaveRun);
const std::string kDesinstalar(kChaveDesinstalar);
const std::string kExe = "C:\\Users\\loja\\AppData\\Local\\Programs\\Tocaviso\\tocaviso.exe";

class Integracoes : public ::testing::Test {
 protected:
  teste::CapturaLog log;
  std::vector<std::string> ordem;
  RegistroFalso registro;
  AgendadorFalso com, schtasks;
  AtalhosFalsos atalhos;
  std::tm dia{};
  std::optional<int64_t> tamanho = 9437183;
  Integracao i{registro,
               com,
               schtasks,
               atalhos,
               [this] { return dia; },
               [this](const std::string&) { return tamanho; }};

  void SetUp() override {
    registro.ordem = com.ordem = atalhos.ordem = &ordem;
    dia.tm_year = 2026 - 1900;
    dia.tm_mon = 0;
    dia.tm_mday = 5;
  }
  bool nadaFicou() {
    return !registro.chaves[kRun].count("Tocaviso") && !registro.chaves.count(kDesinstalar) &&
           com.tarefas.empty() && atalhos.arquivos.empty();
  }
};

TEST(TextosIntegracao, ValoresParaUmCaminho) {
  EXPECT_EQ(textoRun(kExe), "\"" + kExe + "\" --segundo-plano");
  EXPECT_EQ(textoRemover(kExe), "\"" + kExe + "\" --remover");
  auto v = textosDesinstalar(kExe, "1.3.0", "https://www.brevanta.com.br");
  std::vector<std::pair<std::string, std::string>> esperado = {
      {"DisplayName", "Tocaviso"},
      {"Publisher", "Brevanta LTDA"},
      {"URLInfoAbout", "https://www.brevanta.com.br"},
      {"DisplayVersion", "1.3.0"},
      {"DisplayIcon", kExe + ",0"},
      {"InstallLocation", "C:\\Users\\loja\\AppData\\Local\\Programs\\Tocaviso"},
      {"UninstallString", "\"" + kExe + "\" --remover"},
      {"QuietUninstallString", "\"" + kExe + "\" --remover --silencioso"},
  };
  EXPECT_EQ(v, esperado);
  EXPECT_EQ(pastaDoExecutavel("C:\\tocaviso.exe"), "C:\\");
  EXPECT_EQ(pastaDoExecutavel("C:\\Users\\João da Silva\\x\\t.exe"), "C:\\Users\\João da Silva\\x");
}

TEST(TextosIntegracao, TamanhoEmKibArredondadoParaBaixo) {
  struct Caso {
    int64_t bytes;
    uint32_t kib;
  } casos[] = {{9437183, 9215}, {9437184, 9216}, {1023, 0},
               {0, 0},          {-1, 0},         {int64_t{1} << 50, 0xFFFFFFFFu}};
  for (const Caso& c : casos) EXPECT_EQ(tamanhoEstimado(c.bytes), c.kib) << c.bytes;
  std::tm d{};
  d.tm_year = 2026 - 1900;
  d.tm_mon = 11;
  d.tm_mday = 3;
  EXPECT_EQ(dataInstalacao(d), "20261203");
}

// The reopen task is not among them: the Task Scheduler may not answer, and it is done apart.
TEST_F(Integracoes, LigarEscreveRunAntesDosAtalhosESemATarefa) {
  ASSERT_TRUE(ligar(i, kExe).ok());
  EXPECT_EQ(ordem, (std::vector<std::string>{"registro Tocaviso", "atalho /Desktop/Tocaviso.lnk",
                                             "atalho /Programs/Tocaviso.lnk"}));
  EXPECT_TRUE(com.tarefas.empty());
  EXPECT_EQ(std::get<std::string>(registro.chaves[kRun]["Tocaviso"]),
            "\"" + kExe + "\" --segundo-plano");
  EXPECT_EQ(atalhos.arquivos["/Desktop/Tocaviso.lnk"], kExe);
  EXPECT_EQ(
      log.linhas().front(),
      "registro: HKCU\\" + kRun + " \"Tocaviso\" = \"\\\"" +
          std::string(
              "C:\\\\Users\\\\loja\\\\AppData\\\\Local\\\\Programs\\\\Tocaviso\\\\tocaviso.exe") +
          "\\\" --segundo-plano\"");
}

TEST_F(Integracoes, RunQueNaoGravaNaoCriaTarefaNemAtalhos) {
  for (const char* falha :
       {"abrir Software\\Microsoft\\Windows\\CurrentVersion\\Run", "gravar Tocaviso"}) {
    registro.falhas = {falha};
    ordem.clear();
    auto r = ligar(i, kExe);
    EXPECT_FALSE(r.ok()) << falha;
    EXPECT_TRUE(com.tarefas.empty()) << falha;
    EXPECT_TRUE(atalhos.arquivos.empty()) << falha;
  }
}

TEST_F(Integracoes, AtalhosQueFalhamFicamNoLogSemFalharOLigar) {
  atalhos.falhas = {"/Desktop/Tocaviso.lnk"};
  ASSERT_TRUE(ligar(i, kExe).ok());
  // The Start-menu shortcut is not tried after the desktop one failed.
  EXPECT_TRUE(atalhos.arquivos.empty());
  EXPECT_EQ(std::count(ordem.begin(), ordem.end(), "atalho /Programs/Tocaviso.lnk"), 0);
  auto linhas = log.linhas();
  auto tem = [&](const std::string& l) {
    return std::find(linhas.begin(), linhas.end(), l) != linhas.end();
  };
  EXPECT_TRUE(tem("aviso: não foi possível criar os atalhos: COM 0x80070005"));
  EXPECT_TRUE(std::get<std::string>(registro.chaves[kRun]["Tocaviso"]).size() > 0);
}

TEST_F(Integracoes, SemPastasDeAtalhoNenhumAtalho) {
  atalhos.semPastas = true;
  ASSERT_TRUE(ligar(i, kExe).ok());
  EXPECT_TRUE(atalhos.arquivos.empty());
}

TEST_F(Integracoes, EntradaDeDesinstalarCompletaEDataDaPrimeiraVez) {
  ASSERT_TRUE(registrarDesinstalar(i, kExe, "1.3.0", "https://www.brevanta.com.br").ok());
  auto& k = registro.chaves[kDesinstalar];
  EXPECT_EQ(k.size(), 12u);  // eight texts, the date, the size and the two flags
  EXPECT_EQ(std::get<std::string>(k["InstallDate"]), "20260105");
  EXPECT_EQ(std::get<uint32_t>(k["EstimatedSize"]), 9215u);
  EXPECT_EQ(std::get<uint32_t>(k["NoModify"]), 1u);
  EXPECT_EQ(std::get<uint32_t>(k["NoRepair"]), 1u);
  EXPECT_EQ(std::get<std::string>(k["UninstallString"]), "\"" + kExe + "\" --remover");

  // A later refresh, on another day, with a new size and version: the first date stays.
  dia.tm_mday = 20;
  tamanho = 2048;
  ASSERT_TRUE(registrarDesinstalar(i, kExe, "1.4.0", "https://www.brevanta.com.br").ok());
  EXPECT_EQ(std::get<std::string>(k["InstallDate"]), "20260105");
  EXPECT_EQ(std::get<uint32_t>(k["EstimatedSize"]), 2u);
  EXPECT_EQ(std::get<std::string>(k["DisplayVersion"]), "1.4.0");
}

TEST_F(Integracoes, EntradaSemTamanhoLegivelEGravacaoQueFalha) {
  tamanho = std::nullopt;
  ASSERT_TRUE(registrarDesinstalar(i, kExe, "1.3.0", "s").ok());
  EXPECT_FALSE(registro.chaves[kDesinstalar].count("EstimatedSize"));

  registro.chaves.clear();
  registro.falhas = {"gravar DisplayIcon"};
  auto r = registrarDesinstalar(i, kExe, "1.3.0", "s");
  ASSERT_FALSE(r.ok());
  // Values after the failed one stay absent.
  auto& k = registro.chaves[kDesinstalar];
  EXPECT_TRUE(k.count("DisplayVersion"));
  EXPECT_FALSE(k.count("InstallLocation"));
  EXPECT_FALSE(k.count("InstallDate"));
}

TEST_F(Integracoes, DesligarTiraTudoEDuasVezesNaoEErro) {
  ASSERT_TRUE(ligar(i, kExe).ok());
  ASSERT_TRUE(cuidarDaTarefa(kExe, PassoTarefa::Registrar, com, schtasks).ok());
  ASSERT_TRUE(registrarDesinstalar(i, kExe, "1.3.0", "s").ok());
  ASSERT_TRUE(desligar(i).ok());
  // The task is the caller's last step, apart.
  EXPECT_EQ(com.tarefas.size(), 1u);
  ASSERT_TRUE(cuidarDaTarefa(kExe, PassoTarefa::Apagar, com, schtasks).ok());
  EXPECT_TRUE(nadaFicou());
  EXPECT_TRUE(desligar(i).ok());
  EXPECT_TRUE(cuidarDaTarefa(kExe, PassoTarefa::Apagar, com, schtasks).ok());
  EXPECT_TRUE(nadaFicou());
}

TEST_F(Integracoes, DesligarDeInstalacaoPelaMetadeOuDeNada) {
  // Only the Run value and one shortcut were made; the Run key itself may be missing too.
  registro.chaves[kRun]["Tocaviso"] = std::string("\"x\" --segundo-plano");
  atalhos.arquivos["/Programs/Tocaviso.lnk"] = kExe;
  EXPECT_TRUE(desligar(i).ok());
  EXPECT_TRUE(nadaFicou());
  registro.chaves.clear();
  EXPECT_TRUE(desligar(i).ok());
  // Even with the scheduler unreachable every way, the rest goes.
  com.resposta = schtasks.resposta = Erro("sem agendador");
  registro.chaves[kDesinstalar]["DisplayName"] = std::string("Tocaviso");
  EXPECT_TRUE(desligar(i).ok());
  EXPECT_FALSE(registro.chaves.count(kDesinstalar));
}

TEST_F(Integracoes, DesligarComRunQueNaoSaiEErro) {
  registro.chaves[kRun]["Tocaviso"] = std::string("x");
  registro.falhas = {"apagar Tocaviso"};
  EXPECT_FALSE(desligar(i).ok());
}

// Every start of the installed copy refreshes the uninstall entry: only what changed is written and
// logged.
TEST_F(Integracoes, RegistroSoGravaEAnotaOQueMudou) {
  ASSERT_TRUE(ligar(i, kExe).ok());
  ASSERT_TRUE(registrarDesinstalar(i, kExe, "1.3.0", "s").ok());
  const size_t primeira = log.linhas().size();
  EXPECT_GE(primeira, 12u);
  ordem.clear();
  ASSERT_TRUE(registrarDesinstalar(i, kExe, "1.3.0", "s").ok());
  EXPECT_EQ(log.linhas().size(), primeira);
  EXPECT_TRUE(ordem.empty());

  tamanho = 2048;
  ASSERT_TRUE(registrarDesinstalar(i, kExe, "1.4.0", "s").ok());
  const auto todas = log.linhas();
  std::vector<std::string> novas(todas.begin() + static_cast<long>(primeira), todas.end());
  EXPECT_EQ(novas, (std::vector<std::string>{
                       "registro: HKCU\\" + kDesinstalar + " \"DisplayVersion\" = \"1.4.0\"",
                       "registro: HKCU\\" + kDesinstalar + " \"EstimatedSize\" = 2"}));
}

TEST_F(Integracoes, FalhasQueNaoFalhamAChamadaVaoParaOLog) {
  registro.falhas = {"gravar NoRepair", "gravar InstallDate"};
  ASSERT_TRUE(registrarDesinstalar(i, kExe, "1.3.0", "s").ok());
  auto linhas = log.linhas();
  EXPECT_EQ(std::count_if(linhas.begin(), linhas.end(),
                          [](const std::string& l) { return l == "aviso: acesso negado"; }),
            2);
}

// A "cleaner" took some of it away: a deliberate start of the installed copy brings back only what
// is missing; a Run value naming another file makes everything again, the task included, which is
// left to the caller.
TEST_F(Integracoes, ReparoRefazSoOQueFalta) {
  struct Caso {
    const char* nome;
    std::function<void()> estrago;
    std::vector<std::string> refeito;
    PassoTarefa tarefa;
  } casos[] = {
      {"nada faltando", [] {}, {}, PassoTarefa::SeFaltar},
      {"sem o valor Run",
       [this] { registro.chaves[kRun].erase("Tocaviso"); },
       {"registro Tocaviso", "atalho /Desktop/Tocaviso.lnk", "atalho /Programs/Tocaviso.lnk"},
       PassoTarefa::Registrar},
      {"Run de outro arquivo",
       [this] { registro.chaves[kRun]["Tocaviso"] = std::string("\"C:\\x.exe\" --segundo-plano"); },
       {"registro Tocaviso", "atalho /Desktop/Tocaviso.lnk", "atalho /Programs/Tocaviso.lnk"},
       PassoTarefa::Registrar},
      {"sem o atalho da área de trabalho",
       [this] { atalhos.arquivos.erase("/Desktop/Tocaviso.lnk"); },
       {"atalho /Desktop/Tocaviso.lnk"},
       PassoTarefa::SeFaltar},
      {"sem os atalhos",
       [this] { atalhos.arquivos.clear(); },
       {"atalho /Desktop/Tocaviso.lnk", "atalho /Programs/Tocaviso.lnk"},
       PassoTarefa::SeFaltar},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    ASSERT_TRUE(ligar(i, kExe).ok());
    c.estrago();
    ordem.clear();
    auto r = repararIntegracao(i, kExe);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.valor(), c.tarefa);
    EXPECT_EQ(ordem, c.refeito);
    EXPECT_EQ(exeDoRun(i), kExe);
    EXPECT_TRUE(com.tarefas.empty());
    EXPECT_EQ(atalhos.arquivos.size(), 2u);
  }
  registro.falhas = {"abrir " + kRun};
  EXPECT_FALSE(repararIntegracao(i, kExe).ok());
}

// What is left of the task after a registration: registered when missing, or anew, through COM and
// else through the tool; a task that cannot be looked for is registered all the same.
TEST_F(Integracoes, TarefaComoOPassoDiz) {
  const std::string nome(kNomeTarefa);
  struct Caso {
    const char* nome;
    PassoTarefa passo;
    bool haTarefa;
    bool comFalha;
    bool ferramentaFalha;
    bool registraPorCom;  // tried through COM
    bool ficaNaFerramenta;
    bool ok;
  } casos[] = {
      {"nada a fazer", PassoTarefa::Nenhum, false, false, false, false, false, true},
      {"conferir, já existe", PassoTarefa::SeFaltar, true, false, false, false, false, true},
      {"conferir, falta", PassoTarefa::SeFaltar, false, false, false, true, false, true},
      {"registrar de novo", PassoTarefa::Registrar, true, false, false, true, false, true},
      {"sem COM: pela ferramenta", PassoTarefa::SeFaltar, false, true, false, true, true, true},
      {"nenhum dos dois", PassoTarefa::Registrar, false, true, true, true, false, false},
      {"apagar", PassoTarefa::Apagar, true, false, false, false, false, true},
      {"apagar o que não há", PassoTarefa::Apagar, false, false, false, false, false, true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    com.tarefas.clear();
    schtasks.tarefas.clear();
    if (c.haTarefa) com.tarefas.insert(nome);
    com.resposta =
        c.comFalha ? Status(Erro("o Agendador de Tarefas não abriu (0x80040154)")) : sucesso();
    schtasks.resposta =
        c.ferramentaFalha ? Status(Erro("schtasks.exe /create saiu com o código 1")) : sucesso();
    ordem.clear();
    EXPECT_EQ(cuidarDaTarefa(kExe, c.passo, com, schtasks).ok(), c.ok);
    EXPECT_EQ(!ordem.empty(), c.registraPorCom);
    EXPECT_EQ(com.tarefas.count(nome) > 0,
              (c.haTarefa && c.passo != PassoTarefa::Apagar) || (c.registraPorCom && !c.comFalha));
    EXPECT_EQ(schtasks.tarefas.count(nome) > 0, c.ficaNaFerramenta);
  }
}

// Removed and installed again before the next logon: the removal's cleanup must not delete the
// new installation.
TEST_F(Integracoes, InstalarDeNovoCancelaALimpezaDoProximoLogin) {
  const std::string runOnce(kChaveRunOnce);
  for (auto fazer : {std::function<bool()>([this] { return ligar(i, kExe).ok(); }),
                     std::function<bool()>([this, runOnce] {
                       (void)ligar(i, kExe);
                       registro.chaves[runOnce]["Tocaviso"] = std::string("cmd /c rmdir x");
                       return repararIntegracao(i, kExe).ok();
                     })}) {
    registro.chaves[runOnce]["Tocaviso"] = std::string("cmd /c rmdir x");
    registro.chaves[runOnce]["OutroPrograma"] = std::string("y");
    ASSERT_TRUE(fazer());
    EXPECT_FALSE(registro.chaves[runOnce].count("Tocaviso"));
    EXPECT_TRUE(registro.chaves[runOnce].count("OutroPrograma"));
  }
}

}  // namespace
}  // namespace tocaviso
