// The current user's hive through the W registry functions; every key is an owned ChaveRegistro.
#include <windows.h>

#include <vector>

#include "base/formatar.hpp"
#include "base/utf.hpp"
#include "instalacao/integracao_windows.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

Erro erroRegistro(const char* chamada, const std::string& onde, LSTATUS codigo) {
  const TipoErro tipo = codigo == ERROR_FILE_NOT_FOUND  ? TipoErro::NaoExiste
                        : codigo == ERROR_ACCESS_DENIED ? TipoErro::Ocupado
                                                        : TipoErro::Outro;
  return Erro(tipo, formatar("%s %s: %s", chamada, onde,
                             sistema::mensagemDoSistema(static_cast<unsigned long>(codigo))));
}

class ChaveWindows : public ChaveUsuario {
 public:
  ChaveWindows(ChaveRegistro k, std::string caminho)
      : k_(std::move(k)), caminho_("HKCU\\" + std::move(caminho)) {}

  Status gravarTexto(const std::string& nome, const std::string& valor) override {
    const std::wstring w = largo(valor);
    const DWORD bytes = static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t));  // with the NUL
    const LSTATUS r = RegSetValueExW(k_.valor(), largo(nome).c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(w.c_str()), bytes);
    if (r != ERROR_SUCCESS) return erroRegistro("RegSetValueExW", onde(nome), r);
    return sucesso();
  }

  Status gravarNumero(const std::string& nome, uint32_t valor) override {
    const DWORD v = valor;
    const LSTATUS r = RegSetValueExW(k_.valor(), largo(nome).c_str(), 0, REG_DWORD,
                                     reinterpret_cast<const BYTE*>(&v), sizeof v);
    if (r != ERROR_SUCCESS) return erroRegistro("RegSetValueExW", onde(nome), r);
    return sucesso();
  }

  Resultado<std::string> lerTexto(const std::string& nome) override {
    const std::wstring n = largo(nome);
    // The value may change between the size query and the read; ask again when it grew.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
      DWORD bytes = 0;
      LSTATUS r =
          RegGetValueW(k_.valor(), nullptr, n.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
      if (r != ERROR_SUCCESS) return erroRegistro("RegGetValueW", onde(nome), r);
      std::vector<wchar_t> b(bytes / sizeof(wchar_t) + 1);
      DWORD tam = static_cast<DWORD>(b.size() * sizeof(wchar_t));
      r = RegGetValueW(k_.valor(), nullptr, n.c_str(), RRF_RT_REG_SZ, nullptr, b.data(), &tam);
      if (r == ERROR_MORE_DATA) continue;
      if (r != ERROR_SUCCESS) return erroRegistro("RegGetValueW", onde(nome), r);
      return estreito(b.data());
    }
    return erroRegistro("RegGetValueW", onde(nome), ERROR_MORE_DATA);
  }

  Resultado<uint32_t> lerNumero(const std::string& nome) override {
    DWORD v = 0, bytes = sizeof v;
    const LSTATUS r = RegGetValueW(k_.valor(), nullptr, largo(nome).c_str(), RRF_RT_REG_DWORD,
                                   nullptr, &v, &bytes);
    // A value of another type is one that must be written again, as a missing one.
    if (r == ERROR_UNSUPPORTED_TYPE) return Erro(TipoErro::NaoExiste, onde(nome));
    if (r != ERROR_SUCCESS) return erroRegistro("RegGetValueW", onde(nome), r);
    return static_cast<uint32_t>(v);
  }

  Status apagarValor(const std::string& nome) override {
    const LSTATUS r = RegDeleteValueW(k_.valor(), largo(nome).c_str());
    if (r != ERROR_SUCCESS) return erroRegistro("RegDeleteValueW", onde(nome), r);
    return sucesso();
  }

 private:
  std::string onde(const std::string& nome) const { return caminho_ + " " + citar(nome); }
  ChaveRegistro k_;
  std::string caminho_;
};

}  // namespace

Resultado<std::unique_ptr<ChaveUsuario>> RegistroWindows::abrir(const std::string& caminho,
                                                                bool criar) {
  ChaveRegistro k;
  const std::wstring c = largo(caminho);
  const REGSAM acesso = KEY_QUERY_VALUE | KEY_SET_VALUE;
  const LSTATUS r =
      criar ? RegCreateKeyExW(HKEY_CURRENT_USER, c.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              acesso, nullptr, k.receber(), nullptr)
            : RegOpenKeyExW(HKEY_CURRENT_USER, c.c_str(), 0, acesso, k.receber());
  if (r != ERROR_SUCCESS)
    return erroRegistro(criar ? "RegCreateKeyExW" : "RegOpenKeyExW", "HKCU\\" + caminho, r);
  return std::unique_ptr<ChaveUsuario>(std::make_unique<ChaveWindows>(std::move(k), caminho));
}

Status RegistroWindows::apagarArvore(const std::string& caminho) {
  // With a subkey named, RegDeleteTreeW removes that key itself too, not only what is under it.
  const LSTATUS r = RegDeleteTreeW(HKEY_CURRENT_USER, largo(caminho).c_str());
  if (r != ERROR_SUCCESS) return erroRegistro("RegDeleteTreeW", "HKCU\\" + caminho, r);
  return sucesso();
}

}  // namespace tocaviso
