// The two shortcuts through the shell's link object, saved by IPersistFile in one call.
#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

#include "base/formatar.hpp"
#include "base/utf.hpp"
#include "instalacao/integracao_windows.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {

Resultado<std::vector<std::string>> AtalhosShell::pastas() {
  std::vector<std::string> r;
  for (const KNOWNFOLDERID* id : {&FOLDERID_Desktop, &FOLDERID_Programs}) {
    MemoriaCom<PWSTR> caminho;
    const HRESULT hr = SHGetKnownFolderPath(*id, 0, nullptr, caminho.receber());
    if (FAILED(hr) || !caminho.valor())
      return Erro(formatar("SHGetKnownFolderPath: %s", textoHresult(hr)));
    r.push_back(estreito(caminho.valor()));
  }
  return r;
}

Status AtalhosShell::criar(const std::string& lnk, const std::string& alvo) {
  ApartamentoCom apartamento(COINIT_APARTMENTTHREADED);
  if (!apartamento.utilizavel())
    return Erro(formatar("CoInitializeEx: %s", textoHresult(apartamento.resultado())));
  Com<IShellLinkW> link;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.receberVoid());
  if (FAILED(hr) || !link)
    return Erro(formatar("CoCreateInstance 0x%08X", static_cast<uint32_t>(hr)));
  const std::wstring alvoW = largo(alvo);
  const std::wstring pastaW = largo(pastaDoExecutavel(alvo));
  const std::wstring descricaoW = largo(kDescricaoAtalho);
  // No arguments: a shortcut is the user's own start, which has the running copy show its status
  // scene when a copy runs, unlike the silent starts by Windows.
  if (FAILED(hr = link->SetPath(alvoW.c_str()))) return Erro(textoHresult(hr));
  if (FAILED(hr = link->SetWorkingDirectory(pastaW.c_str()))) return Erro(textoHresult(hr));
  if (FAILED(hr = link->SetIconLocation(alvoW.c_str(), 0))) return Erro(textoHresult(hr));
  if (FAILED(hr = link->SetDescription(descricaoW.c_str()))) return Erro(textoHresult(hr));
  Com<IPersistFile> arquivo;
  if (FAILED(hr = link.pedir(arquivo))) return Erro(textoHresult(hr));
  if (FAILED(hr = arquivo->Save(largo(lnk).c_str(), TRUE))) return Erro(textoHresult(hr));
  if (!sistema::existe(lnk))
    return Erro(formatar("%s: %s", lnk, sistema::mensagemDoSistema(GetLastError())));
  return sucesso();
}

Status AtalhosShell::apagar(const std::string& lnk) { return sistema::apagar(lnk); }

bool AtalhosShell::existe(const std::string& lnk) { return sistema::existe(lnk); }

}  // namespace tocaviso
