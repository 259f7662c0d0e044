// Resource lookup in the executable's own resource section (RCDATA entries of tocaviso.rc).
#include <windows.h>

#include "sistema/recursos.hpp"

namespace tocaviso {

std::string_view dadosRecurso(Recurso r) {
  // Resource memory belongs to the loaded module: LoadResource/LockResource need no release.
  HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(static_cast<int>(r)), MAKEINTRESOURCEW(10));
  if (!info) return {};
  HGLOBAL carregado = LoadResource(nullptr, info);
  if (!carregado) return {};
  const void* p = LockResource(carregado);
  DWORD n = SizeofResource(nullptr, info);
  if (!p || n == 0) return {};
  return {static_cast<const char*>(p), n};
}

}  // namespace tocaviso
