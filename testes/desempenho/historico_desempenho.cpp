// What recording a call costs the thread that records it: one call entered and its outcome set,
// with a full history of 200 calls (the oldest leaves at each entry), its writes running beside it
// on the alerts' worker, as in the program, on a file in a scratch folder. Beside it, the copy of
// one call record alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "alerta/notificar.hpp"
#include "configuracao/app.hpp"
#include "historico/historico.hpp"
#include "sistema/sistema.hpp"

namespace {

using namespace tocaviso;

Ligacao umaLigacao(int i) {
  Ligacao l;
  l.numero = std::to_string(5133330000 + i % 10000);
  l.recebido = l.numero;
  l.hora = sistema::horaLocal();
  l.porta = "COM3";
  l.modelo = Modelo::Toptron;
  l.aviso.etapa = EtapaAviso::Enviando;
  return l;
}

void registrarEAtualizar(benchmark::State& estado) {
  const std::filesystem::path pasta =
      std::filesystem::temp_directory_path() / "tocaviso-desempenho-historico";
  std::filesystem::create_directories(pasta);
  {
    App app{Config{}, [](const Config&) { return sucesso(); }};
    Despachante despachante(app);
    historico::Historico h((pasta / "ligacoes.json").string());
    for (int i = 0; i < 200; ++i) h.registrar(umaLigacao(i));
    h.iniciarGravacao(despachante.agendador());
    int i = 0;
    for (auto _ : estado) {
      const uint64_t id = h.registrar(umaLigacao(i++));
      h.atualizar(id, DestinoAviso{EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200});
    }
  }
  std::filesystem::remove_all(pasta);
}
BENCHMARK(registrarEAtualizar);

void copiaDoRegistro(benchmark::State& estado) {
  int i = 0;
  for (auto _ : estado) {
    Ligacao l = umaLigacao(i++);
    benchmark::DoNotOptimize(l);
  }
}
BENCHMARK(copiaDoRegistro);

}  // namespace
