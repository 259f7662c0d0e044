// Move-only owners of the Win32 handle kinds the program holds, all made from one template: a
// handle type and the rule that releases it. Windows-only header. Copying is deleted; release never
// depends on reaching the end of a function.
#pragma once

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>
#include <setupapi.h>
#include <winhttp.h>

#include <utility>

#include "sistema/winhttp_windows.hpp"

namespace tocaviso {

// One owned handle. `Regra` says what "none" is (`nulo`), which values are no handle at all
// (`valido`) and how one is given back (`liberar`, returning whether the system accepted it).
template <class Regra>
class Posse {
 public:
  using Tipo = typename Regra::Tipo;

  Posse() = default;
  explicit Posse(Tipo h) : h_(h) {}
  ~Posse() { (void)fechar(); }
  Posse(Posse&& o) noexcept : h_(std::exchange(o.h_, Regra::nulo())) {}
  Posse& operator=(Posse&& o) noexcept {
    if (this != &o) {
      (void)fechar();
      h_ = std::exchange(o.h_, Regra::nulo());
    }
    return *this;
  }
  Posse(const Posse&) = delete;
  Posse& operator=(const Posse&) = delete;

  Tipo valor() const { return h_; }
  bool valido() const { return Regra::valido(h_); }
  explicit operator bool() const { return valido(); }
  // Gives the handle up without releasing it.
  Tipo soltar() { return std::exchange(h_, Regra::nulo()); }
  // For calls that hand a handle back through a pointer: what was held is released first.
  Tipo* receber() {
    (void)fechar();
    return &h_;
  }
  // Releases now and reports the system's own result (a failed close of a written file matters).
  bool fechar() {
    Tipo h = std::exchange(h_, Regra::nulo());
    return Regra::valido(h) ? Regra::liberar(h) : true;
  }

 private:
  Tipo h_ = Regra::nulo();
};

namespace regras {

// A kernel HANDLE. Both null and INVALID_HANDLE_VALUE mean "none": CreateFileW reports failure with
// the second, most other calls with the first, and closing either would be an error.
struct Kernel {
  using Tipo = HANDLE;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static bool liberar(Tipo h) { return CloseHandle(h) != 0; }
};

// A registry key opened or created by the program, never one of the predefined roots.
struct Registro {
  using Tipo = HKEY;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) { return RegCloseKey(h) == ERROR_SUCCESS; }
};

// A WinHTTP session, connection or request. Closing a connection or request also releases what the
// session pools for it, and a close from another thread makes a pending call on it return. A handle
// exists only once winhttp.dll is loaded, so its close function is there.
struct Internet {
  using Tipo = HINTERNET;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) {
    const Resultado<sistema::WinHttp>& w = sistema::winHttp();
    return w && w.valor().fechar(h) != FALSE;
  }
};

// The device information set of SetupDiGetClassDevsW. Failure is reported with
// INVALID_HANDLE_VALUE, never null.
struct Dispositivos {
  using Tipo = HDEVINFO;
  static Tipo nulo() { return INVALID_HANDLE_VALUE; }
  static bool valido(Tipo h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static bool liberar(Tipo h) { return SetupDiDestroyDeviceInfoList(h) != FALSE; }
};

// A window the program created; destroyed on the thread that owns it.
struct Janela {
  using Tipo = HWND;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) { return DestroyWindow(h) != FALSE; }
};

// A menu not attached to a window (a popup built for TrackPopupMenu).
struct Menu {
  using Tipo = HMENU;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) { return DestroyMenu(h) != FALSE; }
};

// A memory DC from CreateCompatibleDC. A DC from GetDC is released with ReleaseDC instead: see
// DcTela.
struct DcMemoria {
  using Tipo = HDC;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) { return DeleteDC(h) != FALSE; }
};

// A GDI object the program created (bitmap, DIB section, brush, font), deselected before release.
struct Gdi {
  using Tipo = HGDIOBJ;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) { return DeleteObject(h) != FALSE; }
};

// An icon made by CreateIconIndirect or LoadImage without LR_SHARED.
struct Icone {
  using Tipo = HICON;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) { return DestroyIcon(h) != FALSE; }
};

