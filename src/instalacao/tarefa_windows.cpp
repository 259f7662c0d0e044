// The reopen task in the Task Scheduler: through its COM interface, else through schtasks.exe with
// the definition in a temporary file.
#include <windows.h>

#include <taskschd.h>

#include <cstdint>
#include <functional>
#include <random>

#include "base/formatar.hpp"
#include "base/utf.hpp"
#include "instalacao/integracao_windows.hpp"
#include "sistema/processo_windows.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

// A schtasks that hangs must not hold start-up for ever; registering takes well under a second.
constexpr DWORD kPrazoFerramentaMs = 60000;

// Opens the root folder of the scheduler and runs `acao` on it, in a multithreaded apartment of
// this thread (a thread already in another model keeps it: the scheduler serves both).
Status comPasta(const CLSID& classe, const std::function<Status(ITaskFolder*)>& acao) {
  ApartamentoCom apartamento(COINIT_MULTITHREADED);
  if (!apartamento.utilizavel()) return Erro(textoHresult(apartamento.resultado()));
  Com<ITaskService> servico;
  HRESULT hr = CoCreateInstance(classe, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskService,
                                servico.receberVoid());
  if (FAILED(hr) || !servico)
    return Erro(formatar("o Agendador de Tarefas não abriu (0x%08X)", static_cast<uint32_t>(hr)));
  VARIANT vazio;
  VariantInit(&vazio);  // an empty VARIANT owns nothing and needs no VariantClear
  hr = servico->Connect(vazio, vazio, vazio, vazio);
  if (FAILED(hr)) return Erro(textoHresult(hr));
  TextoBstr raiz(L"\\");
  Com<ITaskFolder> pasta;
  hr = servico->GetFolder(raiz.valor(), pasta.receber());
  if (FAILED(hr)) return Erro(textoHresult(hr));
  return acao(pasta.valor());
}

std::string pastaDoSistema() {
  wchar_t b[MAX_PATH];
  const UINT n = GetSystemDirectoryW(b, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return "C:\\Windows\\System32";
  return estreito(std::wstring_view(b, n));
}

std::string schtasks() { return sistema::juntar(pastaDoSistema(), "schtasks.exe"); }

// A new file "sd-reabrir-<random>.xml" in the user's temporary folder, deleted when this goes.
class ArquivoTemporario {
 public:
  Status criar(std::string_view dados) {
    wchar_t b[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, b);
    if (n == 0 || n > MAX_PATH)
      return Erro(formatar("pasta temporária: %s", sistema::mensagemDoSistema(GetLastError())));
    const std::string pasta = estreito(std::wstring_view(b, n));
    std::random_device acaso;
    for (int tentativa = 0;; ++tentativa) {
      std::string c = pasta + formatar("sd-reabrir-%08x.xml", static_cast<uint32_t>(acaso()));
      // CREATE_NEW: never reuse (or follow) a file someone else put there.
      Handle h(CreateFileW(largo(c).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY, nullptr));
      if (!h) {
        const DWORD e = GetLastError();
        if (e == ERROR_FILE_EXISTS && tentativa < 10) continue;
        return Erro(formatar("%s: %s", c, sistema::mensagemDoSistema(e)));
      }
      caminho_ = c;
      DWORD escritos = 0;
      if (!WriteFile(h.valor(), dados.data(), static_cast<DWORD>(dados.size()), &escritos,
                     nullptr) ||
          escritos != dados.size())
        return Erro(formatar("%s: %s", c, sistema::mensagemDoSistema(GetLastError())));
      if (!h.fechar())
        return Erro(formatar("%s: %s", c, sistema::mensagemDoSistema(GetLastError())));
      return sucesso();
    }
  }
  ~ArquivoTemporario() {
    if (!caminho_.empty()) (void)sistema::apagar(caminho_);
  }
  const std::string& caminho() const { return caminho_; }

 private:
  std::string caminho_;
};

}  // namespace

std::string textoHresult(HRESULT hr) { return formatar("COM 0x%08X", static_cast<uint32_t>(hr)); }

AgendadorCom::AgendadorCom(const CLSID& classe) : classe_(classe) {}

Status AgendadorCom::registrar(const std::string& nome, const std::string& xml) {
  return comPasta(classe_, [&](ITaskFolder* pasta) -> Status {
    TextoBstr n(largo(nome).c_str()), definicao(largo(xml).c_str());
    VARIANT vazio;
    VariantInit(&vazio);
    Com<IRegisteredTask> tarefa;
    const HRESULT hr =
        pasta->RegisterTask(n.valor(), definicao.valor(), TASK_CREATE_OR_UPDATE, vazio, vazio,
                            TASK_LOGON_INTERACTIVE_TOKEN, vazio, tarefa.receber());
    if (FAILED(hr)) return Erro(textoHresult(hr));
    return sucesso();
  });
}

Status AgendadorCom::apagar(const std::string& nome) {
  return comPasta(classe_, [&](ITaskFolder* pasta) -> Status {
    TextoBstr n(largo(nome).c_str());
    // A task that is not there is what removal wants: DeleteTask's answer does not matter.
    (void)pasta->DeleteTask(n.valor(), 0);
    return sucesso();
  });
}

Resultado<bool> AgendadorCom::existe(const std::string& nome) {
  bool ha = false;
  auto r = comPasta(classe_, [&](ITaskFolder* pasta) -> Status {
    TextoBstr n(largo(nome).c_str());
    Com<IRegisteredTask> tarefa;
    const HRESULT hr = pasta->GetTask(n.valor(), tarefa.receber());
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
        hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND))
      return sucesso();
    if (FAILED(hr)) return Erro(textoHresult(hr));
    ha = tarefa.valor() != nullptr;
    return sucesso();
  });
  if (!r) return r.erro();
  return ha;
}

Resultado<bool> AgendadorSchtasks::existe(const std::string& nome) {
  return rodarEscondido(schtasks(), argumentosConsultarTarefa(nome)).ok();
}

Status AgendadorSchtasks::registrar(const std::string& nome, const std::string& xml) {
  ArquivoTemporario arquivo;
  if (auto r = arquivo.criar(utf16LEbom(xml)); !r) return r;
  return rodarEscondido(schtasks(), argumentosCriarTarefa(nome, arquivo.caminho()));
}

Status AgendadorSchtasks::apagar(const std::string& nome) {
  return rodarEscondido(schtasks(), argumentosApagarTarefa(nome));
}

Status rodarEscondido(const std::string& programa, const std::vector<std::string>& args) {
  auto processo = sistema::iniciarEscondido(programa, args);
  if (!processo) return processo.erro();
  if (WaitForSingleObject(processo.valor().valor(), kPrazoFerramentaMs) != WAIT_OBJECT_0) {
    TerminateProcess(processo.valor().valor(), 1);
    return Erro(TipoErro::TempoEsgotado,
                formatar("%s não terminou em %d s", sistema::nomeBase(programa),
                         static_cast<int>(kPrazoFerramentaMs / 1000)));
  }
  DWORD codigo = 0;
  if (!GetExitCodeProcess(processo.valor().valor(), &codigo))
    return Erro(formatar("%s: %s", programa, sistema::mensagemDoSistema(GetLastError())));
  if (codigo != 0)
    return Erro(formatar("%s %s saiu com o código %d", sistema::nomeBase(programa),
                         args.empty() ? std::string() : args.front(),
                         static_cast<int64_t>(codigo)));
  return sucesso();
}

}  // namespace tocaviso
