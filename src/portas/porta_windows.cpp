// The serial port on Win32: exclusive open by device path, 8N1 with DTR and RTS raised and no flow
// control, and reads that return what is there at once or nothing after the time-out. The port is
// opened for overlapped I/O: a read sleeps on a pending one-byte read until a byte arrives.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "base/cadeias.hpp"
#include "base/formatar.hpp"
#include "base/utf.hpp"
#include "portas/porta.hpp"
#include "sistema/raii_windows.hpp"
#include "sistema/sistema.hpp"

namespace tocaviso {
namespace {

// The failed call's name goes with the system's text: a port error alone does not tell a refused
// setting from a lost device.
Erro erroSistema(const char* chamada, DWORD codigo) {
  return Erro(formatar("%s: %s", chamada, sistema::mensagemDoSistema(codigo)));
}

// COM1 to COM9 open by their bare names too, but COM10 and above only as \\.\COM10.
std::wstring caminhoDispositivo(const std::string& nome) {
  if (nome.rfind("\\\\.\\", 0) == 0) return largo(nome);
  return largo("\\\\.\\" + nome);
}

// Bytes that a pending read had already taken from the driver when its port was closed (a probe
// handing the port to the session, a session ending): the driver cannot take them back, so they
// wait here for the next opening of that port in this process, whose first read returns them.
class Guardados {
 public:
  static Guardados& doProcesso() {
    static Guardados g;
    return g;
  }
  void guardar(const std::string& porta, std::string_view bytes) {
    if (bytes.empty()) return;
    std::lock_guard trava(mu_);
    porPorta_[porta].append(bytes);
  }
  std::string tomar(const std::string& porta) {
    std::lock_guard trava(mu_);
    auto it = porPorta_.find(porta);
    if (it == porPorta_.end()) return {};
    std::string r = std::move(it->second);
    porPorta_.erase(it);
    return r;
  }

 private:
  std::mutex mu_;
  std::map<std::string, std::string> porPorta_;
};

// COM7, com7 and \\.\COM7 are one port.
std::string chavePorta(const std::string& nome) {
  std::string n = nome.rfind("\\\\.\\", 0) == 0 ? nome.substr(4) : nome;
  return maiusculas(std::move(n));
}

// An event for one overlapped operation: manual reset, as GetOverlappedResult expects.
Resultado<Handle> novoEvento() {
  Handle e(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!e) return erroSistema("CreateEventW", GetLastError());
  return e;
}

class PortaWindows final : public PortaSerial {
 public:
  PortaWindows(std::string chave, Handle h, Handle espera, Handle leitura, Handle escrita,
               Handle interrupcao)
      : chave_(std::move(chave)),
        sobra_(Guardados::doProcesso().tomar(chave_)),
        h_(std::move(h)),
        eventoEspera_(std::move(espera)),
        eventoLeitura_(std::move(leitura)),
        eventoEscrita_(std::move(escrita)),
        eventoInterrupcao_(std::move(interrupcao)),
        espera_(std::make_unique<Espera>()) {}

  PortaWindows(const PortaWindows&) = delete;
  PortaWindows& operator=(const PortaWindows&) = delete;

  ~PortaWindows() override {
    Guardados::doProcesso().guardar(chave_, sobra_);
    if (!esperando_) return;
    // The driver writes into espera_ when the pending read ends, so it must end first. The bound
    // keeps a wedged driver from holding the program at exit; its memory is then left to it
    // rather than written to after being freed.
    CancelIoEx(h_.valor(), &espera_->ov);
    if (WaitForSingleObject(eventoEspera_.valor(), kEsperaCancelamento) != WAIT_OBJECT_0) {
      (void)espera_.release();
      return;
    }
    // The read may have ended with its byte before the cancel came: that byte was the device's
    // and is already out of the driver.
    DWORD n = 0;
    if (GetOverlappedResult(h_.valor(), &espera_->ov, &n, FALSE) && n == 1)
      Guardados::doProcesso().guardar(chave_, std::string_view(&espera_->byte, 1));
  }

  Status definirModo(int baud) override {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h_.valor(), &dcb)) return erroSistema("GetCommState", GetLastError());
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
    if (!SetCommState(h_.valor(), &dcb)) return erroSistema("SetCommState", GetLastError());
    return sucesso();
  }

