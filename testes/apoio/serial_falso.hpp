// Scripted serial devices on a fake clock, for the tests of identification, session and monitor
// loop. Time only moves when the code under test reads, sleeps or waits, so seconds of serial
// traffic run in microseconds and every run is the same. The search probes ports from several
// threads: one lock, the clock's, guards the clock, the lines and the ports, and the clock moves
// only when every open port has a read waiting on it, to the nearest instant one of them waits
// for; so each thread sees every window it listens to whole, whatever the scheduling.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "configuracao/app.hpp"
#include "diagnostico/log.hpp"
#include "serial/serial.hpp"

namespace tocaviso::teste {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

class RelogioFalso final : public Relogio {
 public:
  Instante agora() override {
    std::lock_guard g(mu);
    return agora_;
  }
  void dormir(milliseconds d) override {
    std::lock_guard g(mu);
    avancarAte(agora_ + d);
  }
  std::tm horaLocal() override { return hora; }
  bool esperarReinicio(SinalReinicio& sinal, milliseconds prazo) override {
    std::lock_guard g(mu);
    const Instante fim = agora_ + prazo;
    // Wakes when an event posts the signal, like a condition variable would.
    while (agora_ < fim) {
      avancarAte(std::min(fim, proximoEvento()));
      if (sinal.tomar()) return true;
    }
    return sinal.tomar();
  }

  // Runs `acao` when the clock reaches `depois` from now.
  void agendar(milliseconds depois, std::function<void()> acao) {
    std::lock_guard g(mu);
    eventos_.emplace(agora_ + depois, std::move(acao));
  }
  Instante proximoEvento() {
    std::lock_guard g(mu);
    return eventos_.empty() ? Instante::max() : eventos_.begin()->first;
  }
  // Moves the clock forward, running the events due on the way in their order.
  void avancarAte(Instante t) {
    std::lock_guard g(mu);
    while (!eventos_.empty() && eventos_.begin()->first <= t) {
      auto it = eventos_.begin();
      agora_ = std::max(agora_, it->first);
      auto acao = std::move(it->second);
      eventos_.erase(it);
      acao();
    }
    agora_ = std::max(agora_, t);
  }
  milliseconds decorrido() {
    std::lock_guard g(mu);
    return std::chrono::duration_cast<milliseconds>(agora_ - inicio_);
  }

  // Every open port has one thread reading it.
  void abriuPorta() {
    std::lock_guard g(mu);
    ++abertas_;
  }
  void fechouPorta() {
    std::lock_guard g(mu);
    --abertas_;
    mudou_.notify_all();
  }
  // A read's condition may hold now.
  void acordar() {
    std::lock_guard g(mu);
    mudou_.notify_all();
  }
  // A read waits until `fim` or until `pronto()` holds; `g` holds `mu` once.
  template <class Pronto>
  void esperarLeitura(std::unique_lock<std::recursive_mutex>& g, Instante fim, Pronto pronto) {
    auto alvo = alvos_.insert(fim);
    while (!pronto() && agora_ < fim) {
      // A reader whose window is already over goes first: it has yet to see that.
      if (alvos_.size() >= abertas_ && *alvos_.begin() > agora_) {
        avancarAte(std::min(*alvos_.begin(), proximoEvento()));
        mudou_.notify_all();
      } else {
        mudou_.wait(g);
      }
    }
    alvos_.erase(alvo);
    mudou_.notify_all();
  }

  std::tm hora{};
  std::recursive_mutex mu;

 private:
  std::condition_variable_any mudou_;
  size_t abertas_ = 0;             // ports open
  std::multiset<Instante> alvos_;  // the instants the reads in progress wait for
  Instante inicio_ = Instante{} + std::chrono::hours(1);
  Instante agora_ = inicio_;
  std::multimap<Instante, std::function<void()>> eventos_;
};

// One serial line as the device sees it: what the program wrote, at which speed and when, and
// what the device has sent that the program has not read yet.
struct Linha {
  struct Escrita {
    std::string bytes;
    int baud;
    milliseconds quando;
  };

