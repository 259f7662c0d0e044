#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apoio/apoio.hpp"
#include "instalacao/copia.hpp"
#include "sistema/pastas.hpp"

namespace tocaviso {
namespace {

class Instalacao : public ::testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  teste::VariavelTemporaria local{"LOCALAPPDATA", pasta.caminho()};
  std::string instalado() const { return pasta.caminho() + "/Programs/Tocaviso/tocaviso.exe"; }
  std::string origem() const { return pasta.em("Downloads/tocaviso.exe"); }
  void SetUp() override {
    std::filesystem::create_directories(pasta.em("Downloads"));
    teste::gravar(origem(), "programa novo");
  }
};

TEST_F(Instalacao, CaminhosSobLocalAppData) {
  auto c = caminhoInstalado();
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(c.valor(), instalado());
  EXPECT_TRUE(std::filesystem::is_directory(pasta.caminho() + "/Programs/Tocaviso"));
  EXPECT_EQ(pastaDadosPerfil(), pasta.caminho() + "/Tocaviso");
  EXPECT_TRUE(std::filesystem::is_directory(pastaDadosPerfil()));
}

TEST(InstalacaoSemVariavel, FalhaSemEfeitos) {
  for (std::optional<std::string> valor :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    teste::VariavelTemporaria local{"LOCALAPPDATA", valor};
    auto c = caminhoInstalado();
    ASSERT_FALSE(c.ok());
    EXPECT_EQ(c.erro().mensagem(), "sem LOCALAPPDATA");
    EXPECT_EQ(pastaDadosPerfil(), "");
    auto [caminho, erro] = instalarCopia("/tmp/x.exe");
    EXPECT_EQ(caminho, "/tmp/x.exe");
    ASSERT_TRUE(erro.has_value());
  }
}

TEST_F(Instalacao, CopiaPoeDeLadoOAntigoEApagaOOldVelho) {
  ASSERT_TRUE(caminhoInstalado().ok());
  teste::gravar(instalado(), "programa velho");
  teste::gravar(instalado() + ".old", "de uma troca anterior");
  auto [caminho, erro] = instalarCopia(origem());
  ASSERT_FALSE(erro.has_value()) << erro->mensagem();
  EXPECT_EQ(caminho, instalado());
  EXPECT_EQ(teste::ler(instalado()), "programa novo");
  EXPECT_FALSE(std::filesystem::exists(instalado() + ".novo"));
}

TEST_F(Instalacao, OProprioInstaladoNaoTocaEmNada) {
  ASSERT_TRUE(caminhoInstalado().ok());
  teste::gravar(instalado(), "eu mesmo");
  auto antes = std::filesystem::last_write_time(instalado());
  auto [caminho, erro] = instalarCopia(instalado());
  EXPECT_FALSE(erro.has_value());
  EXPECT_EQ(caminho, instalado());
  EXPECT_EQ(std::filesystem::last_write_time(instalado()), antes);
  EXPECT_FALSE(std::filesystem::exists(instalado() + ".novo"));
}

TEST_F(Instalacao, FalhaNoMeioVoltaComAOrigemSemNovoEComOInstaladoIntacto) {
  ASSERT_TRUE(caminhoInstalado().ok());
  teste::gravar(instalado(), "programa velho");
  // A folder opens for reading but fails at the first read: the copy breaks half way.
  std::string quebrado = pasta.em("Downloads/quebrado.exe");
  std::filesystem::create_directories(quebrado);
  auto [caminho, erro] = instalarCopia(quebrado);
  EXPECT_EQ(caminho, quebrado);
  ASSERT_TRUE(erro.has_value());
  EXPECT_FALSE(std::filesystem::exists(instalado() + ".novo"));
  EXPECT_EQ(teste::ler(instalado()), "programa velho");

  auto [c2, e2] = instalarCopia(pasta.em("nao-existe.exe"));
  EXPECT_EQ(c2, pasta.em("nao-existe.exe"));
  EXPECT_TRUE(e2.has_value());
}

// The system's operations on the test folder, with one of them failing: named by what it does to
// which file ("copiar .parcial", "renomear .novo>exe", ...), with the kind of error the system
// would give.
struct OperacoesComFalha {
  std::string pasta;
  std::string falha;
  TipoErro tipo = TipoErro::Outro;
  std::vector<std::string> feitas;

