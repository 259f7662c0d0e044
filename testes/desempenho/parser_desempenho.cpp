// Parser throughput as the serial session drives it (reads of 256 bytes), per model and for "auto"
// on mixed device output, and the cost of one read when the pending buffer is nearly full.

#include <benchmark/benchmark.h>

#include <string>

#include "bina/numero.hpp"
#include "bina/parser.hpp"

namespace tocaviso {
namespace {

constexpr std::size_t kTamanhoLeitura = 256;
constexpr std::size_t kTamanhoFluxo = 64 * 1024;

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

// What each kind of device writes around one call, repeated up to the stream size.
std::string saidaToptron() {
  return "A0111133334444C15031412000000EB0211133334444EH0123456789ABCDEF12345@@@I025A031";
}
std::string saidaIcBox() {
  return "0123456789001133334444EXXXXXXXXXXXXXXXIYYYYYY\r\n0123456789001133334444SXXXXXXXXXXXXXXXIY"
         "YYYYY\r\nA\r\n";
}
std::string saidaModem() {
  return "RING\r\n\r\nDATE = 0315\r\nTIME = 1412\r\nNMBR = 1133334444\r\nNAME = FULANO\r\n\r\n"
         "+CLIP: \"+551133334444\",145\r\nMESG = "
         "801601083033313531343132020A31313333333334343434C6\r\n";
}
std::string saidaGenerico() {
  return "Chamada 1133334444 em 15/03 14:12\r\n" +
         bytes({0x04, 0x12, 0x30, 0x33, 0x31, 0x35, 0x31, 0x34, 0x31, 0x32, 0x31,
                0x31, 0x33, 0x33, 0x33, 0x33, 0x34, 0x34, 0x34, 0x34, 0x5B}) +
         "Linha 2 - Tel (11)3333-4444 ocupado\r\n";
}

std::string repetir(const std::string& unidade) {
  std::string s;
  while (s.size() < kTamanhoFluxo) s += unidade;
  return s;
}

void fluxo(benchmark::State& estado, const char* modelo, const std::string& entrada) {
  std::size_t chamadas = 0;
  for (auto _ : estado) {
    Parser p(modelo);
    for (std::size_t i = 0; i < entrada.size(); i += kTamanhoLeitura) {
      chamadas += p.alimentar(std::string_view(entrada).substr(i, kTamanhoLeitura)).size();
    }
    chamadas += p.ocioso().size();
    benchmark::DoNotOptimize(chamadas);
  }
  estado.SetBytesProcessed(static_cast<std::int64_t>(estado.iterations() * entrada.size()));
  estado.counters["chamadas/fluxo"] =
      static_cast<double>(chamadas) / static_cast<double>(estado.iterations());
}

BENCHMARK_CAPTURE(fluxo, toptron, "toptron", repetir(saidaToptron()));
BENCHMARK_CAPTURE(fluxo, icbox, "icbox", repetir(saidaIcBox()));
BENCHMARK_CAPTURE(fluxo, modem, "modem", repetir(saidaModem()));
BENCHMARK_CAPTURE(fluxo, generico, "generico", repetir(saidaGenerico()));
BENCHMARK_CAPTURE(fluxo, auto_misto, "auto",
                  repetir(saidaToptron() + saidaIcBox() + saidaModem() + saidaGenerico()));

// Output without any line end never completes a line: every read rescans what is pending for
// frames and messages. This measures one read landing on 3840 pending bytes, just below the
// flush, the most a read ever has to scan.
void pendenteCheio(benchmark::State& estado, const char* modelo, const std::string& unidade) {
  std::string semFim;
  while (semFim.size() < kLimitePendente) semFim += unidade;
  Parser base(modelo);
  (void)base.alimentar(std::string_view(semFim).substr(0, kLimitePendente - kTamanhoLeitura));
  const std::string leitura = semFim.substr(0, kTamanhoLeitura);
  for (auto _ : estado) {
    Parser p = base;
    benchmark::DoNotOptimize(p.alimentar(leitura));
  }
  estado.SetBytesProcessed(static_cast<std::int64_t>(estado.iterations() * kTamanhoLeitura));
}

BENCHMARK_CAPTURE(pendenteCheio, auto_texto, "auto",
                  std::string("sem fim de linha nenhum, so texto "));
// Near-misses of every recogniser: Toptron frames cut short, messages whose checksum fails.
BENCHMARK_CAPTURE(pendenteCheio, auto_quaseQuadros, "auto",
                  std::string("A01111333344B021113333H0123456789ABCD@@I0") +
                      bytes({0x80, 0x03, 0x02, 0x01, 0x31, 0x00, 0x04, 0x05, 0x01}));
BENCHMARK_CAPTURE(pendenteCheio, toptron_digitos, "toptron",
                  std::string("A01") + std::string(60, '1'));

void medirNormalizar(benchmark::State& estado) {
  const char* numeros[] = {"(51) 3333-4444", "+55 51 99999-8888", "0 21 51 3333-4444", "3333-4444",
                           "12345678901234"};
  std::size_t i = 0;
  for (auto _ : estado) benchmark::DoNotOptimize(normalizar(numeros[i++ % 5], "51"));
  estado.SetItemsProcessed(estado.iterations());
}
BENCHMARK(medirNormalizar);

}  // namespace
}  // namespace tocaviso