  RelogioFalso* relogio = nullptr;
  std::string nome;
  bool aberta = false;
  int aberturas = 0;
  int baud = 0;
  std::vector<int> modos;           // every definirModo, in order
  std::vector<int> modosRecusados;  // speeds definirModo fails for
  std::vector<Escrita> escritas;
  std::string recebido;  // sent by the device, not yet read
  bool arrancada = false;
  int leituras = 0;
  int interrupcoes = 0;
  // The device's reaction to what the program writes.
  std::function<void(Linha&, std::string_view)> aoEscrever;

  // The device sends `bytes` after `depois`.
  void enviar(std::string bytes, milliseconds depois = 0ms) {
    std::lock_guard g(relogio->mu);
    if (depois == 0ms) {
      recebido += bytes;
      return;
    }
    relogio->agendar(depois, [this, b = std::move(bytes)] { recebido += b; });
  }
  std::string tudoEscrito() const {
    std::string r;
    for (const Escrita& e : escritas) r += e.bytes;
    return r;
  }
};

class PortaFalsa final : public PortaSerial {
 public:
  PortaFalsa(Linha& l, RelogioFalso& r) : l_(l), r_(r) {
    std::lock_guard g(r_.mu);
    r_.abriuPorta();
    l_.aberta = true;
    ++l_.aberturas;
  }
  ~PortaFalsa() override {
    std::lock_guard g(r_.mu);
    l_.aberta = false;
    r_.fechouPorta();
  }

  Status definirModo(int baud) override {
    std::lock_guard g(r_.mu);
    l_.modos.push_back(baud);
    for (int v : l_.modosRecusados)
      if (v == baud) return Erro("velocidade recusada");
    l_.baud = baud;
    return sucesso();
  }
  Status definirTempoLeitura(milliseconds prazo) override {
    prazo_ = prazo;
    return sucesso();
  }
  Resultado<size_t> ler(char* destino, size_t n) override {
    std::unique_lock g(r_.mu);
    ++l_.leituras;
    // A session that should have ended but did not fails its test instead of hanging it.
    if (r_.decorrido() > std::chrono::hours(1)) return Erro("o teste passou de uma hora");
    if (interrompida_) return Erro("leitura interrompida");
    r_.esperarLeitura(g, r_.agora() + prazo_,
                      [&] { return !l_.recebido.empty() || l_.arrancada || interrompida_; });
    if (l_.arrancada) return Erro("O dispositivo não está conectado.");
    if (interrompida_) return Erro("leitura interrompida");
    size_t k = std::min(n, l_.recebido.size());
    l_.recebido.copy(destino, k);
    l_.recebido.erase(0, k);
    return k;
  }
  Status escrever(std::string_view bytes) override {
    std::lock_guard g(r_.mu);
    if (l_.arrancada) return Erro("O dispositivo não está conectado.");
    l_.escritas.push_back({std::string(bytes), l_.baud, r_.decorrido()});
    if (l_.aoEscrever) l_.aoEscrever(l_, bytes);
    return sucesso();
  }
  void interromper() override {
    std::lock_guard g(r_.mu);
    interrompida_ = true;
    ++l_.interrupcoes;
    r_.acordar();
  }

 private:
  Linha& l_;
  RelogioFalso& r_;
  bool interrompida_ = false;    // under the clock's lock
  milliseconds prazo_ = 1000ms;  // deliberately not 200 ms: the code must set it
};

class SistemaFalso final : public SistemaSerial {
 public:
  explicit SistemaFalso(RelogioFalso& r) : r_(r) {}

  // A port present in the enumeration, with a device (silent unless given a reaction).
  Linha& conectar(const InfoPorta& info) {
    portas.push_back(info);
    auto& l = linhas_[info.nome];
    if (!l) l = std::make_unique<Linha>();
    l->relogio = &r_;
    l->nome = info.nome;
    return *l;
  }
  void desconectar(const std::string& nome) {
    std::erase_if(portas, [&](const InfoPorta& p) { return p.nome == nome; });
    if (auto it = linhas_.find(nome); it != linhas_.end()) it->second->arrancada = true;
  }
  Linha& linha(const std::string& nome) { return *linhas_.at(nome); }

