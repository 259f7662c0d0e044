// The version resource of an executable, read from the file as data: nothing of it runs, and no
// library outside the system's KnownDLLs is needed (the version API lives in version.dll).
#include <windows.h>

#include <cstring>

#include "base/utf.hpp"
#include "instalacao/copia.hpp"
#include "sistema/dll_windows.hpp"

namespace tocaviso {

std::optional<Versao> versaoDoArquivo(const std::string& exe) {
  HMODULE h = LoadLibraryExW(largo(exe).c_str(), nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!h) return std::nullopt;
  ModuloProprio modulo(h);
  HRSRC r = FindResourceW(h, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  if (!r) return std::nullopt;
  HGLOBAL g = LoadResource(h, r);
  const DWORD tamanho = SizeofResource(h, r);
  const auto* dados = static_cast<const unsigned char*>(g ? LockResource(g) : nullptr);
  if (!dados || tamanho < sizeof(VS_FIXEDFILEINFO)) return std::nullopt;
  // VS_FIXEDFILEINFO follows the block's key L"VS_VERSION_INFO" at a 4-byte boundary; its
  // signature finds it without walking the block's headers.
  for (DWORD i = 0; i + sizeof(VS_FIXEDFILEINFO) <= tamanho; i += 4) {
    VS_FIXEDFILEINFO f;
    std::memcpy(&f, dados + i, sizeof f);
    if (f.dwSignature != VS_FFI_SIGNATURE) continue;
    return Versao{
        static_cast<int>(HIWORD(f.dwFileVersionMS)), static_cast<int>(LOWORD(f.dwFileVersionMS)),
        static_cast<int>(HIWORD(f.dwFileVersionLS)), static_cast<int>(LOWORD(f.dwFileVersionLS))};
  }
  return std::nullopt;
}

}  // namespace tocaviso
