// One serial session: open the port, settle model and speed, prepare the device, then read it into
// the parser until the port fails or the loop must start over. The session alone owns port and
// parser.
#include <vector>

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
  Sessao(Arredores& a, const std::string& porta, OrigemDaPorta origem, Modelo modelo, int baud,
         bool soEscuta, bool confirmada, bool comprovada)
      : a_(a),
        porta_(porta),
        origem_(origem),
        modelo_(modelo),
        baud_(baud),
        soEscuta_(soEscuta),
        confirmada_(confirmada),
        comprovada_(comprovada) {}

  int& baud() { return baud_; }
  int chamadas() const { return chamadas_; }
  bool confirmada() const { return confirmada_; }
  Modelo modelo() const { return modelo_; }

  // A port is open and no device has shown itself on it yet.
  void escutar() {
    a_.app.definirSituacao({Fase::Escutando, porta_, modelo_, MotivoSemBina::Nenhum, soEscuta_});
  }

  // The device has shown itself: the port is the right one.
  void confirmar() {
    confirmada_ = comprovada_ = true;
    a_.app.definirSituacao({Fase::Conectada, porta_, modelo_, MotivoSemBina::Nenhum, soEscuta_});
    // Only a port the search found is worth remembering; a configured one is already known.
    if (origem_ == OrigemDaPorta::Busca) a_.app.lembrarPorta(porta_, baud_);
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
  OrigemDaPorta origem_;
  Modelo modelo_;
  int baud_;
  bool soEscuta_;
  // Whether the port list is no longer watched: the search vouched for the port or a device showed
  // itself on it (a configured port is never watched).
  bool confirmada_;
  // Whether a device showed itself: an identification answer, a modem's OK, a valid call.
  bool comprovada_;
  int chamadas_ = 0;
};

// A speed the driver refuses leaves the port at the one it had: the session carries on there, and
// the log says so.
void mudarVelocidade(PortaSerial& porta, const std::string& nome, int baud) {
  if (Status s = porta.definirModo(baud); !s)
    logf("[%s] aviso: a porta recusou a velocidade %d: %v", nome, baud, s.erro());
}

// A modem echoes each command back until told otherwise, and the echo of "AT#CID=1" reads as a
// caller-ID key with the number 1: what came back of the command is the program's own bytes, not
// the device's.
std::string semEco(std::string resposta, std::string_view comando) {
  if (size_t i = resposta.find(comando); i != std::string::npos) resposta.erase(i, comando.size());
  return resposta;
}

// Whether the modem answered OK to any of the commands. What it sent besides goes to the parser in
// `lidos`: a call may ring while it is being prepared.
bool prepararModem(PortaSerial& porta, Relogio& relogio, const std::string& nome,
                   std::string& lidos) {
  bool respondeu = false;
  for (std::string_view comando : kComandosModem) {
    const std::string escrito = std::string(comando) + std::string(kFimComandoModem);
    std::string resposta = perguntar(porta, relogio, escrito, kEscutaComandoModem);
    logf("[%s] %s -> %q", nome, comando, resposta);
    respondeu = respondeu || ehRespostaModem(resposta);
    lidos += semEco(std::move(resposta), escrito);
  }
  return respondeu;
}

// A configured Toptron or IcBox is asked once with the probe the search would send it, so a right
// port is confirmed in seconds; a modem shows itself while it is prepared. What came back goes to
// the parser.
bool sondarConfigurado(PortaSerial& porta, Relogio& relogio, Modelo modelo, std::string& lidos) {
  const Sonda* sonda = modelo == Modelo::Modem ? nullptr : sondaDe(modelo);
  if (!sonda) return false;
  std::string resposta = perguntar(porta, relogio, sonda->comando, sonda->escuta);
  const bool respondeu = sonda->ehResposta(resposta);
  lidos += resposta;
  return respondeu;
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

FimDeSessao sessao(Arredores& a, const Candidata& candidata, OrigemDaPorta origem,
                   std::optional<Deteccao> det, const Config& cfg, std::string coletado) {
  const std::string& porta = candidata.nome;
  const bool configurada = origem == OrigemDaPorta::Configuracao;
  // A port that looks like a printer, a scale or a Bluetooth link is only ever chosen by hand: it
  // is listened to, but nothing is written to it, neither probe nor preparation. A stray "h" or
  // "AT" makes a receipt printer feed paper.
  const bool soEscuta = ehDescartada(candidata);
  // The guesses an FTDI chip allows (a Toptron, at 19200, that may have missed its probe) are the
  // search's; a port chosen by hand is taken as the configuration has it.
  const bool ftdi = !configurada && candidata.ftdi;
  // A hand-chosen port is asked unless it is known not to be a device; the search's pick only
  // when the scoring allows probing it.
  const bool sondavel = !soEscuta && (configurada || candidata.sondavel);
  bool confirmada = configurada || det.has_value();

  int baud = velocidadeInicial(cfg, det, ftdi);
  Resultado<std::unique_ptr<PortaSerial>> aberta = a.sistema.abrir(porta, baud);
  if (!aberta) {
    return {MotivoFim::Falha,
            Erro(formatar("não foi possível abrir %s: %v", porta, aberta.erro())),
            {Fase::Procurando, porta, cfg.modelo, MotivoSemBina::PortaNaoAbriu}};
  }
  std::unique_ptr<PortaSerial> p = std::move(aberta).valor();
  if (Status t = p->definirTempoLeitura(kTempoLeitura); !t)
    logf("[%s] aviso: a porta recusou o tempo de leitura: %v", porta, t.erro());

  Modelo modelo = cfg.modelo;
  // Everything read on the port before listening, in order, reaches the parser first: what the
  // search read here, then the identification's or the probe's answers, then the modem's.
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

  if (!soEscuta) {
    // An FTDI port that answered nothing may still be a Toptron that missed the probe; setting its
    // clock does no harm to anything else.
    if (modelo == Modelo::Toptron || (modelo == Modelo::Auto && ftdi && sondavel)) {
      acertarRelogioToptron(*p, a.relogio);
    } else if (modelo == Modelo::Modem) {
      comprovada = prepararModem(*p, a.relogio, porta, inicial) || comprovada;
    }
  }

  logf("[%s] monitorando: modelo=%s baud=%d confirmada=%v", porta, nomeDoModelo(modelo), baud,
       comprovada);

  Sessao s(a, porta, origem, modelo, baud, soEscuta, confirmada, comprovada);
  if (comprovada) {
    s.confirmar();
  } else {
    s.escutar();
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
    if (a.app.reiniciar().tomar()) return {MotivoFim::ConfigAlterada, std::nullopt, {}};

    // While unconfirmed, a device plugged in or pulled out may be the one we are looking for.
    if (!s.confirmada() && a.relogio.agora() - ultimaVerificacao > kIntervaloListaPortas) {
      ultimaVerificacao = a.relogio.agora();
      if (nomesDasPortas(enumerar) != retrato) return {MotivoFim::PortasMudaram, std::nullopt, {}};
    }

    Resultado<size_t> n = p->ler(b, sizeof b);
    if (!n) {
      return {MotivoFim::Falha,
              Erro(formatar("%s desconectada: %v", porta, n.erro())),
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
