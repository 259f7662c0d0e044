// The system facade on POSIX, for the native build and its tests.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/formatar.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso::sistema {
namespace {

// Carries out path, environment, time and file operations with plain POSIX calls, turning errno
// into an error value where the call fails. Path failures from a system call go through erroDe,
// which adds the operation, the path and a kind that callers can branch on; those on an open
// descriptor carry just the operation and the system's text. An open file begins in abrir, which
// stores the descriptor in the object, and ends in fechar, which the destructor also calls.
TipoErro tipoDe(int codigo) {
  if (codigo == ENOENT || codigo == ENOTDIR) return TipoErro::NaoExiste;
  if (codigo == EACCES || codigo == EPERM || codigo == EBUSY || codigo == EWOULDBLOCK)
    return TipoErro::Ocupado;
  if (codigo == EIO || codigo == ENXIO || codigo == ENODEV) return TipoErro::Sumiu;
  return TipoErro::Outro;
}

Erro erroDe(const char* op, const std::string& caminho, int codigo) {
  return Erro(tipoDe(codigo), formatar("%s %s: %s", op, caminho, std::strerror(codigo)));
}

}  // namespace

char separador() { return '/'; }

std::string mensagemDoSistema(unsigned long codigo) {
  return std::strerror(static_cast<int>(codigo));
}

std::string mensagemDoModulo(const char*, unsigned long codigo) {
  return mensagemDoSistema(codigo);
}

std::optional<std::string> caminhoExecutavel() {
  char b[PATH_MAX];
  // readlink writes no terminator, so the string below is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", b, sizeof b - 1);
  if (n <= 0) return std::nullopt;
  return std::string(b, static_cast<size_t>(n));
}

std::optional<std::string> ambiente(const char* nome) {
  const char* v = std::getenv(nome);
  if (!v) return std::nullopt;
  return std::string(v);
}

Resultado<std::string> caminhoAbsoluto(const std::string& caminho) {
  // An absolute path comes back as it is and a relative one is put after the current folder;
  // neither has its "." or ".." parts resolved.
  if (!caminho.empty() && caminho[0] == '/') return caminho;
  char b[PATH_MAX];
  if (!getcwd(b, sizeof b)) return erroDe("getcwd", caminho, errno);
  return juntar(b, caminho);
}

Resultado<std::string> lerArquivo(const std::string& caminho) {
  auto a = Arquivo::abrir(caminho, Modo::Leitura);
  if (!a) return a.erro();
  std::string dados;
  char b[65536];
  for (;;) {
    auto n = a.valor().ler(b, sizeof b);
    // Whatever was read before the failure is dropped, and the destructor of the open file closes
    // the descriptor on each way out.
    if (!n) return n.erro();
    if (n.valor() == 0) break;
    dados.append(b, n.valor());
  }
  return dados;
}

Status renomear(const std::string& de, const std::string& para) {
  if (std::rename(de.c_str(), para.c_str()) != 0) return erroDe("rename", de, errno);
  return sucesso();
}

Status apagar(const std::string& caminho) {
  if (unlink(caminho.c_str()) != 0) return erroDe("remove", caminho, errno);
  return sucesso();
}

