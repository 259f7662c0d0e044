// The system facade on Win32: every path crosses as UTF-16 through the W functions, so folders with
// accents (C:\Users\Usuário) work. Error texts carry the system's own message.
#include <windows.h>

#include <algorithm>
#include <ctime>
#include <cwchar>
#include <vector>

#include "base/cadeias.hpp"
#include "base/formatar.hpp"
#include "base/utf.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso::sistema {
namespace {

// Serves paths, environment, time and files through Win32 calls. Text of unknown length is fetched
// by asking for its size first or by growing a buffer until it fits. Failures take GetLastError
// where the call fails; with a path, erroDe adds it and sorts the code into a kind that callers
// can branch on. An Arquivo holds its HANDLE as an integer from abrir until fechar, and comoHandle
// turns it back for each call in between.
TipoErro tipoDe(DWORD codigo) {
  switch (codigo) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return TipoErro::NaoExiste;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return TipoErro::Ocupado;
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_NOT_READY:
    case ERROR_BAD_COMMAND:
    case ERROR_GEN_FAILURE:
      return TipoErro::Sumiu;
    default:
      return TipoErro::Outro;
  }
}

// The code arrives as an argument, already read from GetLastError, because the formatting and the
// message lookup here may themselves change the thread's last error.
Erro erroDe(const char* op, const std::string& caminho, DWORD codigo) {
  return Erro(tipoDe(codigo), formatar("%s %s: %s", op, caminho, mensagemDoSistema(codigo)));
}

HANDLE comoHandle(intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// FormatMessageW's text for a code, from the module's table first when one is given, then the
// system's; without the line break it ends with. Empty when there is none.
std::string textoFormatado(HMODULE modulo, DWORD codigo) {
  // Receives the buffer that FormatMessageW allocates. Inserts are ignored in the call because no
  // arguments are passed that could fill placeholders such as %1.
  MemoriaLocal texto;
  const DWORD origem = modulo ? FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM
                              : FORMAT_MESSAGE_FROM_SYSTEM;
  // With ALLOCATE_BUFFER the buffer argument is where the system stores its own allocation.
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | origem | FORMAT_MESSAGE_IGNORE_INSERTS,
                     modulo, codigo, 0, reinterpret_cast<wchar_t*>(texto.receber()), 0, nullptr);
  if (!n || !texto) return {};
  const std::string r = estreito(std::wstring_view(static_cast<const wchar_t*>(texto.valor()), n));
  return aparar(r);
}

// FILETIME counts 100 ns ticks since 1601; Unix time starts 11644473600 s later.
int64_t segundosUnix(const FILETIME& ft) {
  // The two 32-bit halves are joined before the division, which drops fractions of a second:
  // 116444736015000000 ticks give 11644473601 s, and so Unix time 1. The subtraction is signed, so
  // times before 1970 come out negative.
  ULARGE_INTEGER u;
  u.LowPart = ft.dwLowDateTime;
  u.HighPart = ft.dwHighDateTime;
  return static_cast<int64_t>(u.QuadPart / 10000000ULL) - 11644473600LL;
}

}  // namespace

char separador() { return '\\'; }

std::string mensagemDoSistema(unsigned long codigo) {
  std::string r = textoFormatado(nullptr, codigo);
  // Codes without a text still get a message with their number, so error lines built from this are
  // not left blank.
  if (r.empty()) r = formatar("erro %d do Windows", static_cast<int64_t>(codigo));
  return r;
}

std::string mensagemDoModulo(const char* modulo, unsigned long codigo) {
  // Finds the module only if the process has already loaded it, and loads nothing; otherwise the
  // system's table alone is searched.
  HMODULE h = GetModuleHandleW(largo(modulo).c_str());
  return h ? textoFormatado(h, codigo) : textoFormatado(nullptr, codigo);
}

std::optional<std::string> caminhoExecutavel() {
  std::vector<wchar_t> b(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, b.data(), static_cast<DWORD>(b.size()));
    if (n == 0) return std::nullopt;
    // A path that does not fit is cut and the call returns the full buffer size, so only a smaller
    // count proves that the path is whole.
    if (n < b.size()) return estreito(std::wstring_view(b.data(), n));
    // The buffer doubles from 260 characters through 520 and 1040 up to 33280; that last size is
    // still tried once before giving up, as Windows paths stay within about 32767 characters.
    if (b.size() >= 32768) return std::nullopt;
    b.resize(b.size() * 2);
  }
}

