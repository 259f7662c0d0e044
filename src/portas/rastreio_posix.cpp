// Serial-port enumeration for the native build, from sysfs: the tty devices backed by hardware,
// with the USB ids and product name of the USB device above them. Serves the native tools and
// tests.
#include <filesystem>
#include <fstream>
#include <system_error>

#include "base/cadeias.hpp"
#include "portas/rastreio.hpp"

namespace tocaviso {
namespace {

namespace fs = std::filesystem;

std::string primeiraLinha(const fs::path& arquivo) {
  std::ifstream f(arquivo);
  std::string s;
  std::getline(f, s);
  return aparar(s);
}

}  // namespace

Resultado<std::vector<InfoPorta>> enumerarPortas() {
  std::error_code erro;
  fs::directory_iterator it("/sys/class/tty", erro);
  if (erro) return Erro("/sys/class/tty: " + erro.message());

  std::vector<InfoPorta> r;
  for (const fs::directory_entry& e : it) {
    fs::path dispositivo = e.path() / "device";
    if (!fs::exists(dispositivo, erro)) continue;  // consoles and pseudo-terminals have no device
    // The 8250 driver registers every possible legacy port; type 0 means no UART answered there.
    std::string nome = e.path().filename().string();
    if (nome.rfind("ttyS", 0) == 0 && primeiraLinha(e.path() / "type") == "0") continue;

    InfoPorta p;
    p.nome = "/dev/" + nome;
    p.descricao = nome;
    fs::path real = fs::canonical(dispositivo, erro);
    for (fs::path d = real; !erro && !d.empty() && d != d.root_path(); d = d.parent_path()) {
      if (fs::exists(d / "idVendor", erro)) {
        p.usb = true;
        // sysfs writes the ids in lower case; Windows instance ids, which the rest expects, in
        // upper.
        p.vid = maiusculas(primeiraLinha(d / "idVendor"));
        p.pid = maiusculas(primeiraLinha(d / "idProduct"));
        std::string produto = primeiraLinha(d / "product");
        if (!produto.empty()) p.descricao = produto + " (" + nome + ")";
        break;
      }
    }
    r.push_back(std::move(p));
  }
  return r;
}

}  // namespace tocaviso
