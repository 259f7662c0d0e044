// Test fixtures shared by the native suites: a scratch folder, an environment variable set for one
// test, a capture of the log lines, a console and a configuration for the tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "configuracao/config.hpp"
#include "diagnostico/log.hpp"

namespace tocaviso::teste {

class PastaTemporaria {
 public:
  PastaTemporaria() {
    std::string modelo = (std::filesystem::temp_directory_path() / "tocaviso-XXXXXX").string();
    caminho_ = mkdtemp(modelo.data()) ? modelo : std::string();
  }
  ~PastaTemporaria() {
    std::error_code e;
    std::filesystem::remove_all(caminho_, e);
  }
  const std::string& caminho() const { return caminho_; }
  std::string em(const std::string& nome) const { return caminho_ + "/" + nome; }

 private:
  std::string caminho_;
};

class VariavelTemporaria {
 public:
  VariavelTemporaria(const char* nome, const std::optional<std::string>& valor) : nome_(nome) {
    if (const char* v = std::getenv(nome)) antigo_ = v;
    if (valor)
      setenv(nome, valor->c_str(), 1);
    else
      unsetenv(nome);
  }
  ~VariavelTemporaria() {
    if (antigo_)
      setenv(nome_, antigo_->c_str(), 1);
    else
      unsetenv(nome_);
  }

 private:
  const char* nome_;
  std::optional<std::string> antigo_;
};

// Collects the messages logged while it lives, without their date and time prefix.
class CapturaLog {
 public:
  CapturaLog() {
    definirDestinoLog([this](std::string_view linha) {
      std::lock_guard<std::mutex> t(mu_);
      // "2026/12/30 14:05:09 " in front; a line that held a line end of its own would show here
      // as two entries.
      std::string s(linha.substr(20));
      if (!s.empty() && s.back() == '\n') s.pop_back();
      size_t i = 0;
      for (size_t j; (j = s.find('\n', i)) != std::string::npos; i = j + 1)
        linhas_.push_back(s.substr(i, j - i));
      linhas_.push_back(s.substr(i));
    });
  }
  ~CapturaLog() { definirDestinoLog(nullptr); }
  std::vector<std::string> linhas() const {
    std::lock_guard<std::mutex> t(mu_);
    return linhas_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::string> linhas_;
};

// A console for the configuration questions: reads the lines of `entrada` (the last one may lack
// its line end) and appends what is written to `saida`.
inline Terminal terminalDeTexto(std::string entrada, std::string& saida) {
  auto resto = std::make_shared<std::istringstream>(std::move(entrada));
  return Terminal{[&saida](std::string_view texto) { saida += texto; },
                  [resto]() -> std::optional<std::string> {
                    std::string linha;
                    if (!std::getline(*resto, linha)) return std::nullopt;
                    return linha;
                  }};
}

// A configuration as the shop leaves it, with the alerts going to a local address.
inline Config configTeste() {
  Config c;
  c.tenant = "loja";
  c.ddd = "11";
  c.url = "http://127.0.0.1:8080/alertas/ligacao/{numero}";
  return c;
}

inline std::string ler(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void gravar(const std::string& caminho, const std::string& dados) {
  std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
  f << dados;
}

}  // namespace tocaviso::teste
