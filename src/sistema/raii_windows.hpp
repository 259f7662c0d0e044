// Move-only owners of the Win32 handle kinds the program holds. Windows-only header.
#pragma once

#include <windows.h>

#include <utility>

namespace tocaviso {

// A kernel HANDLE. Both null and INVALID_HANDLE_VALUE mean "none": CreateFileW reports failure with the
// second, most other calls with the first, and closing either would be an error.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { fechar(); }
  Handle(Handle&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  Handle& operator=(Handle&& o) noexcept {
    if (this != &o) {
      fechar();
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  HANDLE get() const { return h_; }
  bool valido() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  explicit operator bool() const { return valido(); }
  HANDLE soltar() { return std::exchange(h_, nullptr); }
  // Closes now and reports CloseHandle's own result (a failed close of a written file matters).
  bool fechar() {
    if (!valido()) {
      h_ = nullptr;
      return true;
    }
    bool ok = CloseHandle(std::exchange(h_, nullptr)) != 0;
    return ok;
  }

 private:
  HANDLE h_ = nullptr;
};

// A registry key opened or created by the program (never one of the predefined roots).
class ChaveRegistro {
 public:
  ChaveRegistro() = default;
  explicit ChaveRegistro(HKEY h) : h_(h) {}
  ~ChaveRegistro() {
    if (h_) RegCloseKey(h_);
  }
  ChaveRegistro(ChaveRegistro&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
  ChaveRegistro& operator=(ChaveRegistro&& o) noexcept {
    if (this != &o) {
      if (h_) RegCloseKey(h_);
      h_ = std::exchange(o.h_, nullptr);
    }
    return *this;
  }
  ChaveRegistro(const ChaveRegistro&) = delete;
  ChaveRegistro& operator=(const ChaveRegistro&) = delete;

  HKEY get() const { return h_; }
  HKEY* receber() {
    if (h_) RegCloseKey(std::exchange(h_, nullptr));
    return &h_;
  }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HKEY h_ = nullptr;
};

}  // namespace tocaviso