  Status definirTempoLeitura(std::chrono::milliseconds prazo) override {
    // No driver time-out at all: a read waits for the bytes it asks for. The one-byte read below
    // is what sleeps until the first byte; the rest is asked only once it is queued. The wait is
    // ours, so only the first call tells the driver anything.
    if (!semTempoNoDriver_) {
      COMMTIMEOUTS t{};
      if (!SetCommTimeouts(h_.valor(), &t)) return erroSistema("SetCommTimeouts", GetLastError());
      semTempoNoDriver_ = true;
    }
    prazo_ = prazo;
    return sucesso();
  }

  Resultado<size_t> ler(char* destino, size_t n) override {
    // A read sleeps on a pending overlapped read of one byte, at most until the time-out; once it
    // ends, the bytes queued behind that one are taken too. The pending read outlives a time-out,
    // so nothing is lost between two reads. Seen under Wine 8 on a pseudo-terminal: no CPU while
    // the line is silent, and the read ends within a millisecond of the byte; there a ReadFile
    // waiting under the "return on the first byte" time-outs (MAXDWORD interval and multiplier)
    // sits out its whole time-out although the byte is there, an interval time-out does the same
    // now and then, and an overlapped WaitCommEvent ends at once, aborted, because the
    // modem-status ioctl fails on a terminal. Windows' serial drivers end this read on arrival.
    // Several USB-serial drivers (and Wine over a hung-up tty) report a pulled device only
    // through the status query, so it runs on every read, that is every 200 ms of silence.
    if (n == 0) return size_t{0};
    if (interrompida_) return Erro("leitura interrompida");
    if (!sobra_.empty()) {
      // What the previous opening had already taken comes before anything still in the driver.
      const size_t k = std::min(n, sobra_.size());
      sobra_.copy(destino, k);
      sobra_.erase(0, k);
      Resultado<size_t> resto = lerFila(destino + k, n - k);
      if (!resto) return resto.erro();
      return k + resto.valor();
    }
    COMSTAT estado{};
    DWORD erros = 0;
    if (!ClearCommError(h_.valor(), &erros, &estado))
      return erroSistema("ClearCommError", GetLastError());
    const auto inicio = std::chrono::steady_clock::now();
    if (!esperando_) {
      espera_->ov = OVERLAPPED{};
      espera_->ov.hEvent = eventoEspera_.valor();
      if (!ReadFile(h_.valor(), &espera_->byte, 1, nullptr, &espera_->ov)) {
        if (DWORD e = GetLastError(); e != ERROR_IO_PENDING) return erroSistema("ReadFile", e);
      }
      esperando_ = true;
    }
    // The pending read stays pending when interrupted: the close cancels it, and keeps its byte
    // if it came meanwhile.
    const HANDLE eventos[2] = {eventoEspera_.valor(), eventoInterrupcao_.valor()};
    DWORD r = WaitForMultipleObjects(2, eventos, FALSE, static_cast<DWORD>(prazo_.count()));
    if (r == WAIT_TIMEOUT) return size_t{0};
    if (r == WAIT_OBJECT_0 + 1) return Erro("leitura interrompida");
    if (r != WAIT_OBJECT_0) return erroSistema("WaitForMultipleObjects", GetLastError());
    esperando_ = false;
    DWORD um = 0;
    if (!GetOverlappedResult(h_.valor(), &espera_->ov, &um, FALSE))
      return erroSistema("GetOverlappedResult", GetLastError());
    if (um == 0) {
      // Ended without a byte, long before the time-out: a driver that no longer waits. The
      // pause keeps the session from spinning on it until the status query notices.
      if (std::chrono::steady_clock::now() - inicio < prazo_ / 2) Sleep(kPausaSemEspera);
      return size_t{0};
    }
    destino[0] = espera_->byte;
    // Within a burst, the rest of it is let in for a moment, so that a device writing at 9600
    // baud still comes in a few reads, not one per byte; a queue that already fills the buffer
    // needs no such moment, and a burst of many calls is not held 5 ms per buffer.
    const auto agora = std::chrono::steady_clock::now();
    if (estado.cbInQue + 1 < n && agora - ultimaLeitura_ < kRajada) {
      std::this_thread::sleep_for(kRajada - (agora - ultimaLeitura_));
    }
    Resultado<size_t> resto = lerFila(destino + 1, n - 1);
    ultimaLeitura_ = std::chrono::steady_clock::now();
    if (!resto) return resto.erro();
    return 1 + resto.valor();
  }

