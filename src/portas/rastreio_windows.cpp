// Serial-port enumeration on Win32 through SetupAPI: the present devices of the Ports class, with
// the port name from each device's registry key, the USB ids from its instance id and its friendly
// name. The list is made again only after the device tree changed.
#include <windows.h>
// windows.h first: setupapi.h and devguid.h rely on its types.
#include <devguid.h>
#include <setupapi.h>

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/utf.hpp"
#include "portas/rastreio.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

// A string value of a key; the registry does not promise a terminating null, so the size rules.
bool lerTextoRegistro(HKEY chave, const wchar_t* nome, std::wstring& saida) {
  DWORD tipo = 0, tamanho = 0;
  if (RegQueryValueExW(chave, nome, nullptr, &tipo, nullptr, &tamanho) != ERROR_SUCCESS)
    return false;
  if (tipo != REG_SZ && tipo != REG_EXPAND_SZ) return false;
  std::vector<wchar_t> b(tamanho / sizeof(wchar_t) + 1, L'\0');
  DWORD n = static_cast<DWORD>(b.size() * sizeof(wchar_t));
  if (RegQueryValueExW(chave, nome, nullptr, &tipo, reinterpret_cast<BYTE*>(b.data()), &n) !=
      ERROR_SUCCESS)
    return false;
  size_t len = n / sizeof(wchar_t);
  while (len > 0 && b[len - 1] == L'\0') --len;
  saida.assign(b.data(), len);
  return true;
}

bool lerIdDispositivo(HDEVINFO conjunto, SP_DEVINFO_DATA& info, std::wstring& saida) {
  DWORD preciso = 0;
  SetupDiGetDeviceInstanceIdW(conjunto, &info, nullptr, 0, &preciso);
  if (preciso == 0) return false;
  std::vector<wchar_t> b(preciso + 1, L'\0');
  if (!SetupDiGetDeviceInstanceIdW(conjunto, &info, b.data(), static_cast<DWORD>(b.size()),
                                   nullptr))
    return false;
  saida = b.data();
  return true;
}

// SPDRP_FRIENDLYNAME is optional: a port without one is still a port, just shown without a name.
std::wstring lerNomeAmigavel(HDEVINFO conjunto, SP_DEVINFO_DATA& info) {
  DWORD tipo = 0, preciso = 0;
  SetupDiGetDeviceRegistryPropertyW(conjunto, &info, SPDRP_FRIENDLYNAME, &tipo, nullptr, 0,
                                    &preciso);
  if (preciso == 0) return {};
  std::vector<wchar_t> b(preciso / sizeof(wchar_t) + 1, L'\0');
  if (!SetupDiGetDeviceRegistryPropertyW(conjunto, &info, SPDRP_FRIENDLYNAME, &tipo,
                                         reinterpret_cast<BYTE*>(b.data()),
                                         static_cast<DWORD>(b.size() * sizeof(wchar_t)), nullptr))
    return {};
  if (tipo != REG_SZ) return {};
  return b.data();
}

// Listing the ports walks the whole device tree (under Wine, key after key through the wineserver),
// and a session that waits for its device asks every few seconds. The tree's key is watched
// instead: a device that arrives, leaves or is renamed changes something under it. Without a
// watch (the key cannot be opened, the system refuses the notification) every call counts as a
// change, and the list is made every time.
class VigiaDosDispositivos {
 public:
  // Whether the tree may have changed since the last call; the watch is armed again first, so a
  // change made while the caller lists is seen by the next call.
  bool mudou() {
    if (armada_ && WaitForSingleObject(evento_.valor(), 0) == WAIT_TIMEOUT) return false;
    armar();
    return true;
  }

 private:
  void armar() {
    armada_ = false;
    if (!chave_) {
      HKEY k = nullptr;
      if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Enum", 0, KEY_NOTIFY,
                        &k) != ERROR_SUCCESS)
        return;
      chave_ = ChaveRegistro(k);
    }
    if (!evento_) evento_ = Handle(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!evento_ || !ResetEvent(evento_.valor())) return;
    // Thread-agnostic: the thread that armed it may end (a search's) while the watch must go on.
    armada_ = RegNotifyChangeKeyValue(
                  chave_.valor(), TRUE,
                  REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_THREAD_AGNOSTIC,
                  evento_.valor(), TRUE) == ERROR_SUCCESS;
  }

  ChaveRegistro chave_;
  Handle evento_;
  bool armada_ = false;
};

Resultado<std::vector<InfoPorta>> listarPortas() {
  ConjuntoDispositivos conjunto(
      SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT));
  if (!conjunto.valido()) return Erro(sistema::mensagemDoSistema(GetLastError()));

  std::vector<InfoPorta> r;
  for (DWORD i = 0;; ++i) {
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    if (!SetupDiEnumDeviceInfo(conjunto.valor(), i, &info)) {
      if (GetLastError() == ERROR_NO_MORE_ITEMS) break;
      return Erro(sistema::mensagemDoSistema(GetLastError()));
    }

    // The port name lives in the device's hardware key ("Device Parameters"), not in the class key.
    // It reports failure with INVALID_HANDLE_VALUE, which must never reach RegCloseKey.
    HKEY k =
        SetupDiOpenDevRegKey(conjunto.valor(), &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (k == INVALID_HANDLE_VALUE || k == nullptr) continue;
    ChaveRegistro chave(k);
    std::wstring nome;
    if (!lerTextoRegistro(chave.valor(), L"PortName", nome)) continue;
    // LPT ports share the class; only COM ports can be opened as serial lines.
    if (nome.size() < 3 || nome.compare(0, 3, L"COM") != 0) continue;

    std::wstring instancia;
    if (!lerIdDispositivo(conjunto.valor(), info, instancia)) continue;
    IdsUSB ids = lerIdInstancia(estreito(instancia));

    InfoPorta p;
    p.nome = estreito(nome);
    p.usb = ids.usb;
    p.vid = ids.vid;
    p.pid = ids.pid;
    p.descricao = estreito(lerNomeAmigavel(conjunto.valor(), info));
    r.push_back(std::move(p));
  }
  return r;
}

}  // namespace

Resultado<std::vector<InfoPorta>> enumerarPortas() {
  static std::mutex mu;
  static VigiaDosDispositivos vigia;
  static std::optional<std::vector<InfoPorta>> ultima;
  std::lock_guard<std::mutex> trava(mu);
  const bool mudou = vigia.mudou();
  if (ultima && !mudou) return *ultima;
  Resultado<std::vector<InfoPorta>> r = listarPortas();
  // A failed listing is not kept: the next call tries again.
  if (r)
    ultima = r.valor();
  else
    ultima.reset();
  return r;
}

}  // namespace tocaviso
