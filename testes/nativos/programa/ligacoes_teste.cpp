// The call list wired to the App and the dispatcher: what reaches it for each kind of call, the
// outcomes, and a resend asked for from the list.
#include "programa/ligacoes.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "bina/parser.hpp"

namespace tocaviso {
namespace {

using namespace std::chrono_literals;

Config configTeste() {
  Config c;
  c.tenant = "loja";
  c.ddd = "11";
  c.url = "http://127.0.0.1:8080/alertas/ligacao/{numero}";
  return c;
}

// App, dispatcher with scripted answers (200 unless queued otherwise) and a history that never
// touches the disk.
struct Bancada {
  App app{configTeste(), [](const Config&) { return sucesso(); }};
  Despachante::Instante agora = Despachante::Instante{} + 1000h;
  std::mutex mu;
  std::deque<int> status;  // the next answers' status; 200 once they run out
  std::vector<std::string> urls;
  Despachante d{app, [this] { return agora; },
                [this](const std::string& url) -> Resultado<RespostaLimpa> {
                  std::lock_guard t(mu);
                  urls.push_back(url);
                  int s = 200;
                  if (!status.empty()) {
                    s = status.front();
                    status.pop_front();
                  }
                  return RespostaLimpa{s, "ok"};
                },
                AjustesDespachante{{1ms, 1ms}, 4}};
  historico::Historico h{"/nao/existe/ligacoes.json", historico::relogioDoSistema(),
                         [](const std::string&, std::string_view) { return sucesso(); }};
  RegistroLigacoes registro{h, app, d};
  // The newest entry's outcome after every change of the list, in order.
  std::condition_variable mudou;
  std::vector<EtapaAviso> etapas;
  Bancada() {
    h.definirAoMudar([this] {
      const EtapaAviso e = h.ligacoes().at(0).aviso.etapa;
      std::lock_guard t(mu);
      etapas.push_back(e);
      mudou.notify_all();
    });
  }
  ~Bancada() {
    h.definirAoMudar(nullptr);
    // An outcome being told still runs the hook: the test's objects must outlive it.
    EXPECT_TRUE(d.esperarSemPendencias(10s));
  }

  // The outcome reaches the list after the dispatcher is done with the alert: wait for the list.
  void esperarMudancas(size_t n) {
    std::unique_lock t(mu);
    ASSERT_TRUE(mudou.wait_for(t, 10s, [&] { return etapas.size() >= n; }));
  }
  void chamada(const std::string& numero, std::chrono::seconds t = 0s) {
    agora += t;
    d.chamada(Chamada{numero, "", "modem"});
  }
  std::vector<EtapaAviso> vistas() {
    std::lock_guard t(mu);
    return etapas;
  }
};

TEST(RegistroLigacoes, CadaLigacaoComPortaModeloEODesfechoDoAviso) {
  Bancada b;
  b.app.definirSituacao({Fase::Conectada, "COM4", Modelo::Toptron, MotivoSemBina::Nenhum});
  {
    std::lock_guard t(b.mu);
    b.status = {404};  // not retried: a client error stays one
  }
  b.chamada("33334444");
  b.esperarMudancas(2);  // recorded, then its outcome
  b.chamada("1155556666", 1s);
  b.esperarMudancas(4);
  b.chamada("1155556666", 2s);  // a repeat inside the window is no new entry
  b.chamada("123", 3s);         // right after a call: that call's ring reported again
  b.chamada("123", 30s);        // no phone number: listed, nothing sent
  b.esperarMudancas(5);
  const std::vector<Ligacao> l = b.h.ligacoes();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0].numero, "");
  EXPECT_EQ(l[0].recebido, "123");
  EXPECT_EQ(l[0].aviso.etapa, EtapaAviso::NaoEnviado);
  EXPECT_EQ(l[1].numero, "1155556666");
  EXPECT_EQ(l[1].aviso, (DestinoAviso{EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200}));
  EXPECT_EQ(l[2].numero, "1133334444");
  EXPECT_EQ(l[2].aviso, (DestinoAviso{EtapaAviso::Falhou, FalhaAviso::StatusHttp, 404}));
  for (const Ligacao& x : l) {
    EXPECT_EQ(x.porta, "COM4");
    EXPECT_EQ(x.modelo, Modelo::Toptron);
  }
  // The status scene's last call stays the last alerted one.
  ASSERT_TRUE(b.app.estado().ultima);
  EXPECT_EQ(b.app.estado().ultima->numero, "1155556666");
  EXPECT_EQ(b.vistas().size(), 5u);
}

TEST(RegistroLigacoes, ReenviarUmaFalhaPassaPorCimaDaRepeticaoEMostraONovoDesfecho) {
  Bancada b;
  {
    std::lock_guard t(b.mu);
    b.status = {500, 500, 500};  // every attempt of the first alert
  }
  b.chamada("33334444");
  b.esperarMudancas(2);
  const Ligacao falha = b.h.ligacoes().at(0);
  ASSERT_EQ(falha.aviso.etapa, EtapaAviso::Falhou);
  ASSERT_EQ(b.app.estado().ultima->aviso.etapa, EtapaAviso::Falhou);

  // Still inside the repeat window: only an explicit resend sends it again.
  ASSERT_TRUE(b.registro.reenviar(falha.id));
  b.esperarMudancas(4);
  EXPECT_EQ(b.vistas(), (std::vector<EtapaAviso>{EtapaAviso::Enviando, EtapaAviso::Falhou,
                                                 EtapaAviso::Enviando, EtapaAviso::Entregue}));
  const std::vector<Ligacao> l = b.h.ligacoes();
  ASSERT_EQ(l.size(), 1u);  // the same entry, not a new call
  EXPECT_EQ(l[0].aviso, (DestinoAviso{EtapaAviso::Entregue, FalhaAviso::Nenhuma, 200}));
  {
    std::lock_guard t(b.mu);
    EXPECT_EQ(b.urls.size(), 4u);
    EXPECT_EQ(b.urls.back(), "http://127.0.0.1:8080/alertas/ligacao/1133334444");
  }
  // It was the App's last call: the status scene says so too.
  EXPECT_EQ(b.app.estado().ultima->aviso.etapa, EtapaAviso::Entregue);

  // Delivered, unknown, or without a number: nothing to resend.
  EXPECT_FALSE(b.registro.reenviar(falha.id));
  EXPECT_FALSE(b.registro.reenviar(9999));
  b.chamada("12", 30s);
  b.esperarMudancas(5);
  EXPECT_FALSE(b.registro.reenviar(b.h.ligacoes().at(0).id));
  ASSERT_TRUE(b.d.esperarSemPendencias(10s));
  std::lock_guard t(b.mu);
  EXPECT_EQ(b.urls.size(), 4u);
}

TEST(RegistroLigacoes, AFonteDasCenasLeEReenvia) {
  Bancada b;
  {
    std::lock_guard t(b.mu);
    b.status = {403};
  }
  b.chamada("33334444");
  b.esperarMudancas(2);
  FonteLigacoes f = b.registro.fonte();
  ASSERT_EQ(f.listar().size(), 1u);
  EXPECT_EQ(f.listar()[0].aviso.etapa, EtapaAviso::Falhou);
  f.reenviar(f.listar()[0].id);
  b.esperarMudancas(4);
  EXPECT_EQ(f.listar()[0].aviso.etapa, EtapaAviso::Entregue);
}

}  // namespace
}  // namespace tocaviso