std::optional<std::string> ambiente(const char* nome) {
  std::wstring n = largo(nome);
  // Without a buffer the call returns the size including the terminator, and with one the length
  // without it: for the value "abc", 4 and then 3.
  DWORD tamanho = GetEnvironmentVariableW(n.c_str(), nullptr, 0);
  if (tamanho == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::string();
  }
  std::vector<wchar_t> b(tamanho);
  DWORD lido = GetEnvironmentVariableW(n.c_str(), b.data(), tamanho);
  // A variable that is set but empty copies no characters, and one that grew between the two calls
  // no longer fits; both give an empty string, not nullopt.
  if (lido == 0 || lido >= tamanho) return std::string();
  return estreito(std::wstring_view(b.data(), lido));
}

Resultado<std::string> caminhoAbsoluto(const std::string& caminho) {
  std::wstring w = largo(caminho);
  // The size returned here counts the terminator and the length from the second call does not: for
  // C:\a, 5 and then 4. That is why m must stay below n.
  DWORD n = GetFullPathNameW(w.c_str(), 0, nullptr, nullptr);
  if (n == 0) return erroDe("GetFullPathName", caminho, GetLastError());
  std::vector<wchar_t> b(n);
  DWORD m = GetFullPathNameW(w.c_str(), n, b.data(), nullptr);
  if (m == 0 || m >= n) return erroDe("GetFullPathName", caminho, GetLastError());
  return estreito(std::wstring_view(b.data(), m));
}

