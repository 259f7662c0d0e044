// Errors as values: the small result type every unit returns instead of throwing.
// An Erro carries the message the log sees, optionally the error it wraps (%w), a kind that callers
// may test instead of its text, and, for an error the user must see, a friendly text for the
// screen.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tocaviso {

// What went wrong, for callers that act on it rather than just report it.
enum class TipoErro {
  Outro,
  NaoExiste,  // the file, key, task or port is not there
  Ocupado,    // held by another program, or access refused
  Sumiu,      // was there and went away (a device pulled out)
  // Why a web request failed; codigo() holds the HTTP status for RespostaHttp.
  SemConexao,        // no route, name not found, connection refused or dropped
  TempoEsgotado,     // no answer in time
  RespostaHttp,      // the server answered with an error status
  Certificado,       // the server's certificate was refused
  EnderecoInvalido,  // the address cannot be used
};

class Erro {
 public:
  explicit Erro(std::string mensagem) : mensagem_(std::move(mensagem)) {}
  Erro(TipoErro tipo, std::string mensagem) : mensagem_(std::move(mensagem)), tipo_(tipo) {}
  // The new error's text already includes the cause's; the cause is kept so callers can inspect it,
  // and its kind carries over.
  Erro(std::string mensagem, Erro causa)
      : mensagem_(std::move(mensagem)),
        tipo_(causa.tipo()),
        codigo_(causa.codigo()),
        causa_(std::make_shared<const Erro>(std::move(causa))) {}

  const std::string& mensagem() const { return mensagem_; }
  const Erro* causa() const { return causa_.get(); }
  TipoErro tipo() const { return tipo_; }
  bool eh(TipoErro t) const { return tipo_ == t; }
  // A number that goes with the kind (an HTTP status), 0 when none; carried over like the kind.
  int codigo() const { return codigo_; }
  Erro&& comCodigo(int codigo) && {
    codigo_ = codigo;
    return std::move(*this);
  }

  // The text shown to the user, when it differs from the technical one.
  const std::string& amigavel() const { return amigavel_.empty() ? mensagem_ : amigavel_; }
  Erro&& comAmigavel(std::string texto) && {
    amigavel_ = std::move(texto);
    return std::move(*this);
  }

 private:
  std::string mensagem_;
  std::string amigavel_;
  TipoErro tipo_ = TipoErro::Outro;
  int codigo_ = 0;
  std::shared_ptr<const Erro> causa_;
};

// A value or an error. Resultado<void> is the plain success-or-error status.
template <class T>
class [[nodiscard]] Resultado {
 public:
  Resultado(T valor) : v_(std::move(valor)) {}   // NOLINT: implicit on purpose, like a return value
  Resultado(Erro erro) : v_(std::move(erro)) {}  // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& valor() & { return std::get<0>(v_); }
  const T& valor() const& { return std::get<0>(v_); }
  T&& valor() && { return std::get<0>(std::move(v_)); }
  const Erro& erro() const { return std::get<1>(v_); }

  T valorOu(T alternativa) const { return ok() ? std::get<0>(v_) : std::move(alternativa); }

 private:
  std::variant<T, Erro> v_;
};

template <>
class [[nodiscard]] Resultado<void> {
 public:
  Resultado() = default;
  Resultado(Erro erro) : e_(std::move(erro)) {}  // NOLINT

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Erro& erro() const { return *e_; }

 private:
  std::optional<Erro> e_;
};

using Status = Resultado<void>;

inline Status sucesso() { return {}; }

}  // namespace tocaviso
