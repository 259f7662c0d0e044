// What only Windows can show of the serial side: SetupAPI enumeration of the Ports class from the
// device registry, and a real COM port opened, set and read with the 200 ms semantics. The port
// tests need a peer on the line (porta_windows_pty.py makes one and names it in TOCAVISO_COM_ECO);
// without it they are skipped.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/utf.hpp"
#include "portas/rastreio.hpp"
#include "serial/serial.hpp"
#include "sistema/raii_windows.hpp"

namespace tocaviso {
namespace {

using namespace std::chrono_literals;

const wchar_t* const kRaizEnum = L"System\\CurrentControlSet\\Enum\\";
const wchar_t* const kClassePortas = L"{4d36e978-e325-11ce-bfc1-08002be10318}";

// One device announced to SetupAPI the way a driver would, removed again when the test ends.
class DispositivoRegistrado {
 public:
  DispositivoRegistrado(const std::wstring& instancia, const wchar_t* portName,
                        const wchar_t* amigavel)
      : chave_(std::wstring(kRaizEnum) + instancia) {
    ChaveRegistro k;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, chave_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        k.receber(), nullptr) != ERROR_SUCCESS)
      return;
    definir(k.valor(), L"ClassGUID", kClassePortas);
    if (amigavel) definir(k.valor(), L"FriendlyName", amigavel);
    if (portName) {
      ChaveRegistro p;
      if (RegCreateKeyExW(k.valor(), L"Device Parameters", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                          p.receber(), nullptr) == ERROR_SUCCESS)
        definir(p.valor(), L"PortName", portName);
    }
    criado_ = true;
  }
  ~DispositivoRegistrado() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, chave_.c_str()); }
  bool criado() const { return criado_; }

 private:
  static void definir(HKEY k, const wchar_t* nome, const std::wstring& valor) {
    RegSetValueExW(k, nome, 0, REG_SZ, reinterpret_cast<const BYTE*>(valor.c_str()),
                   static_cast<DWORD>((valor.size() + 1) * sizeof(wchar_t)));
  }
  std::wstring chave_;
  bool criado_ = false;
};

const InfoPorta* achar(const std::vector<InfoPorta>& lista, const std::string& nome) {
  for (const InfoPorta& p : lista)
    if (p.nome == nome) return &p;
  return nullptr;
}

TEST(RastreioWindows, EnumeraPortasDoRegistroNasDuasFormasDeInstancia) {
  DispositivoRegistrado ch340(L"USB\\VID_1A86&PID_7523\\5&7ca0&0&2", L"COM41",
                              L"USB-SERIAL CH340 (COM41)");
  DispositivoRegistrado ftdi(L"FTDIBUS\\VID_0403+PID_6001+TOCAV01A\\0000", L"COM42",
                             L"USB Serial Port (COM42)");
  DispositivoRegistrado placa(L"ACPI\\PNP0501\\7ca0", L"COM43", L"Porta de comunicação (COM43)");
  DispositivoRegistrado impressora(L"ACPI\\PNP0401\\7ca0", L"LPT7", L"Porta de impressora (LPT7)");
  DispositivoRegistrado semNome(L"USB\\VID_10C4&PID_EA60\\7ca0", nullptr, L"CP210x sem porta");
  ASSERT_TRUE(ch340.criado() && ftdi.criado() && placa.criado());

  Resultado<std::vector<InfoPorta>> r = enumerarPortas();
  ASSERT_TRUE(r.ok()) << r.erro().mensagem();
  const std::vector<InfoPorta>& lista = r.valor();

  const InfoPorta* a = achar(lista, "COM41");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(*a, (InfoPorta{"COM41", true, "1A86", "7523", "USB-SERIAL CH340 (COM41)"}));
  const InfoPorta* b = achar(lista, "COM42");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(*b, (InfoPorta{"COM42", true, "0403", "6001", "USB Serial Port (COM42)"}));
  const InfoPorta* c = achar(lista, "COM43");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(*c, (InfoPorta{"COM43", false, "", "", "Porta de comunicação (COM43)"}));
  EXPECT_EQ(achar(lista, "LPT7"), nullptr);
  for (const InfoPorta& p : lista) EXPECT_EQ(p.nome.rfind("COM", 0), 0u) << p.nome;

  // Scored through the same path the program takes.
  std::vector<Candidata> cs = candidatas("com41");
  ASSERT_FALSE(cs.empty());
  EXPECT_EQ(cs[0].nome, "COM41");
  EXPECT_EQ(cs[0].pontos, 115);
  EXPECT_EQ(cs[0].detalhe, "USB 1A86:7523 USB-SERIAL CH340 (COM41)");
}