  std::string curto(const std::string& c) const {
    const std::string nome = c.substr(c.find_last_of('/') + 1);
    return nome == "tocaviso.exe" ? "exe" : nome.substr(std::string("tocaviso.exe").size());
  }
  Status talvez(const std::string& passo) {
    feitas.push_back(passo);
    // Only the first time: the same step done again (after setting the old copy aside) works.
    if (passo == falha && std::count(feitas.begin(), feitas.end(), passo) == 1)
      return Erro(tipo, "falhou: " + passo);
    return sucesso();
  }
  OperacoesDaCopia operacoes() {
    auto sis = OperacoesDaCopia::doSistema();
    OperacoesDaCopia o = sis;
    o.copiar = [this, sis](const std::string& de, const std::string& para) {
      if (auto r = talvez("copiar " + curto(para)); !r) {
        teste::gravar(para, "meio programa");
        return r;
      }
      return sis.copiar(de, para);
    };
    o.renomear = [this, sis](const std::string& de, const std::string& para) {
      if (auto r = talvez("renomear " + curto(de) + ">" + curto(para)); !r) return r;
      return sis.renomear(de, para);
    };
    o.apagar = [this, sis](const std::string& c) {
      if (auto r = talvez("apagar " + curto(c)); !r) return r;
      return sis.apagar(c);
    };
    return o;
  }
};

// Whatever step fails, the installed file is whole (old or new) and no half copy is left.
TEST_F(Instalacao, AtualizacaoComCadaPassoFalhando) {
  struct Caso {
    const char* falha;
    TipoErro tipo;
    bool instalou;
    const char* instalado;
    bool sobraOld;
  } casos[] = {
      {"", TipoErro::Outro, true, "programa novo", false},
      // A stale ".old" stays when nothing was replaced.
      {"copiar .novo.parcial", TipoErro::Outro, false, "programa velho", true},
      {"renomear .novo.parcial>.novo", TipoErro::Outro, false, "programa velho", true},
      {"renomear .novo>exe", TipoErro::Outro, false, "programa velho", true},
      // Running: replaced through ".old", which is the running copy now.
      {"renomear .novo>exe", TipoErro::Ocupado, true, "programa novo", true},
      {"apagar .old", TipoErro::Outro, true, "programa novo", true},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.falha);
    ASSERT_TRUE(caminhoInstalado().ok());
    teste::gravar(instalado(), "programa velho");
    teste::gravar(instalado() + ".old", "de uma troca anterior");
    OperacoesComFalha f{pasta.caminho(), c.falha, c.tipo};
    auto [caminho, erro] = instalarCopia(origem(), f.operacoes());
    EXPECT_EQ(caminho, c.instalou ? instalado() : origem());
    EXPECT_EQ(erro.has_value(), !c.instalou);
    EXPECT_EQ(teste::ler(instalado()), c.instalado);
    EXPECT_FALSE(std::filesystem::exists(instalado() + ".novo"));
    EXPECT_FALSE(std::filesystem::exists(instalado() + ".novo.parcial"));
    EXPECT_EQ(std::filesystem::exists(instalado() + ".old"), c.sobraOld);
    std::filesystem::remove(instalado() + ".old");
  }
}

// The installed copy is running and the new one cannot take its place after it moved aside: the
// old one goes back, so the Run value and the task still name a file.
TEST_F(Instalacao, EmUsoENovoNaoEntraOAntigoVolta) {
  ASSERT_TRUE(caminhoInstalado().ok());
  teste::gravar(instalado(), "programa velho");
  OperacoesComFalha f{pasta.caminho(), "renomear .novo>exe", TipoErro::Ocupado};
  auto op = f.operacoes();
  int trocas = 0;
  auto renomear = op.renomear;
  op.renomear = [&](const std::string& de, const std::string& para) -> Status {
    if (f.curto(de) == ".novo" && f.curto(para) == "exe" && ++trocas == 2)
      return Erro("rename: disco cheio");
    return renomear(de, para);
  };
  auto [caminho, erro] = instalarCopia(origem(), op);
  EXPECT_EQ(caminho, origem());
  ASSERT_TRUE(erro.has_value());
  EXPECT_EQ(teste::ler(instalado()), "programa velho");
  EXPECT_FALSE(std::filesystem::exists(instalado() + ".novo"));
  EXPECT_FALSE(std::filesystem::exists(instalado() + ".old"));
}

// What a kill between the steps leaves, and what the next start makes of it.
TEST_F(Instalacao, ReparoDoQueUmaAtualizacaoInterrompidaDeixou) {
  struct Caso {
    const char* nome;
    std::vector<std::string> arquivos;  // suffixes of tocaviso.exe present
    ReparoDaCopia feito;
    std::optional<std::string> instalado;
  } casos[] = {
      {"nada", {}, ReparoDaCopia::NadaAFazer, std::nullopt},
      {"instalado inteiro", {""}, ReparoDaCopia::NadaAFazer, "exe"},
      {"só o .novo inteiro", {".novo"}, ReparoDaCopia::NovoPostoNoLugar, ".novo"},
      {"o .novo ao lado do antigo ainda não foi trocado",
       {"", ".novo"},
       ReparoDaCopia::NadaAFazer,
       "exe"},
      {"cópia pela metade", {"", ".novo.parcial"}, ReparoDaCopia::ParcialApagado, "exe"},
      {"posto de lado, .novo inteiro", {".old", ".novo"}, ReparoDaCopia::NovoPostoNoLugar, ".novo"},
  };
  ASSERT_TRUE(caminhoInstalado().ok());
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    for (const char* s : {"", ".novo", ".novo.parcial", ".old"})
      std::filesystem::remove(instalado() + s);
    for (const auto& s : c.arquivos) teste::gravar(instalado() + s, s.empty() ? "exe" : s);
    EXPECT_EQ(repararCopia(instalado()), c.feito);
    if (c.instalado) {
      EXPECT_EQ(teste::ler(instalado()), *c.instalado);
    } else {
      EXPECT_FALSE(std::filesystem::exists(instalado()));
    }
    EXPECT_FALSE(std::filesystem::exists(instalado() + ".novo.parcial"));
  }
}

TEST(Versoes, LidasEComparadas) {
  EXPECT_EQ(lerVersao("1.3.0"), (Versao{1, 3, 0, 0}));
  EXPECT_EQ(lerVersao("1.10.2.7"), (Versao{1, 10, 2, 7}));
  for (const char* ruim :
       {"", "1", "1.3", "1.3.", ".1.3", "1.3.0.0.1", "1.a.0", "1.3.70000", "1..3"})
    EXPECT_FALSE(lerVersao(ruim).has_value()) << ruim;
  EXPECT_LT(*lerVersao("1.3.0"), *lerVersao("1.10.0"));
  EXPECT_LT(*lerVersao("1.3.0"), *lerVersao("1.3.0.1"));
  EXPECT_GT(*lerVersao("2.0.0"), *lerVersao("1.99.99"));
}

}  // namespace
}  // namespace tocaviso