  Resultado<std::unique_ptr<PortaSerial>> abrir(const std::string& nome, int baud) override {
    std::lock_guard g(r_.mu);
    aberturas.push_back({nome, baud});
    auto it = linhas_.find(nome);
    if (it == linhas_.end() || it->second->arrancada) return Erro("O dispositivo não está pronto.");
    Linha& l = *it->second;
    if (l.aberta) return Erro("Acesso negado.");
    for (auto& [n, outra] : linhas_)
      if (outra->aberta) ++abertasJuntas;  // a probe must close its port before the next one
    l.baud = baud;
    return std::unique_ptr<PortaSerial>(std::make_unique<PortaFalsa>(l, r_));
  }
  Resultado<std::vector<InfoPorta>> enumerar() override {
    std::lock_guard g(r_.mu);
    ++enumeracoes;
    return portas;
  }

  std::vector<InfoPorta> portas;
  std::vector<std::pair<std::string, int>> aberturas;
  int abertasJuntas = 0;
  int enumeracoes = 0;

 private:
  RelogioFalso& r_;
  std::map<std::string, std::unique_ptr<Linha>> linhas_;
};

// Devices that answer their probe only at their own speed, as real ones do.
inline std::function<void(Linha&, std::string_view)> toptronEm(int baud) {
  return [baud](Linha& l, std::string_view b) {
    if (b == "h" && l.baud == baud) l.enviar("G01", 50ms);
  };
}
inline std::function<void(Linha&, std::string_view)> icboxEm(int baud) {
  return [baud](Linha& l, std::string_view b) {
    if (b == "@CX\r\n" && l.baud == baud) l.enviar("I\r\n", 100ms);
  };
}
inline std::function<void(Linha&, std::string_view)> modem() {
  return [](Linha& l, std::string_view b) {
    if (b.size() >= 3 && b.substr(0, 2) == "AT" && b.back() == '\r') l.enviar("\r\nOK\r\n", 30ms);
  };
}

inline InfoPorta usb(std::string nome, std::string vid, std::string descricao) {
  return {std::move(nome), true, std::move(vid), "0001", std::move(descricao)};
}
inline InfoPorta fixa(std::string nome, std::string descricao) {
  return {std::move(nome), false, "", "", std::move(descricao)};
}

// The log lines without their date and time, and the App's status changes, as the user saw them.
class Cenario {
 public:
  explicit Cenario(Config cfg = {})
      : app(std::move(cfg),
            [this](const Config& c) {
              salvas.push_back(c);
              return sucesso();
            }),
        sistema(relogio) {
    definirDestinoLog([this](std::string_view l) {
      // "2026/12/30 14:05:09 " is 20 bytes.
      std::string s(l.size() > 20 ? l.substr(20) : l);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      logs.push_back(std::move(s));
    });
    app.definirAoMudar([this](MudancaDoEstado) { estados.push_back(app.estado()); });
  }
  ~Cenario() { definirDestinoLog(nullptr); }

  Arredores arredores() {
    return Arredores{app,
                     [this](const Chamada& c) {
                       chamadas.push_back({c, relogio.decorrido()});
                     },
                     sistema, relogio};
  }
  int contarLogs(std::string_view trecho) const {
    int n = 0;
    for (const std::string& l : logs) n += l.find(trecho) != std::string::npos;
    return n;
  }

  struct Entregue {
    Chamada chamada;
    milliseconds quando;
  };

  std::vector<Config> salvas;
  App app;
  RelogioFalso relogio;
  SistemaFalso sistema;
  std::vector<std::string> logs;
  std::vector<EstadoApp> estados;
  std::vector<Entregue> chamadas;
};

}  // namespace tocaviso::teste
