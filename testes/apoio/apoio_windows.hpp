// Fixtures of the Windows tests: a scratch folder whose path has accents, small file helpers that
// go through the W functions, child processes, and what the screen shows of them.
#pragma once

#include <windows.h>

#include <string>

#include "base/utf.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso::teste {

class PastaAcentuada {
 public:
  PastaAcentuada() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    caminho_ = estreito(base) + "Usuário-Ação-" + std::to_string(GetCurrentProcessId()) + "-" +
               std::to_string(contador()++);
    (void)sistema::criarPastas(caminho_);
  }
  ~PastaAcentuada() { apagarArvore(largo(caminho_)); }
  const std::string& caminho() const { return caminho_; }
  std::string em(const std::string& nome) const { return caminho_ + "\\" + nome; }

 private:
  static int& contador() {
    static int n = 0;
    return n;
  }
  static void apagarArvore(const std::wstring& p) {
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((p + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        std::wstring n = d.cFileName;
        if (n == L"." || n == L"..") continue;
        std::wstring f = p + L"\\" + n;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          apagarArvore(f);
        else
          DeleteFileW(f.c_str());
      } while (FindNextFileW(h, &d));
      FindClose(h);
    }
    RemoveDirectoryW(p.c_str());
  }
  std::string caminho_;
};

inline std::string ler(const std::string& caminho) {
  return sistema::lerArquivo(caminho).valorOu("<ilegível>");
}

inline void gravar(const std::string& caminho, const std::string& dados) {
  (void)sistema::gravarSubstituindo(caminho, dados);
}

inline int64_t tamanho(const std::string& caminho) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  if (!GetFileAttributesExW(largo(caminho).c_str(), GetFileExInfoStandard, &d)) return -1;
  return (static_cast<int64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
}

// Opens a file the way another program would, with the sharing it chooses.
inline Handle abrirComPartilha(const std::string& caminho, DWORD partilha) {
  return Handle(CreateFileW(largo(caminho).c_str(), GENERIC_READ, partilha, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Under Wine without an X display no window can be made.
inline bool haJanelas() {
  HWND h = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!h) return false;
  DestroyWindow(h);
  return true;
}

// Whether a popup menu ("#32768", the system's class for them) of that process is on the screen.
inline bool menuAbertoDe(DWORD pid) {
  struct Busca {
    DWORD pid;
    bool achado = false;
  } busca{pid};
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        auto* b = reinterpret_cast<Busca*>(p);
        wchar_t classe[16] = {};
        DWORD dono = 0;
        GetWindowThreadProcessId(h, &dono);
        if (dono == b->pid && IsWindowVisible(h) && GetClassNameW(h, classe, 16) &&
            std::wstring(classe) == L"#32768")
          b->achado = true;
        return !b->achado;
      },
      reinterpret_cast<LPARAM>(&busca));
  return busca.achado;
}

// Starts `exe` with these arguments (already quoted as needed) and no standard handles, so a
// child's own error output does not clutter the test output. Returns the process handle, empty on
// failure.
inline Handle iniciarProcesso(const std::string& exe, const std::wstring& argumentos) {
  std::wstring linha = L"\"" + largo(exe) + L"\" " + argumentos;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return {};
  Handle thread(pi.hThread);
  return Handle(pi.hProcess);
}

class VariavelTemporaria {
 public:
  VariavelTemporaria(const wchar_t* nome, const std::string& valor) : nome_(nome) {
    wchar_t b[32768];
    DWORD n = GetEnvironmentVariableW(nome, b, 32768);
    if (n > 0 && n < 32768) antigo_ = std::wstring(b, n), tinha_ = true;
    SetEnvironmentVariableW(nome, largo(valor).c_str());
  }
  ~VariavelTemporaria() { SetEnvironmentVariableW(nome_, tinha_ ? antigo_.c_str() : nullptr); }

 private:
  const wchar_t* nome_;
  std::wstring antigo_;
  bool tinha_ = false;
};

}  // namespace tocaviso::teste
