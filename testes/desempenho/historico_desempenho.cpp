// What recording a call costs the thread that records it: one call entered in the App and its
// outcome set, with a full call list of 200 calls (the oldest leaves at each entry), its writes
// running beside it on a thread of their own, as they run on the tray's in the program, on a file
// in a scratch folder. Beside it, the copy of one call record alone.
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "apoio/tarefas.hpp"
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
    teste::Tarefas tarefas;
    App app{Config{}, [](const Config&) { return sucesso(); }};
    historico::Historico h((pasta / "ligacoes.json").string());
    for (int i = 0; i < 200; ++i) {
      Ligacao l = umaLigacao(i);
      l.id = kPrimeiroIdLido + static_cast<uint64_t>(i);
      h.registrar(std::move(l));
    }
    h.iniciarGravacao(tarefas.agendar());
    app.definirLista(&h);
    int i = 0;
    for (auto _ : estado) {
      const uint64_t id = app.registrarLigacao(std::to_string(5133330000 + i++ % 10000));
      app.definirAviso(id, DestinoAviso{EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200});
    }
    app.definirLista(nullptr);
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