Status criarPastas(const std::string& caminho) {
  if (caminho.empty()) return Erro("mkdir: caminho vazio");
  std::string parcial;
  size_t i = 0;
  // Creates each prefix from the top down. For "/a/b" the first prefix is empty and skipped, then
  // come "/a" and "/a/b"; i is then 5, past the size of 4, and the loop ends.
  while (i <= caminho.size()) {
    size_t j = caminho.find('/', i);
    if (j == std::string::npos) j = caminho.size();
    parcial = caminho.substr(0, j);
    i = j + 1;
    if (parcial.empty()) continue;
    // EEXIST is the normal case for parents already there, which keep their permissions; 0700
    // applies to the folders created here.
    if (mkdir(parcial.c_str(), 0700) != 0 && errno != EEXIST)
      return erroDe("mkdir", parcial, errno);
  }
  // mkdir also gives EEXIST when a plain file has the name, so success is declared after checking
  // that the full path is a folder.
  struct stat st {};
  if (stat(caminho.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return erroDe("mkdir", caminho, ENOTDIR);
  return sucesso();
}

bool existe(const std::string& caminho) {
  struct stat st {};
  return stat(caminho.c_str(), &st) == 0;
}

Resultado<int64_t> horaModificacao(const std::string& caminho) {
  struct stat st {};
  if (stat(caminho.c_str(), &st) != 0) return erroDe("stat", caminho, errno);
  return static_cast<int64_t>(st.st_mtime);
}

std::tm horaLocal(int64_t segundos) {
  std::time_t t = static_cast<std::time_t>(segundos);
  std::tm r{};
  localtime_r(&t, &r);
  return r;
}

Resultado<Arquivo> Arquivo::abrir(const std::string& caminho, Modo modo) {
  int flags = O_CLOEXEC;
  // The system uses these permissions when the call creates the file, less the bits in the umask.
  mode_t permissoes = 0644;
  switch (modo) {
    case Modo::Leitura:
      flags |= O_RDONLY;
      break;
    case Modo::Anexar:
      flags |= O_WRONLY | O_CREAT | O_APPEND;
      break;
    case Modo::CriarTruncar:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case Modo::CriarTruncarDono:
      flags |= O_WRONLY | O_CREAT | O_TRUNC;
      permissoes = 0600;
      break;
  }
  int fd = ::open(caminho.c_str(), flags, permissoes);
  if (fd < 0) return erroDe("open", caminho, errno);
  Arquivo a;
  a.h_ = fd;
  return a;
}

Resultado<size_t> Arquivo::escrever(std::string_view dados, size_t* antesDoErro) {
  size_t feito = 0;
  while (feito < dados.size()) {
    // write may accept just part of the data, so each round continues after the bytes already in:
    // of 10 bytes, a first write of 4 leaves 6 from offset 4. An empty input makes no call and
    // returns 0.
    ssize_t n = ::write(static_cast<int>(h_), dados.data() + feito, dados.size() - feito);
    if (n < 0) {
      // A signal interrupted the call before it wrote anything; the same piece is tried again.
      if (errno == EINTR) continue;
      if (antesDoErro) *antesDoErro = feito;
      return Erro(formatar("write: %s", std::strerror(errno)));
    }
    feito += static_cast<size_t>(n);
  }
  return feito;
}

Resultado<size_t> Arquivo::ler(char* destino, size_t n) {
  for (;;) {
    ssize_t r = ::read(static_cast<int>(h_), destino, n);
    // A short read is returned as it is, so a caller that wants the whole file repeats until it
    // gets 0, as lerArquivo does.
    if (r >= 0) return static_cast<size_t>(r);
    if (errno != EINTR) return Erro(formatar("read: %s", std::strerror(errno)));
  }
}

Resultado<int64_t> Arquivo::tamanho() const {
  struct stat st {};
  if (fstat(static_cast<int>(h_), &st) != 0)
    return Erro(formatar("stat: %s", std::strerror(errno)));
  return static_cast<int64_t>(st.st_size);
}

Status Arquivo::encurtar(int64_t tamanho) {
  if (::ftruncate(static_cast<int>(h_), static_cast<off_t>(tamanho)) != 0)
    return Erro(formatar("truncate: %s", std::strerror(errno)));
  return sucesso();
}

Status Arquivo::descarregar() {
  if (::fsync(static_cast<int>(h_)) != 0) return Erro(formatar("fsync: %s", std::strerror(errno)));
  return sucesso();
}

Status Arquivo::fechar() {
  if (h_ < 0) return sucesso();
  int fd = static_cast<int>(h_);
  // Cleared before the close, whatever its outcome: a second fechar, or the destructor, must not
  // close a number that may by then belong to another file.
  h_ = -1;
  if (::close(fd) != 0) return Erro(formatar("close: %s", std::strerror(errno)));
  return sucesso();
}

}  // namespace tocaviso::sistema
