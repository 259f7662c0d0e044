// What the portable core needs of the operating system: paths, environment, files.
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
char Separador();
// a + separator + b, without doubling a separator already at the end of a.
std::string Juntar(std::string_view a, std::string_view b);
// The folder part of a path (everything before the last separator; "." when there is none).
std::string Pasta(std::string_view caminho);
// The last component of a path.
std::string NomeBase(std::string_view caminho);

// Full path of the running executable, when the system can tell.
std::optional<std::string> CaminhoExecutavel();
// The value of an environment variable; nullopt when unset.
std::optional<std::string> Ambiente(const char* nome);
Resultado<std::string> CaminhoAbsoluto(const std::string& caminho);

// Reads the whole file. *naoExiste (when given) tells "no such file" apart from other failures.
Resultado<std::string> LerArquivo(const std::string& caminho, bool* naoExiste = nullptr);
// Writes into a temporary file beside the target and replaces the target in one step, so a crash or
// power cut leaves either the old content or the new one, never a truncated file. The temporary
// file has a fixed name (path + ".tmp"): callers must not save the same path from two threads at once.
Status GravarSubstituindo(const std::string& caminho, std::string_view dados);
// Renames, replacing an existing target; on Windows the rename is written through to the disk.
Status Renomear(const std::string& de, const std::string& para);
// Deletes a file. *naoExiste (when given) is set when it was already missing.
Status Apagar(const std::string& caminho, bool* naoExiste = nullptr);
// Creates a folder and its parents, owner-only where the system honours permissions.
Status CriarPastas(const std::string& caminho);
bool Existe(const std::string& caminho);
// Last modification time of a file, as seconds since 1970 (UTC).
Resultado<int64_t> HoraModificacao(const std::string& caminho);
// Local broken-down time of seconds since 1970.
std::tm HoraLocal(int64_t segundos);
// The current local time.
std::tm Agora();

enum class Modo {
  Leitura,          // existing file, read only, shared with every other opener
  Anexar,           // created when missing, writes at the end; readers, writers and renamers allowed
  CriarTruncar,     // created or emptied; permissions read+write for the owner, read for others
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

  static Resultado<Arquivo> Abrir(const std::string& caminho, Modo modo);

  bool Aberto() const;
  Resultado<size_t> Escrever(std::string_view dados);
  // Reads up to n bytes; 0 at the end of the file.
  Resultado<size_t> Ler(char* destino, size_t n);
  Resultado<int64_t> Tamanho() const;
  // Pushes written data to the disk (FlushFileBuffers / fsync).
  Status Descarregar();
  Status Fechar();

 private:
  intptr_t h_ = -1;  // a HANDLE on Windows, a file descriptor elsewhere
};

// The message the system gives for its last error (GetLastError / errno), in the user's language.
std::string MensagemDoSistema(unsigned long codigo);

}  // namespace tocaviso::sistema