  Status escrever(std::string_view bytes) override {
    while (!bytes.empty()) {
      escrita_ = OVERLAPPED{};
      escrita_.hEvent = eventoEscrita_.valor();
      DWORD escritos = 0;
      if (Status s = terminar("WriteFile",
                              WriteFile(h_.valor(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                        nullptr, &escrita_),
                              escrita_, escritos);
          !s)
        return s;
      if (escritos == 0) return Erro("nenhum byte escrito");
      bytes.remove_prefix(escritos);
    }
    return sucesso();
  }

  void interromper() override {
    interrompida_ = true;
    SetEvent(eventoInterrupcao_.valor());
  }

 private:
  // What is queued now, up to n bytes; nothing is waited for.
  Resultado<size_t> lerFila(char* destino, size_t n) {
    COMSTAT estado{};
    DWORD erros = 0;
    if (!ClearCommError(h_.valor(), &erros, &estado))
      return erroSistema("ClearCommError", GetLastError());
    const DWORD pedir = std::min<DWORD>(static_cast<DWORD>(n), estado.cbInQue);
    if (pedir == 0) return size_t{0};
    leitura_ = OVERLAPPED{};
    leitura_.hEvent = eventoLeitura_.valor();
    DWORD lidos = 0;
    if (Status s = terminar("ReadFile", ReadFile(h_.valor(), destino, pedir, nullptr, &leitura_),
                            leitura_, lidos);
        !s)
      return s.erro();
    return static_cast<size_t>(lidos);
  }

  // An overlapped ReadFile or WriteFile to its end: both take only what is queued or fits, so the
  // wait is short.
  Status terminar(const char* chamada, BOOL iniciou, OVERLAPPED& ov, DWORD& n) {
    if (!iniciou) {
      if (DWORD e = GetLastError(); e != ERROR_IO_PENDING) return erroSistema(chamada, e);
    }
    if (!GetOverlappedResult(h_.valor(), &ov, &n, TRUE))
      return erroSistema("GetOverlappedResult", GetLastError());
    return sucesso();
  }

  // The pending one-byte read: the driver writes into it when the byte comes, at an address that
  // outlives the port if the driver never lets go of it.
  struct Espera {
    OVERLAPPED ov{};
    char byte = 0;
  };

  static constexpr DWORD kEsperaCancelamento = 1000;
  const std::string chave_;
  std::string sobra_;  // bytes of the previous opening, returned first
  static constexpr DWORD kPausaSemEspera = 20;
  // Short enough to add nothing a person notices to a call, long enough to cost no CPU.
  static constexpr std::chrono::milliseconds kRajada{5};

  Handle h_;
  Handle eventoEspera_, eventoLeitura_, eventoEscrita_;
  Handle eventoInterrupcao_;  // set once, by interromper; never reset
  std::atomic<bool> interrompida_{false};
  std::unique_ptr<Espera> espera_;
  OVERLAPPED leitura_{};
  OVERLAPPED escrita_{};
  bool esperando_ = false;
  bool semTempoNoDriver_ = false;
  std::chrono::steady_clock::time_point ultimaLeitura_{};
  std::chrono::milliseconds prazo_{kTempoLeitura};
};

}  // namespace

Resultado<std::unique_ptr<PortaSerial>> abrirPortaSerial(const std::string& nome, int baud) {
  // Share mode 0: a second opener (another program, or our own probe still open) gets
  // ERROR_ACCESS_DENIED instead of stealing bytes.
  Handle h(CreateFileW(caminhoDispositivo(nome).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
  if (!h) return erroSistema("CreateFileW", GetLastError());
  auto espera = novoEvento();
  if (!espera) return espera.erro();
  auto leitura = novoEvento();
  if (!leitura) return leitura.erro();
  auto escrita = novoEvento();
  if (!escrita) return escrita.erro();
  auto interrupcao = novoEvento();
  if (!interrupcao) return interrupcao.erro();
  auto p = std::make_unique<PortaWindows>(chavePorta(nome), std::move(h), std::move(espera).valor(),
                                          std::move(leitura).valor(), std::move(escrita).valor(),
                                          std::move(interrupcao).valor());
  if (Status s = p->definirModo(baud); !s) return s.erro();
  if (Status s = p->definirTempoLeitura(kTempoLeitura); !s) return s.erro();
  return std::unique_ptr<PortaSerial>(std::move(p));
}

}  // namespace tocaviso
