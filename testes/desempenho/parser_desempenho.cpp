// Parser throughput as the serial session drives it (reads of 256 bytes), per model and for "auto"
// on mixed device output, and the cost of one read when the pending buffer is nearly full. Each
// figure runs three times in the same process: the parser ("novo"), the old regular-expression
// parser it replaced ("antigo"), and the floor a parser cannot beat, a plain walk over the same
// bytes ("referencia": a loop looking at every byte, or memchr over the pending buffer).

#include <cstring>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "apoio/parser_antigo.hpp"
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

// Bytes from a device gone mad: random, CR and LF among them now and then.
std::string ruido() {
  std::mt19937 g(115200);
  std::string s(kTamanhoFluxo, '\0');
  for (char& c : s) c = static_cast<char>(g());
  return s;
}

template <class P>
void fluxo(benchmark::State& estado, const char* modelo, const std::string& entrada) {
  std::size_t chamadas = 0;
  for (auto _ : estado) {
    P p(*modeloDoNome(modelo));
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

void fluxoNovo(benchmark::State& e, const char* m, const std::string& s) { fluxo<Parser>(e, m, s); }
void fluxoAntigo(benchmark::State& e, const char* m, const std::string& s) {
  fluxo<antigo::ParserAntigo>(e, m, s);
}

// The floor: one look at every byte, in the same reads.
void fluxoReferencia(benchmark::State& estado, const char*, const std::string& entrada) {
  for (auto _ : estado) {
    std::size_t fins = 0;
    for (std::size_t i = 0; i < entrada.size(); i += kTamanhoLeitura) {
      std::string_view leitura = std::string_view(entrada).substr(i, kTamanhoLeitura);
      for (char c : leitura) fins += (c == '\r') | (c == '\n');
      benchmark::DoNotOptimize(fins);
    }
  }
  estado.SetBytesProcessed(static_cast<std::int64_t>(estado.iterations() * entrada.size()));
}

#define TV_FLUXO(nome, modelo, entrada)                           \
  BENCHMARK_CAPTURE(fluxoNovo, nome##_novo, modelo, entrada);     \
  BENCHMARK_CAPTURE(fluxoAntigo, nome##_antigo, modelo, entrada); \
  BENCHMARK_CAPTURE(fluxoReferencia, nome##_referencia, modelo, entrada)

TV_FLUXO(toptron, "toptron", repetir(saidaToptron()));
TV_FLUXO(icbox, "icbox", repetir(saidaIcBox()));
TV_FLUXO(modem, "modem", repetir(saidaModem()));
TV_FLUXO(generico, "generico", repetir(saidaGenerico()));
TV_FLUXO(auto_misto, "auto",
         repetir(saidaToptron() + saidaIcBox() + saidaModem() + saidaGenerico()));
// The bad devices: random bytes, a line end after every byte, and no line end ever.
TV_FLUXO(auto_ruido, "auto", ruido());
TV_FLUXO(auto_fimACadaByte, "auto", std::string(kTamanhoFluxo, '\n'));
TV_FLUXO(auto_semFim, "auto", repetir("sem fim de linha A01 1133334444 "));

// Output without any line end never completes a line: the old parser rescanned everything pending
// for frames and messages on every read. This measures one read landing on 3840 pending bytes,
// just below the flush, the most a read ever had to scan.
template <class P>
void pendenteCheio(benchmark::State& estado, const char* modelo, const std::string& unidade) {
  std::string semFim;
  while (semFim.size() < kLimitePendente) semFim += unidade;
  const std::string_view antes =
      std::string_view(semFim).substr(0, kLimitePendente - kTamanhoLeitura);
  const std::string leitura = semFim.substr(0, kTamanhoLeitura);
  // Parsers brought to 3840 pending bytes the way a session brings them, read by read, in batches
  // outside the timing: making one costs more than the read that is measured.
  std::vector<P> lote;
  std::size_t proximo = 0;
  for (auto _ : estado) {
    if (proximo == lote.size()) {
      estado.PauseTiming();
      lote.clear();
      for (int i = 0; i < 64; ++i) {
        P& p = lote.emplace_back(*modeloDoNome(modelo));
        for (std::size_t k = 0; k < antes.size(); k += kTamanhoLeitura)
          (void)p.alimentar(antes.substr(k, kTamanhoLeitura));
      }
      proximo = 0;
      estado.ResumeTiming();
    }
    benchmark::DoNotOptimize(lote[proximo++].alimentar(leitura));
  }
  estado.SetBytesProcessed(static_cast<std::int64_t>(estado.iterations() * kTamanhoLeitura));
}

void pendenteNovo(benchmark::State& e, const char* m, const std::string& s) {
  pendenteCheio<Parser>(e, m, s);
}
void pendenteAntigo(benchmark::State& e, const char* m, const std::string& s) {
  pendenteCheio<antigo::ParserAntigo>(e, m, s);
}

// The floor for one read: memchr for a line end over the whole 4 KiB window.
void pendenteReferencia(benchmark::State& estado, const char*, const std::string& unidade) {
  std::string semFim;
  while (semFim.size() < kLimitePendente) semFim += unidade;
  semFim.resize(kLimitePendente);
  for (auto _ : estado) {
    benchmark::DoNotOptimize(std::memchr(semFim.data(), '\n', semFim.size()));
  }
}

#define TV_PENDENTE(nome, modelo, unidade)                           \
  BENCHMARK_CAPTURE(pendenteNovo, nome##_novo, modelo, unidade);     \
  BENCHMARK_CAPTURE(pendenteAntigo, nome##_antigo, modelo, unidade); \
  BENCHMARK_CAPTURE(pendenteReferencia, nome##_referencia, modelo, unidade)

TV_PENDENTE(auto_texto, "auto", std::string("sem fim de linha nenhum, so texto "));
// Near-misses of every recogniser: Toptron frames cut short, messages whose checksum fails.
TV_PENDENTE(auto_quaseQuadros, "auto",
            std::string("A01111333344B021113333H0123456789ABCD@@I0") +
                bytes({0x80, 0x03, 0x02, 0x01, 0x31, 0x00, 0x04, 0x05, 0x01}));
TV_PENDENTE(toptron_digitos, "toptron", std::string("A01") + std::string(60, '1'));
// One A frame whose number never ends.
TV_PENDENTE(toptron_numeroSemFim, "toptron", std::string("A011") + std::string(4096, '1'));

#undef TV_FLUXO
#undef TV_PENDENTE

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