Resultado<std::string> lerArquivo(const std::string& caminho) {
  // Sharing everything lets a file be read while another handle writes, renames or deletes it.
  Handle h(CreateFileW(largo(caminho).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return erroDe("open", caminho, GetLastError());
  std::string dados;
  char b[65536];
  for (;;) {
    DWORD lido = 0;
    if (!ReadFile(h.valor(), b, sizeof b, &lido, nullptr))
      return erroDe("read", caminho, GetLastError());
    // A successful read of zero bytes marks the end of the file.
    if (lido == 0) break;
    dados.append(b, lido);
  }
  return dados;
}

Status renomear(const std::string& de, const std::string& para) {
  // Write-through: the rename is on the disk when this returns, which the replace-by-rename of
  // the configuration relies on.
  if (!MoveFileExW(largo(de).c_str(), largo(para).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return erroDe("rename", de, GetLastError());
  return sucesso();
}

Status apagar(const std::string& caminho) {
  if (!DeleteFileW(largo(caminho).c_str())) return erroDe("remove", caminho, GetLastError());
  return sucesso();
}

Status criarPastas(const std::string& caminho) {
  if (caminho.empty()) return Erro("mkdir: caminho vazio");
  std::wstring w = largo(caminho);
  // An existing folder ends the work at once, which also stops the recursion at the nearest
  // ancestor that exists. Something else under that name is an error.
  DWORD atributos = GetFileAttributesW(w.c_str());
  if (atributos != INVALID_FILE_ATTRIBUTES) {
    if (atributos & FILE_ATTRIBUTE_DIRECTORY) return sucesso();
    return erroDe("mkdir", caminho, ERROR_ALREADY_EXISTS);
  }
  // Parents come first: C:\a\b asks for C:\a, which asks for C:\. The root is its own parent, and
  // a bare relative name has the parent ".", so the recursion ends there even when nothing exists.
  // A folder that someone else creates in the meantime is accepted below.
  std::string pai = pasta(caminho);
  if (pai != caminho && pai != "." && !pai.empty()) {
    auto r = criarPastas(pai);
    if (!r) return r;
  }
  // Under the user's own profile the inherited ACL already keeps others out; there is no 0700 to
  // ask.
  if (!CreateDirectoryW(w.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    return erroDe("mkdir", caminho, GetLastError());
  return sucesso();
}

bool existe(const std::string& caminho) {
  // Folders count as well as files, and a failed query of any kind reads as absent.
  return GetFileAttributesW(largo(caminho).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Resultado<int64_t> horaModificacao(const std::string& caminho) {
  WIN32_FILE_ATTRIBUTE_DATA d{};
  if (!GetFileAttributesExW(largo(caminho).c_str(), GetFileExInfoStandard, &d))
    return erroDe("stat", caminho, GetLastError());
  return segundosUnix(d.ftLastWriteTime);
}

std::tm horaLocal(int64_t segundos) {
  std::time_t t = static_cast<std::time_t>(segundos);
  std::tm r{};
  // The Windows function takes the result first and the time second, the reverse of localtime_r.
  localtime_s(&r, &t);
  return r;
}

Resultado<Arquivo> Arquivo::abrir(const std::string& caminho, Modo modo) {
  // These defaults are the ones for the two truncating modes; the other modes replace both.
  DWORD acesso = GENERIC_WRITE, criacao = CREATE_ALWAYS;
  // Readers (Notepad, support staff) and our own rotation rename must never be locked out.
  DWORD partilha = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  switch (modo) {
    case Modo::Leitura:
      acesso = GENERIC_READ;
      criacao = OPEN_EXISTING;
      break;
    case Modo::Anexar:
      // With the append right and no general write right, the system puts each write at the
      // current end of the file, even when other handles write to it too. The same choice is why
      // encurtar needs another handle.
      acesso = FILE_APPEND_DATA;
      criacao = OPEN_ALWAYS;
      break;
    case Modo::CriarTruncar:
    // Both modes open alike: no security descriptor is passed, so a new file takes its access
    // rights from the folder.
    case Modo::CriarTruncarDono:
      break;
  }
  HANDLE h = CreateFileW(largo(caminho).c_str(), acesso, partilha, nullptr, criacao,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure with INVALID_HANDLE_VALUE, not null. As an integer that is -1, the
  // value that stands for no file in h_.
  if (h == INVALID_HANDLE_VALUE) return erroDe("open", caminho, GetLastError());
  Arquivo a;
  a.h_ = reinterpret_cast<intptr_t>(h);
  return a;
}

Resultado<size_t> Arquivo::escrever(std::string_view dados, size_t* antesDoErro) {
  size_t feito = 0;
  // Captures the count by reference, so the caller gets the bytes written up to the moment of the
  // failure. On success antesDoErro is left untouched.
  auto falha = [&](Erro e) {
    if (antesDoErro) *antesDoErro = feito;
    return e;
  };
  while (feito < dados.size()) {
    // WriteFile takes a 32-bit length, so each call is given at most 1 GiB; a length of 4 GiB cast
    // directly would become 0. 3 GiB go out in at least three calls.
    DWORD pedaco = static_cast<DWORD>(std::min<size_t>(dados.size() - feito, 1u << 30));
    DWORD escrito = 0;
    if (!WriteFile(comoHandle(h_), dados.data() + feito, pedaco, &escrito, nullptr))
      return falha(Erro(formatar("write: %s", mensagemDoSistema(GetLastError()))));
    // Without this a call that succeeds but writes nothing would repeat forever.
    if (escrito == 0) return falha(Erro("write: nada foi gravado"));
    feito += escrito;
  }
  return feito;
}

Resultado<size_t> Arquivo::ler(char* destino, size_t n) {
  DWORD lido = 0;
  // One call reads at most 1 GiB even when n is larger; a short count is not the end of the file,
  // only 0 is.
  DWORD pedaco = static_cast<DWORD>(std::min<size_t>(n, 1u << 30));
  if (!ReadFile(comoHandle(h_), destino, pedaco, &lido, nullptr))
    return Erro(formatar("read: %s", mensagemDoSistema(GetLastError())));
  return static_cast<size_t>(lido);
}

Resultado<int64_t> Arquivo::tamanho() const {
  LARGE_INTEGER t{};
  if (!GetFileSizeEx(comoHandle(h_), &t))
    return Erro(formatar("stat: %s", mensagemDoSistema(GetLastError())));
  return static_cast<int64_t>(t.QuadPart);
}

Status Arquivo::encurtar(int64_t tamanho) {
  // A handle opened to append has no right to set the end of the file: a second handle to the same
  // file, not to the path (which a rotation may have moved), takes it.
  Handle escrita(ReOpenFile(comoHandle(h_), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0));
  if (!escrita) return Erro(formatar("reopen: %s", mensagemDoSistema(GetLastError())));
  FILE_END_OF_FILE_INFO fim{};
  // Sets the length directly, without moving a file pointer. A value beyond the current end would
  // lengthen the file instead of cutting it.
  fim.EndOfFile.QuadPart = tamanho;
  if (!SetFileInformationByHandle(escrita.valor(), FileEndOfFileInfo, &fim, sizeof fim))
    return Erro(formatar("truncate: %s", mensagemDoSistema(GetLastError())));
  return sucesso();
}

Status Arquivo::descarregar() {
  if (!FlushFileBuffers(comoHandle(h_)))
    return Erro(formatar("flush: %s", mensagemDoSistema(GetLastError())));
  return sucesso();
}

Status Arquivo::fechar() {
  if (h_ == -1) return sucesso();
  HANDLE h = comoHandle(h_);
  // Forgotten before closing, so that neither a second fechar nor the destructor closes the same
  // handle value again, even if the close fails.
  h_ = -1;
  if (!CloseHandle(h)) return Erro(formatar("close: %s", mensagemDoSistema(GetLastError())));
  return sucesso();
}

}  // namespace tocaviso::sistema
