// One serial session: open the port, settle model and speed, prepare the device, then read it into
// the parser until the port fails or the loop must start over. The session alone owns port and
// parser.
#include <vector>

#include "base/cadeias.hpp"
#include "diagnostico/log.hpp"
#include "serial/serial.hpp"

namespace tocaviso {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kSilencioParaOcioso{1000};
constexpr milliseconds kIntervaloListaPortas{3000};
constexpr milliseconds kEscutaComandoModem{600};

// The state of one session while it listens.
class Sessao {
 public:
  Sessao(Arredores& a, const std::string& porta, const Config& cfg, Modelo modelo, int baud,
         bool confirmada, bool comprovada)
      : a_(a),
        porta_(porta),
        cfg_(cfg),
        modelo_(modelo),
        baud_(baud),
        confirmada_(confirmada),
        comprovada_(comprovada) {}

  int& baud() { return baud_; }
  int chamadas() const { return chamadas_; }
  bool confirmada() const { return confirmada_; }
  Modelo modelo() const { return modelo_; }

  bool comprovada() const { return comprovada_; }

  // The device has shown itself: the port is the right one.
  void confirmar() {
    confirmada_ = comprovada_ = true;
    a_.app.definirSituacao({Fase::Conectada, porta_, modelo_});
    // Only a port the search found is worth remembering; a configured one is already known.
    if (iguaisSemCaixa(cfg_.porta, "auto")) a_.app.lembrarPorta(porta_, baud_);
  }

  // The first call proves the port, even one the dispatcher will drop as not a phone number.
  void entregar(const std::vector<Chamada>& chamadas) {
    for (const Chamada& c : chamadas) {
      if (!comprovada_) confirmar();
      a_.entregar(c);
      ++chamadas_;
    }
  }

 private:
  Arredores& a_;
  const std::string& porta_;
  const Config& cfg_;
  Modelo modelo_;
  int baud_;
  // Whether the port list is no longer watched: the search vouched for the port or a device showed
  // itself on it (a configured port is never watched).
  bool confirmada_;
  // Whether a device showed itself: an identification answer, a modem's OK, a valid call.
  bool comprovada_;
  int chamadas_ = 0;
};

void escrever(PortaSerial& porta, std::string_view bytes) { (void)porta.escrever(bytes); }

// A speed the driver refuses leaves the port at the one it had: the session carries on there, and
// the log says so.
void mudarVelocidade(PortaSerial& porta, const std::string& nome, int baud) {
  if (Status s = porta.definirModo(baud); !s)
    logf("[%s] aviso: a porta recusou a velocidade %d: %v", nome, baud, s.erro());
}

// Whether the modem answered OK to any of the commands.
bool prepararModem(PortaSerial& porta, Relogio& relogio, const std::string& nome) {
  bool respondeu = false;
  for (std::string_view comando : kComandosModem) {
    escrever(porta, std::string(comando) + std::string(kFimComandoModem));
    std::string resposta = lerPor(porta, relogio, kEscutaComandoModem);
    logf("[%s] %s -> %q", nome, comando, resposta);
    respondeu = respondeu || ehRespostaModem(resposta);
  }
  return respondeu;
}

// A configured model is asked once with the probe the search would send it, when that probe is
// harmless to it, so a right port is confirmed in seconds. What came back goes to the parser.
bool sondarConfigurado(PortaSerial& porta, Relogio& relogio, Modelo modelo, std::string& lidos) {
  if (modelo == Modelo::Toptron) {
    escrever(porta, kSondaToptron);
    lidos = lerPor(porta, relogio, kEscutaToptron);
    return ehRespostaToptron(lidos);
  }
  if (modelo == Modelo::IcBox) {
    escrever(porta, kSondaIcBox);
    lidos = lerPor(porta, relogio, kEscutaIcBox);
    return ehRespostaIcBox(lidos);
  }
  return false;
}

}  // namespace

void acertarRelogioToptron(PortaSerial& porta, Relogio& relogio) {
  const std::tm agora = relogio.horaLocal();
  escrever(porta, std::string(1, static_cast<char>(kComandoRelogioToptron)));
  for (std::uint8_t b : bytesRelogioToptron(agora.tm_mday, agora.tm_mon + 1, agora.tm_hour,
                                            agora.tm_min, agora.tm_sec)) {
    // The device takes the value bytes one at a time and drops those that come too close together.
    relogio.dormir(milliseconds(kPausaRelogioToptronMs));
    escrever(porta, std::string(1, static_cast<char>(b)));
  }
}

