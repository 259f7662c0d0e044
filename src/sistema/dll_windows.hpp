// System DLLs that are not KnownDLLs (winhttp.dll, dbghelp.dll, oleacc.dll) are loaded at run time
// from the system folder only, never through the import table: run from Downloads, the loader would
// take a same-named DLL lying beside the exe. Windows-only header.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "base/formatar.hpp"
#include "base/resultado.hpp"
#include "base/utf.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {

namespace regras {

// A module loaded by LoadLibraryExW; FreeLibrary drops the reference the load took.
struct Modulo {
  using Tipo = HMODULE;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) { return FreeLibrary(h) != FALSE; }
};

}  // namespace regras

using ModuloProprio = Posse<regras::Modulo>;

class DllSistema {
 public:
  // LOAD_LIBRARY_SEARCH_SYSTEM32 makes the loader look in System32 and nowhere else, whatever
  // SetDefaultDllDirectories said and whatever lies in the exe's or the current folder.
  [[nodiscard]] static Resultado<DllSistema> carregar(const char* nome) {
    HMODULE h = LoadLibraryExW(largo(nome).c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!h)
      return Erro(
          formatar("LoadLibraryEx %s: %s", nome, sistema::mensagemDoSistema(GetLastError())));
    return DllSistema(nome, ModuloProprio(h));
  }

  // The export `simbolo` with the type the SDK declares for it, e.g.
  // `dll.funcao<decltype(WinHttpOpen)>("WinHttpOpen")`.
  template <class F>
  [[nodiscard]] Resultado<F*> funcao(const char* simbolo) const {
    FARPROC p = GetProcAddress(modulo_.valor(), simbolo);
    if (!p)
      return Erro(formatar("GetProcAddress %s!%s: %s", nome_, simbolo,
                           sistema::mensagemDoSistema(GetLastError())));
    // FARPROC is the loader's untyped "some function"; the caller names the real type.
    return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(p));
  }

  HMODULE modulo() const { return modulo_.valor(); }

 private:
  DllSistema(std::string nome, ModuloProprio m) : nome_(std::move(nome)), modulo_(std::move(m)) {}

  std::string nome_;
  ModuloProprio modulo_;
};

}  // namespace tocaviso