TEST(SerialWindows, PortaInexistenteDaErroComTextoDoSistema) {
  Resultado<std::unique_ptr<PortaSerial>> p = abrirPortaSerial("COM199", 9600);
  ASSERT_FALSE(p.ok());
  EXPECT_FALSE(p.erro().mensagem().empty());
  // Also through the device path form, which must not get a second prefix.
  Resultado<std::unique_ptr<PortaSerial>> q = abrirPortaSerial("\\\\.\\COM199", 9600);
  ASSERT_FALSE(q.ok());
  EXPECT_EQ(q.erro().mensagem(), p.erro().mensagem());
}

// The peer echoes what it gets, answers "?" with the line speed it sees and "!" by hanging up.
class SerialWindowsPty : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* nome = std::getenv("TOCAVISO_COM_ECO");
    if (!nome || !*nome) GTEST_SKIP() << "sem par na linha (TOCAVISO_COM_ECO)";
    nomePorta = nome;
    Resultado<std::unique_ptr<PortaSerial>> r = abrirPortaSerial(nomePorta, 19200);
    ASSERT_TRUE(r.ok()) << r.erro().mensagem();
    porta = std::move(r).valor();
  }

  // Everything that arrives until `esperado` bytes are there or 2 s pass.
  std::string lerAte(size_t esperado) {
    std::string r;
    char b[kTamanhoLeitura];
    auto fim = std::chrono::steady_clock::now() + 2s;
    while (r.size() < esperado && std::chrono::steady_clock::now() < fim) {
      Resultado<size_t> n = porta->ler(b, sizeof b);
      if (!n) break;
      r.append(b, n.valor());
    }
    return r;
  }

  std::string nomePorta;
  std::unique_ptr<PortaSerial> porta;
};

TEST_F(SerialWindowsPty, LeituraVoltaComOQueHaOuVaziaDepoisDoPrazo) {
  char b[kTamanhoLeitura];
  auto antes = std::chrono::steady_clock::now();
  Resultado<size_t> vazio = porta->ler(b, sizeof b);
  auto esperou = std::chrono::steady_clock::now() - antes;
  ASSERT_TRUE(vazio.ok()) << vazio.erro().mensagem();
  EXPECT_EQ(vazio.valor(), 0u);
  EXPECT_GE(esperou, 150ms);
  EXPECT_LT(esperou, 2s);

  ASSERT_TRUE(porta->escrever("abc\r\n\x01\xff").ok());
  std::this_thread::sleep_for(300ms);  // the echo is waiting in the driver
  antes = std::chrono::steady_clock::now();
  Resultado<size_t> cheio = porta->ler(b, sizeof b);
  esperou = std::chrono::steady_clock::now() - antes;
  ASSERT_TRUE(cheio.ok());
  // Binary bytes arrive untouched: no CR/LF translation, no XON/XOFF eaten.
  EXPECT_EQ(std::string(b, cheio.valor()), "abc\r\n\x01\xff");
  EXPECT_LT(esperou, 150ms);
}

