// Errors as values: the small result type every unit returns instead of throwing.
// An Erro carries the message the user or the log sees, and optionally the error it wraps (%w).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tocaviso {

class Erro {
 public:
  explicit Erro(std::string mensagem) : mensagem_(std::move(mensagem)) {}
  // The new error's text already includes the cause's; the cause is kept so callers can inspect it.
  Erro(std::string mensagem, Erro causa)
      : mensagem_(std::move(mensagem)), causa_(std::make_shared<const Erro>(std::move(causa))) {}

  const std::string& mensagem() const { return mensagem_; }
  const Erro* causa() const { return causa_.get(); }

 private:
  std::string mensagem_;
  std::shared_ptr<const Erro> causa_;
};

// A value or an error. Resultado<void> is the plain success-or-error status.
template <class T>
class [[nodiscard]] Resultado {
 public:
  Resultado(T valor) : v_(std::move(valor)) {}  // NOLINT: implicit on purpose, like a return value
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
