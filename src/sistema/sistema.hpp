// What the portable core needs of the operating system: paths, environment, files, local time and
// the system's error texts.
// Paths are UTF-8 everywhere; sistema_windows.cpp converts to UTF-16 at the Win32 boundary, so a
// profile such as C:\Users\Usuário works. sistema_posix.cpp serves the native tests.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "base/resultado.hpp"

namespace tocaviso::sistema {

// The path separator of the system: '\\' on Windows, '/' elsewhere.
char separador();
// a + separator + b, without doubling a separator already at the end of a.
std::string juntar(std::string_view a, std::string_view b);
// The folder part of a path (everything before the last separator; "." when there is none).
std::string pasta(std::string_view caminho);
// The last component of a path.
std::string nomeBase(std::string_view caminho);

// Full path of the running executable, when the system can tell.
std::optional<std::string> caminhoExecutavel();
// The value of an environment variable; nullopt when unset.
std::optional<std::string> ambiente(const char* nome);
Resultado<std::string> caminhoAbsoluto(const std::string& caminho);

// Reads the whole file. A missing file fails with the kind TipoErro::NaoExiste.
Resultado<std::string> lerArquivo(const std::string& caminho);
// Writes into a temporary file beside the target and replaces the target in one step, so a crash or
// power cut leaves either the old content or the new one, never a truncated file. The temporary
// file has a fixed name (path + ".tmp"): callers must not save the same path from two threads at
// once.
Status gravarSubstituindo(const std::string& caminho, std::string_view dados);
// Renames, replacing an existing target; on Windows the rename is written through to the disk.
Status renomear(const std::string& de, const std::string& para);
// Deletes a file; one already missing fails with the kind TipoErro::NaoExiste.
Status apagar(const std::string& caminho);
// Creates a folder and its parents, owner-only where the system honours permissions.
Status criarPastas(const std::string& caminho);
bool existe(const std::string& caminho);
// Last modification time of a file, as seconds since 1970 (UTC).
Resultado<int64_t> horaModificacao(const std::string& caminho);
// Local broken-down time of seconds since 1970.
std::tm horaLocal(int64_t segundos);
// The local time now (log lines, the time of the last call, the Toptron clock).
std::tm horaLocal();

enum class Modo {
  Leitura,       // existing file, read only, shared with every other opener
  Anexar,        // created when missing, writes at the end; readers, writers and renamers allowed
  CriarTruncar,  // created or emptied; permissions read+write for the owner, read for others
  CriarTruncarDono  // same, owner-only
};

// An open file, closed when the object goes. Move-only.
class Arquivo {
 public:
  Arquivo() = default;
  ~Arquivo();
  Arquivo(Arquivo&& o) noexcept;
  Arquivo& operator=(Arquivo&& o) noexcept;
  Arquivo(const Arquivo&) = delete;
  Arquivo& operator=(const Arquivo&) = delete;

  static Resultado<Arquivo> abrir(const std::string& caminho, Modo modo);

  bool aberto() const;
  // Writes all of `dados`; on a failure part-way (a full disk), `antesDoErro` gets how many bytes
  // went in first.
  Resultado<size_t> escrever(std::string_view dados, size_t* antesDoErro = nullptr);
  // Reads up to n bytes; 0 at the end of the file.
  Resultado<size_t> ler(char* destino, size_t n);
  Resultado<int64_t> tamanho() const;
  // Cuts the file back to `tamanho` bytes (also a file opened to append).
  Status encurtar(int64_t tamanho);
  // Pushes written data to the disk (FlushFileBuffers / fsync).
  Status descarregar();
  Status fechar();

 private:
  intptr_t h_ = -1;  // a HANDLE on Windows, a file descriptor elsewhere
};

// The message the system gives for its last error (GetLastError / errno), in the user's language.
std::string mensagemDoSistema(unsigned long codigo);
// The message for a code from the message table of a loaded module, then from the system's: on
// Windows the codes of some libraries (winhttp.dll) are only in their own DLL. Empty when neither
// has one. Elsewhere modules carry no messages, and this is the system's text.
std::string mensagemDoModulo(const char* modulo, unsigned long codigo);

}  // namespace tocaviso::sistema