TEST_F(SerialWindowsPty, VelocidadeChegaAoAparelho) {
  ASSERT_TRUE(porta->escrever("?").ok());
  EXPECT_EQ(lerAte(7), "?19200\n");
  ASSERT_TRUE(porta->definirModo(115200).ok());
  ASSERT_TRUE(porta->escrever("?").ok());
  EXPECT_EQ(lerAte(8), "?115200\n");
}

// A read that times out leaves its one-byte read pending, and a byte that arrives then is taken out
// of the driver by it. Closing the port (a probe handing over to the session, a session ending)
// used to drop that byte: a Toptron frame lost its first byte, or with two openers a byte of its
// header, and the number came out one digit short.
TEST_F(SerialWindowsPty, ByteQueALeituraPendenteTomouChegaAQuemAbreDepois) {
  char b[kTamanhoLeitura];
  Resultado<size_t> vazio = porta->ler(b, sizeof b);
  ASSERT_TRUE(vazio.ok()) << vazio.erro().mensagem();
  ASSERT_EQ(vazio.valor(), 0u);
  ASSERT_TRUE(porta->escrever("A01").ok());
  std::this_thread::sleep_for(300ms);  // the echo came while nothing read
  porta.reset();
  Resultado<std::unique_ptr<PortaSerial>> r = abrirPortaSerial("\\\\.\\" + nomePorta, 19200);
  ASSERT_TRUE(r.ok()) << r.erro().mensagem();
  porta = std::move(r).valor();
  EXPECT_EQ(lerAte(3), "A01");
  // Once returned, the bytes are gone from the store: the next opening starts clean.
  ASSERT_TRUE(porta->escrever("B").ok());
  EXPECT_EQ(lerAte(1), "B");
  porta.reset();
  r = abrirPortaSerial(nomePorta, 19200);
  ASSERT_TRUE(r.ok());
  porta = std::move(r).valor();
  ASSERT_TRUE(porta->escrever("C").ok());
  EXPECT_EQ(lerAte(1), "C");
}

// A probe the search no longer needs is interrupted from another thread: its read, waiting with a
// long time-out, ends at once, and so does every read after it.
TEST_F(SerialWindowsPty, InterrupcaoEncerraALeituraQueEspera) {
  ASSERT_TRUE(porta->definirTempoLeitura(20s).ok());
  std::atomic<bool> comecou{false};
  Resultado<size_t> n = size_t{0};
  const auto antes = std::chrono::steady_clock::now();
  std::thread leitor([&] {
    char b[kTamanhoLeitura];
    comecou = true;
    n = porta->ler(b, sizeof b);
  });
  while (!comecou) std::this_thread::yield();
  porta->interromper();
  leitor.join();
  EXPECT_FALSE(n.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - antes, 10s);
  char b[kTamanhoLeitura];
  EXPECT_FALSE(porta->ler(b, sizeof b).ok());
}

bool soWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

TEST_F(SerialWindowsPty, AberturaEhExclusiva) {
  Resultado<std::unique_ptr<PortaSerial>> segunda = abrirPortaSerial(nomePorta, 19200);
  // Wine's server does not apply share modes to serial devices; Windows' serial drivers do.
  if (!soWine()) {
    EXPECT_FALSE(segunda.ok());
  }
  segunda = Erro("fechada");
  porta.reset();
  Resultado<std::unique_ptr<PortaSerial>> depois = abrirPortaSerial(nomePorta, 19200);
  EXPECT_TRUE(depois.ok()) << depois.erro().mensagem();
}

// Last: the peer is gone afterwards.
TEST_F(SerialWindowsPty, ZAparelhoArrancadoFazALeituraFalhar) {
  ASSERT_TRUE(porta->escrever("!").ok());
  char b[kTamanhoLeitura];
  bool falhou = false;
  for (int i = 0; i < 20 && !falhou; ++i) falhou = !porta->ler(b, sizeof b).ok();
  EXPECT_TRUE(falhou);
}

}  // namespace
}  // namespace tocaviso