// Memory the system allocated for the caller with LocalAlloc (FormatMessageW's
// FORMAT_MESSAGE_ALLOCATE_BUFFER). LocalFree reports success with null.
struct Local {
  using Tipo = HLOCAL;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) { return LocalFree(h) == nullptr; }
};

// Movable memory from GlobalAlloc (the clipboard's text until the clipboard takes it).
struct Global {
  using Tipo = HGLOBAL;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) { return GlobalFree(h) == nullptr; }
};

// A thread-pool timer. Before it goes, it is stopped and a callback already running is waited for,
// so whatever the callback touches may go right after.
struct TemporizadorPool {
  using Tipo = PTP_TIMER;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) {
    SetThreadpoolTimer(h, nullptr, 0, 0);
    WaitForThreadpoolTimerCallbacks(h, TRUE);
    CloseThreadpoolTimer(h);
    return true;
  }
};

// A private thread pool of CreateThreadpool.
struct PoolThreads {
  using Tipo = PTP_POOL;
  static Tipo nulo() { return nullptr; }
  static bool valido(Tipo h) { return h != nullptr; }
  static bool liberar(Tipo h) {
    CloseThreadpool(h);
    return true;
  }
};

}  // namespace regras

using Handle = Posse<regras::Kernel>;
using ChaveRegistro = Posse<regras::Registro>;
using HandleInternet = Posse<regras::Internet>;
using ConjuntoDispositivos = Posse<regras::Dispositivos>;
using JanelaPropria = Posse<regras::Janela>;
using MenuProprio = Posse<regras::Menu>;
using DcMemoria = Posse<regras::DcMemoria>;
using ObjetoGdi = Posse<regras::Gdi>;
using IconeProprio = Posse<regras::Icone>;
using MemoriaLocal = Posse<regras::Local>;
using MemoriaGlobal = Posse<regras::Global>;
using TemporizadorPool = Posse<regras::TemporizadorPool>;
using PoolThreads = Posse<regras::PoolThreads>;

// The screen DC of GetDC(nullptr) or of a window, given back with ReleaseDC to the same window.
class DcTela {
 public:
  explicit DcTela(HWND janela) : janela_(janela), dc_(GetDC(janela)) {}
  ~DcTela() {
    if (dc_) ReleaseDC(janela_, dc_);
  }
  DcTela(const DcTela&) = delete;
  DcTela& operator=(const DcTela&) = delete;
  HDC valor() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND janela_;
  HDC dc_;
};

// A GDI object selected into a DC for the life of this value; the previous one goes back after.
class Selecao {
 public:
  Selecao(HDC dc, HGDIOBJ objeto) : dc_(dc), anterior_(SelectObject(dc, objeto)) {}
  ~Selecao() {
    if (anterior_ && anterior_ != HGDI_ERROR) SelectObject(dc_, anterior_);
  }
  Selecao(const Selecao&) = delete;
  Selecao& operator=(const Selecao&) = delete;

 private:
  HDC dc_;
  HGDIOBJ anterior_;
};

