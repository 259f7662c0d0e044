// What the support report needs of the system: the Windows version, the program's start with
// Windows as the registry, the Task Scheduler and the shell hold it, and the end of the log.
#include <windows.h>

#include <string>

#include "base/produto.hpp"
#include "base/utf.hpp"
#include "instalacao/atalhos.hpp"
#include "instalacao/copia.hpp"
#include "instalacao/integracao.hpp"
#include "instalacao/integracao_windows.hpp"
#include "instalacao/tarefa.hpp"
#include "instancia/instancia.hpp"
#include "janelas/relatorio.hpp"
#include "sistema/pastas.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

// One text of the system's own version key; empty when it is not there.
std::string textoDaVersao(const wchar_t* nome) {
  wchar_t valor[256]{};
  DWORD tamanho = sizeof valor;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", nome,
                   RRF_RT_REG_SZ, nullptr, valor, &tamanho) != ERROR_SUCCESS)
    return {};
  return estreito(valor);
}

// "Windows 10 Pro 22H2 (build 19045)": what the system calls itself. Its version functions answer
// what the program's manifest declares it knows, not what runs.
std::string versaoDoWindows() {
  std::string r = textoDaVersao(L"ProductName");
  if (const std::string v = textoDaVersao(L"DisplayVersion"); !v.empty()) r += " " + v;
  if (const std::string b = textoDaVersao(L"CurrentBuildNumber"); !b.empty())
    r += " (build " + b + ")";
  return r;
}

InicioNoWindows inicioNoWindows() {
  InicioNoWindows i;
  if (auto instalado = caminhoInstalado()) i.instalado = instalado.valor();
  i.run = exeDoRun();
  i.runNoInstalado = i.run && !i.instalado.empty() && mesmoArquivo(*i.run, i.instalado);
  // schtasks in a process of its own: the Task Scheduler's COM server would stay loaded in the
  // resident copy under Wine.
  AgendadorSchtasks schtasks;
  if (auto existe = schtasks.existe(std::string(kNomeTarefa))) i.tarefa = existe.valor();
  AtalhosShell atalhos;
  if (auto pastas = atalhos.pastas()) {
    for (const std::string& p : pastas.valor()) {
      const std::string lnk = sistema::juntar(p, std::string(kNomeAtalho));
      i.atalhos.emplace_back(lnk, atalhos.existe(lnk));
    }
  }
  return i;
}

std::vector<std::string> linhasDoRegistro() {
  std::vector<std::string> r;
  auto texto = sistema::lerArquivo(caminhoLog());
  if (!texto) return r;
  const std::string& t = texto.valor();
  size_t inicio = 0;
  while (inicio < t.size()) {
    size_t fim = t.find('\n', inicio);
    if (fim == std::string::npos) fim = t.size();
    std::string linha = t.substr(inicio, fim - inicio);
    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
    r.push_back(std::move(linha));
    inicio = fim + 1;
  }
  return r;
}

}  // namespace

DadosRelatorio dadosDoRelatorio(const App& app, const FonteLigacoes& ligacoes) {
  DadosRelatorio d;
  d.versao = std::string(kVersaoAtual);
  d.windows = versaoDoWindows();
  d.agora = sistema::horaLocal();
  d.estado = app.estado();
  std::tie(d.portas, d.escutando) = app.portas();
  d.inicio = inicioNoWindows();
  if (ligacoes.listar) d.ligacoes = ligacoes.listar();
  d.registro = linhasDoRegistro();
  return d;
}

}  // namespace tocaviso
