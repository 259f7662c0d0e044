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
  NaoExiste,      // the file, key, task or port is not there
  Ocupado,        // held by another program, or access refused
  Sumiu,          // was there and went away (a device pulled out)
  TempoEsgotado,  // no answer in time (a helper process, a system service)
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
        causa_(std::make_shared<const Erro>(std::move(causa))) {}

  const std::string& mensagem() const { return mensagem_; }
  const Erro* causa() const { return causa_.get(); }
  TipoErro tipo() const { return tipo_; }
  bool eh(TipoErro t) const { return tipo_ == t; }

  // The text shown to the user, when it differs from the technical one.
  const std::string& amigavel() const { return amigavel_.empty() ? mensagem_ : amigavel_; }
  // Whether the error has a text for the screen of its own (the technical one may be the
  // system's, in its language).
  bool temAmigavel() const { return !amigavel_.empty(); }
  Erro&& comAmigavel(std::string texto) && {
    amigavel_ = std::move(texto);
    return std::move(*this);
  }

 private:
  std::string mensagem_;
  std::string amigavel_;
  TipoErro tipo_ = TipoErro::Outro;
  std::shared_ptr<const Erro> causa_;
};

// A value or an error. Resultado<void> is the plain success-or-error status. A unit whose callers
// act on a failure of its own kind (the web client's) returns that instead of an Erro.
template <class T, class E = Erro>
class [[nodiscard]] Resultado {
 public:
  Resultado(T valor) : v_(std::move(valor)) {}  // NOLINT: implicit on purpose, like a return value
  Resultado(E erro) : v_(std::move(erro)) {}    // NOLINT

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& valor() & { return std::get<0>(v_); }
  const T& valor() const& { return std::get<0>(v_); }
  T&& valor() && { return std::get<0>(std::move(v_)); }
  const E& erro() const { return std::get<1>(v_); }

  T valorOu(T alternativa) const { return ok() ? std::get<0>(v_) : std::move(alternativa); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Resultado<void, E> {
 public:
  Resultado() = default;
  Resultado(E erro) : e_(std::move(erro)) {}  // NOLINT

  bool ok() const { return !e_.has_value(); }
  explicit operator bool() const { return ok(); }
  const E& erro() const { return *e_; }

 private:
  std::optional<E> e_;
};

using Status = Resultado<void>;

inline Status sucesso() { return {}; }

}  // namespace tocaviso
