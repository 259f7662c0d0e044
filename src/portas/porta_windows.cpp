// The serial port on Win32: exclusive open by device path, 8N1 with DTR and RTS raised and no flow
// control, and reads that return what is there at once or nothing after the time-out.
#include <windows.h>

#include <algorithm>
#include <chrono>

#include "base/formatar.hpp"
#include "sistema/raii_windows.hpp"
#include "portas/porta.hpp"
#include "sistema/sistema.hpp"
#include "base/utf.hpp"

namespace tocaviso {
namespace {

Erro erroSistema(DWORD codigo) { return Erro(sistema::mensagemDoSistema(codigo)); }

// COM1 to COM9 open by their bare names too, but COM10 and above only as \\.\COM10.
std::wstring caminhoDispositivo(const std::string& nome) {
  if (nome.rfind("\\\\.\\", 0) == 0) return largo(nome);
  return largo("\\\\.\\" + nome);
}

class PortaWindows final : public PortaSerial {
 public:
  explicit PortaWindows(Handle h) : h_(std::move(h)) {}

  Status definirModo(int baud) override {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h_.get(), &dcb)) return erroSistema(GetLastError());
    dcb.BaudRate = static_cast<DWORD>(baud);
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    // Devices that only talk while DTR and RTS are up get them for as long as the port is open;
    // none of them does any handshake, so every flow control stays off.
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    // With abort-on-error a single framing error at a wrong speed would fail every later read
    // until ClearCommError; unreadable bytes must reach the session instead.
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(h_.get(), &dcb)) return erroSistema(GetLastError());
    return sucesso();
  }

  Status definirTempoLeitura(std::chrono::milliseconds prazo) override {
    // The read sleeps in the driver until a byte arrives, then returns once the line has paused
    // for the interval, or after the constant with nothing. Seen under Wine 8 on a pseudo-terminal:
    // with this setting a read returns about a millisecond after the byte, and a silent line costs
    // no CPU; with the MAXDWORD interval and multiplier (Windows' "return on the first byte")
    // Wine sits out the whole constant although a byte is there, and an overlapped WaitCommEvent
    // ends at once, aborted, because the modem-status ioctl fails on a terminal. On Windows the
    // interval runs on the system timer, so a read ends at most one timer tick after a burst.
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = kIntervaloLeitura;
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = static_cast<DWORD>(prazo.count());
    t.WriteTotalTimeoutMultiplier = 0;
    t.WriteTotalTimeoutConstant = 0;
    if (!SetCommTimeouts(h_.get(), &t)) return erroSistema(GetLastError());
    prazo_ = prazo;
    return sucesso();
  }

  Resultado<size_t> ler(char* destino, size_t n) override {
    // Several USB-serial drivers (and Wine over a hung-up tty) keep answering ReadFile with zero
    // bytes after the device is pulled out; the status query is what fails then, so it runs
    // before every read, that is at least once per time-out of silence.
    COMSTAT estado{};
    DWORD erros = 0;
    if (!ClearCommError(h_.get(), &erros, &estado)) return erroSistema(GetLastError());
    const auto inicio = std::chrono::steady_clock::now();
    DWORD lidos = 0;
    if (!ReadFile(h_.get(), destino, static_cast<DWORD>(n), &lidos, nullptr))
      return erroSistema(GetLastError());
    if (lidos == 0 && std::chrono::steady_clock::now() - inicio < prazo_ / 2) {
      // Nothing, and long before the time-out: a driver that no longer waits. The pause keeps
      // the session from spinning on it until the status query notices what happened.
      Sleep(kPausaSemEspera);
    }
    return static_cast<size_t>(lidos);
  }

  Status escrever(std::string_view bytes) override {
    while (!bytes.empty()) {
      DWORD escritos = 0;
      if (!WriteFile(h_.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &escritos, nullptr))
        return erroSistema(GetLastError());
      if (escritos == 0) return Erro("nenhum byte escrito");
      bytes.remove_prefix(escritos);
    }
    return sucesso();
  }

 private:
  // A pause longer than this ends a read: short enough to add nothing a person notices to a call,
  // long enough that a burst at the usual speeds mostly comes in one read.
  static constexpr DWORD kIntervaloLeitura = 2;
  static constexpr DWORD kPausaSemEspera = 20;
  Handle h_;
  std::chrono::milliseconds prazo_{kTempoLeitura};
};

}  // namespace

Resultado<std::unique_ptr<PortaSerial>> abrirPortaSerial(const std::string& nome, int baud) {
  // Share mode 0: a second opener (another program, or our own probe still open) gets
  // ERROR_ACCESS_DENIED instead of stealing bytes.
  Handle h(CreateFileW(caminhoDispositivo(nome).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_EXISTING, 0, nullptr));
  if (!h) return erroSistema(GetLastError());
  auto p = std::make_unique<PortaWindows>(std::move(h));
  if (Status s = p->definirModo(baud); !s) return s.erro();
  if (Status s = p->definirTempoLeitura(kTempoLeitura); !s) return s.erro();
  return std::unique_ptr<PortaSerial>(std::move(p));
}

}  // namespace tocaviso