// A COM interface pointer: one reference, released once.
template <class I>
class Com {
 public:
  Com() = default;
  explicit Com(I* p) : p_(p) {}
  ~Com() { soltarReferencia(); }
  Com(Com&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Com& operator=(Com&& o) noexcept {
    if (this != &o) {
      soltarReferencia();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;

  I* valor() const { return p_; }
  I* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For calls that return an interface through an out pointer.
  I** receber() {
    soltarReferencia();
    return &p_;
  }
  void** receberVoid() { return reinterpret_cast<void**>(receber()); }
  // Hands the reference over to the caller, as a COM method's out parameter does.
  I* soltar() { return std::exchange(p_, nullptr); }
  // QueryInterface for another interface of the same object.
  template <class J>
  HRESULT pedir(Com<J>& saida) const {
    return p_ ? p_->QueryInterface(__uuidof(J), saida.receberVoid()) : E_POINTER;
  }

 private:
  void soltarReferencia() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  I* p_ = nullptr;
};

// The COM apartment of the calling thread. CoUninitialize runs only when CoInitializeEx succeeded,
// and S_FALSE (already initialised on this thread) counts as success, since it too must be
// balanced. RPC_E_CHANGED_MODE (another model already set) is not: COM works, but this owner must
// not undo it.
class ApartamentoCom {
 public:
  explicit ApartamentoCom(DWORD modelo = COINIT_APARTMENTTHREADED)
      : hr_(CoInitializeEx(nullptr, modelo | COINIT_DISABLE_OLE1DDE)) {}
  ~ApartamentoCom() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  ApartamentoCom(const ApartamentoCom&) = delete;
  ApartamentoCom& operator=(const ApartamentoCom&) = delete;
  // COM can be used on this thread (also when another owner chose the model first).
  bool utilizavel() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }
  HRESULT resultado() const { return hr_; }

 private:
  HRESULT hr_;
};

// A BSTR made from a UTF-16 text for one COM call, freed with SysFreeString. Null when the system
// had no memory for it, which the callee reports as E_OUTOFMEMORY or E_INVALIDARG.
class TextoBstr {
 public:
  TextoBstr() = default;
  explicit TextoBstr(const wchar_t* texto) : b_(SysAllocString(texto)) {}
  ~TextoBstr() { SysFreeString(b_); }
  TextoBstr(const TextoBstr&) = delete;
  TextoBstr& operator=(const TextoBstr&) = delete;
  BSTR valor() const { return b_; }
  // For calls that hand a BSTR back through a pointer.
  BSTR* receber() {
    SysFreeString(std::exchange(b_, nullptr));
    return &b_;
  }

 private:
  BSTR b_ = nullptr;
};

// Memory the system allocated with CoTaskMemAlloc for the caller (SHGetKnownFolderPath's path).
template <class T>
class MemoriaCom {
 public:
  MemoriaCom() = default;
  ~MemoriaCom() { CoTaskMemFree(p_); }
  MemoriaCom(const MemoriaCom&) = delete;
  MemoriaCom& operator=(const MemoriaCom&) = delete;
  T valor() const { return p_; }
  T* receber() {
    CoTaskMemFree(std::exchange(p_, nullptr));
    return &p_;
  }

 private:
  T p_ = nullptr;
};

// The clipboard, open for this value's life. Only one program holds it at a time, so opening can
// fail.
class AreaTransferencia {
 public:
  explicit AreaTransferencia(HWND dono) : aberta_(OpenClipboard(dono) != FALSE) {}
  ~AreaTransferencia() {
    if (aberta_) CloseClipboard();
  }
  AreaTransferencia(const AreaTransferencia&) = delete;
  AreaTransferencia& operator=(const AreaTransferencia&) = delete;
  bool aberta() const { return aberta_; }

 private:
  bool aberta_;
};

// An SRW lock held exclusively for this value's life. It holds no kernel object: nothing is made or
// closed for it, where a std::mutex here makes an event the first time two threads meet on it
// (under Wine each a round trip to the wineserver).
class TravaSrw {
 public:
  explicit TravaSrw(SRWLOCK& l) : l_(l) { AcquireSRWLockExclusive(&l_); }
  ~TravaSrw() { ReleaseSRWLockExclusive(&l_); }
  TravaSrw(const TravaSrw&) = delete;
  TravaSrw& operator=(const TravaSrw&) = delete;

 private:
  SRWLOCK& l_;
};

// GlobalLock of a memory object (the clipboard's text), unlocked when this value goes.
class TravaGlobal {
 public:
  explicit TravaGlobal(HGLOBAL h) : h_(h), p_(h ? GlobalLock(h) : nullptr) {}
  ~TravaGlobal() {
    if (p_) GlobalUnlock(h_);
  }
  TravaGlobal(const TravaGlobal&) = delete;
  TravaGlobal& operator=(const TravaGlobal&) = delete;
  const void* dados() const { return p_; }
  SIZE_T tamanho() const { return p_ ? GlobalSize(h_) : 0; }

 private:
  HGLOBAL h_;
  void* p_;
};

}  // namespace tocaviso