Falha sessao(Arredores& a, const std::string& porta, bool ftdi, bool sondavel, bool confirmada,
             std::optional<Deteccao> det, const Config& cfg, std::string coletado) {
  int baud = velocidadeInicial(cfg, det, ftdi);
  Resultado<std::unique_ptr<PortaSerial>> aberta = a.sistema.abrir(porta, baud);
  if (!aberta) {
    return {Erro(formatar("não foi possível abrir %s: %v", porta, aberta.erro())),
            {Fase::Procurando, porta, cfg.modelo, MotivoSemBina::PortaNaoAbriu}};
  }
  std::unique_ptr<PortaSerial> p = std::move(aberta).valor();
  if (Status t = p->definirTempoLeitura(kTempoLeitura); !t)
    logf("[%s] aviso: a porta recusou o tempo de leitura: %v", porta, t.erro());

  Modelo modelo = cfg.modelo;
  // What the search read here comes before anything read now.
  std::string inicial = std::move(coletado);
  bool comprovada = false;
  if (cfg.modelo == Modelo::Auto) {
    if (det) {
      modelo = det->modelo;
      inicial += det->inicial;
      comprovada = true;
    } else if (sondavel) {
      Deteccao d = identificar(*p, a.relogio, baud, cfg.baud != 0);
      modelo = d.modelo;
      baud = d.baud;
      inicial += d.inicial;
    }
    comprovada = comprovada || modelo != Modelo::Auto;
    confirmada = confirmada || comprovada;
    // An unknown device behind a plain converter most often talks at 9600, unless it worked
    // before at another speed.
    if (modelo == Modelo::Auto && cfg.baud == 0 && !ftdi)
      baud = cfg.ultimoBaud != 0 ? cfg.ultimoBaud : 9600;
    mudarVelocidade(*p, porta, baud);
  } else if (sondavel) {
    comprovada = sondarConfigurado(*p, a.relogio, modelo, inicial);
  }

  // An FTDI port that answered nothing may still be a Toptron that missed the probe; setting its
  // clock does no harm to anything else.
  if (modelo == Modelo::Toptron || (modelo == Modelo::Auto && ftdi && sondavel)) {
    acertarRelogioToptron(*p, a.relogio);
  } else if (modelo == Modelo::Modem) {
    comprovada = prepararModem(*p, a.relogio, porta) || comprovada;
  }

  logf("[%s] monitorando: modelo=%s baud=%d confirmada=%v", porta, nomeDoModelo(modelo), baud,
       comprovada);

  Sessao s(a, porta, cfg, modelo, baud, confirmada, comprovada);
  if (comprovada) {
    s.confirmar();
  } else {
    a.app.definirSituacao({Fase::Escutando, porta, modelo});
  }

  Parser parser(modelo);
  s.entregar(parser.alimentar(inicial));

  // Changing speed on garbage only makes sense for a device nobody told us anything about.
  bool verificarLixo = modelo == Modelo::Auto && cfg.baud == 0 && !ftdi;

  auto enumerar = [&a] { return a.sistema.enumerar(); };
  const std::string retrato = nomesDasPortas(enumerar);
  Relogio::Instante ultimaVerificacao = a.relogio.agora();
  Relogio::Instante ultimoByte = ultimaVerificacao;
  ContagemRajada rajada;
  char b[kTamanhoLeitura];

  for (;;) {
    if (a.app.reiniciar().tomar()) return fimDeSessao();

    // While unconfirmed, a device plugged in or pulled out may be the one we are looking for.
    if (!s.confirmada() && a.relogio.agora() - ultimaVerificacao > kIntervaloListaPortas) {
      ultimaVerificacao = a.relogio.agora();
      if (nomesDasPortas(enumerar) != retrato) return fimDeSessao();
    }

    Resultado<size_t> n = p->ler(b, sizeof b);
    if (!n) {
      return {Erro(formatar("%s desconectada: %v", porta, n.erro())),
              {Fase::Desconectada, porta, s.modelo()}};
    }

    if (n.valor() > 0) {
      std::string_view chegou(b, n.valor());
      logf("[%s] << %q", porta, chegou);
      ultimoByte = a.relogio.agora();
      rajada.somar(chegou);
      s.entregar(parser.alimentar(chegou));
    } else if (!rajada.vazia() && a.relogio.agora() - ultimoByte > kSilencioParaOcioso) {
      s.entregar(parser.ocioso());
      if (verificarLixo && s.chamadas() == 0 && rajada.ehLixo()) {
        s.baud() = proximaVelocidade(s.baud());
        mudarVelocidade(*p, porta, s.baud());
        logf("[%s] chegou lixo: tentando a velocidade %d na próxima ligação", porta, s.baud());
      }
      if (s.chamadas() > 0) verificarLixo = false;
      rajada.limpar();
    }
  }
}

}  // namespace tocaviso
