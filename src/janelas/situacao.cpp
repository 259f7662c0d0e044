// The status texts, one place for every phase and reason.
#include "janelas/situacao.hpp"

#include <cstdio>

#include "cenas/prontas.hpp"

namespace tocaviso {
namespace {

// The device a port that is only listened to waits for, after "à espera de ".
std::string esperada(Modelo m) {
  // The automatic and modem choices have phrases of their own; the other models go by their label
  // after "uma bina".
  switch (m) {
    case Modelo::Auto:
      return "uma bina de qualquer modelo";
    case Modelo::Modem:
      return "um modem";
    case Modelo::Toptron:
    case Modelo::IcBox:
    case Modelo::Generico:
      break;
  }
  return "uma bina " + std::string(rotuloDoModelo(m));
}

}  // namespace

std::string textoDaSituacao(const SituacaoBina& s) {
  // Every phase but Procurando returns here. While searching, the reason in `motivo` picks the
  // text, and without a reason the plain "Procurando a bina…" is left.
  switch (s.fase) {
    case Fase::Conectada:
      return "A bina está conectada na " + s.porta + " (" + std::string(rotuloDoModelo(s.modelo)) +
             ") e pronta para avisar.";
    case Fase::Escutando:
      // A port that is only listened to gets another text, because nothing is written to it and a
      // test call is what can make the device show itself.
      if (s.soEscuta)
        return "A porta " + s.porta +
               " parece de impressora ou Bluetooth: estou só escutando, sem escrever nada nela, à "
               "espera de " +
               esperada(s.modelo) + ". Faça uma ligação de teste.";
      return "A porta " + s.porta +
             " está aberta, mas a bina ainda não deu sinal. Se ela estiver em outra porta, escolha "
             "a porta no ícone perto do relógio.";
    case Fase::Desconectada:
      return "A bina foi desconectada. Confira o cabo USB.";
    case Fase::Procurando:
      break;
  }
  switch (s.motivo) {
    case MotivoSemBina::NenhumaPorta:
      return "Não achei a bina. Confira se o cabo USB está ligado no computador.";
    case MotivoSemBina::SoImpressoras:
      return "Só achei portas que parecem impressora. Se a bina estiver numa delas, escolha a "
             "porta "
             "no ícone do Tocaviso perto do relógio.";
    case MotivoSemBina::PortaNaoAbriu:
      return "Não consegui abrir a porta " + s.porta +
             ". Feche outro programa que esteja usando a bina.";
    case MotivoSemBina::Nenhum:
      break;
  }
  return "Procurando a bina…";
}

std::string textoDaBina(const SituacaoBina& s) {
  return s.porta + ", " + std::string(rotuloDoModelo(s.modelo));
}

// Cuts by length alone. "51999887766" has 11 characters, so "51 " is split off and the other nine
// become "99988-7766"; "33334444" gives "3333-4444", and "190" comes back as it is.
std::string formatarTelefone(const std::string& numero) {
  std::string resto = numero, prefixo;
  if (resto.size() >= 10) {
    prefixo = resto.substr(0, 2) + " ";
    resto.erase(0, 2);
  }
  // Measured after the area code is removed, so the hyphen goes before the last four of what is
  // left.
  if (resto.size() >= 8)
    resto = resto.substr(0, resto.size() - 4) + "-" + resto.substr(resto.size() - 4);
  return prefixo + resto;
}

std::string motivoDoAviso(const DestinoAviso& a) {
  switch (a.falha) {
    case FalhaAviso::SemConexao:
      return "sem conexão com a internet ou com o sistema";
    case FalhaAviso::TempoEsgotado:
      return "o sistema demorou demais para responder";
    case FalhaAviso::StatusHttp:
      return "o sistema respondeu com erro " + std::to_string(a.statusHttp);
    case FalhaAviso::Certificado:
      return "o certificado do sistema foi recusado";
    case FalhaAviso::EnderecoInvalido:
      return "endereço do sistema inválido";
    case FalhaAviso::Interrompido:
      return "o Tocaviso foi fechado antes da resposta";
    // Neither value names a cause the user could act on, so the text points to the log.
    case FalhaAviso::Nenhuma:
    case FalhaAviso::Outra:
      break;
  }
  return "o motivo está no registro do Tocaviso";
}

std::string textoDaFalha(const Erro& e) {
  // The error's own screen text is more exact than one chosen by kind, so it wins when there is
  // one.
  if (e.temAmigavel()) return e.amigavel();
  switch (e.tipo()) {
    case TipoErro::NaoExiste:
      return "O arquivo não foi encontrado.";
    case TipoErro::Ocupado:
      return "Outro programa está usando o arquivo, ou o Windows não deu permissão.";
    case TipoErro::Sumiu:
      return "O aparelho foi desconectado.";
    case TipoErro::TempoEsgotado:
      return "O Windows demorou demais para responder.";
    case TipoErro::Outro:
      break;
  }
  return "O motivo está no registro do Tocaviso.";
}

std::string textoDoAviso(const DestinoAviso& a) {
  switch (a.etapa) {
    case EtapaAviso::Entregue:
      return "aviso entregue";
    case EtapaAviso::Enviando:
      return "enviando o aviso…";
    case EtapaAviso::Falhou:
      return "o aviso não chegou ao sistema (" + motivoDoAviso(a) + ")";
    // The empty result is meant to be tested: montarRelatorio leaves out the dash when there is no
    // text.
    case EtapaAviso::NaoEnviado:
      break;
  }
  return {};
}

std::string textoSemNumero(MotivoSemNumero m) {
  // Any value but Privado gives the second text, Nenhum included, so callers check for Nenhum
  // before asking.
  return m == MotivoSemNumero::Privado ? "Número privado" : "Número não identificado";
}

std::string textoDoAvisoDa(const Ligacao& l) {
  // The web system needs a number in the address: it sees such a call no more than before.
  if (l.semNumero != MotivoSemNumero::Nenhum) return "sem aviso: a bina não mandou o número";
  return textoDoAviso(l.aviso);
}

std::string marcaDoAviso(const DestinoAviso& a) {
  switch (a.etapa) {
    case EtapaAviso::Entregue:
      return "escudo";
    case EtapaAviso::Enviando:
      return "olho";
    case EtapaAviso::Falhou:
    case EtapaAviso::NaoEnviado:
      break;
  }
  return "aviso";
}

// The order of the tests is the priority. Without a device the result is SemBina even if an alert
// failed; with a port open but silent and a failed alert, it is AvisoFalhou.
Atencao atencaoDe(const EstadoApp& e) {
  switch (e.situacao.fase) {
    case Fase::Procurando:
    case Fase::Desconectada:
      return Atencao::SemBina;
    case Fase::Escutando:
    case Fase::Conectada:
      break;
  }
  if (e.avisoFalho) return Atencao::AvisoFalhou;
  if (e.situacao.fase == Fase::Escutando) return Atencao::PortaCalada;
  return Atencao::Nenhuma;
}

// Compares the state with what earlier calls remembered and returns one action at most. The failed
// alert is looked at first, then the missing caller ID, then the unplugged device; a later one may
// replace a removal but never a balloon going up in this call.
std::optional<Balao> Baloes::observar(const EstadoApp& e, Instante agora) {
  std::optional<Balao> balao;
  const bool falhou = e.avisoFalho.has_value();
  // Each alert retries on its own and calls in a row fail alike: only the change is news.
  if (falhou && !falhou_) {
    const std::string deQuem = e.numeroDoFalho.empty()
                                   ? std::string("O último aviso")
                                   : "O aviso da ligação de " + formatarTelefone(e.numeroDoFalho);
    // Raised only on the step from no failure to failure. The removal below also needs
    // `falhaNoAr_`, so a later delivery does not take down a balloon about something else.
    balao = Balao{Balao::Acao::Mostrar,
                  deQuem + " não chegou ao sistema da loja: " + motivoDoAviso(*e.avisoFalho)};
  } else if (!falhou && falhou_ && falhaNoAr_) {
    // A later alert reached the system: a balloon still saying otherwise would be wrong.
    balao = Balao{Balao::Acao::Tirar, {}};
  }
  // Stored on every call, balloon or not, so the next call compares with this state.
  falhou_ = falhou;
  if (balao) falhaNoAr_ = balao->acao == Balao::Acao::Mostrar;

  // The line's caller ID went off: said once, in the words of the status scene's line (at the next
  // look when a failure's balloon goes up now).
  if (e.semIdentificacao && !semIdentificacao_ && (!balao || balao->acao == Balao::Acao::Tirar)) {
    // This balloon takes the place of a removal. `semIdentificacao_` is set only here, where the
    // balloon is really returned, so one held back by a failure is tried again at the next call.
    balao = Balao{Balao::Acao::Mostrar, cenas::kSemIdentificacao};
    falhaNoAr_ = false;
    semIdentificacao_ = true;
  } else if (!e.semIdentificacao) {
    // The line identifies callers again, so a later loss may raise a new balloon.
    semIdentificacao_ = false;
  }

  const Fase fase = e.situacao.fase;
  if (fase == Fase::Conectada) {
    conectada_ = true;
    // The device is back, so the wait is dropped and its absence is never told.
    sumiuEm_.reset();
  } else if (fase == Fase::Desconectada && conectada_) {
    // Cleared so that later calls in the same phase do not restart the clock: the 30 seconds run
    // from the first time the device was seen gone. A device that never connected does not get
    // here.
    conectada_ = false;
    sumiuEm_ = agora;
    // Copied now, since the state may name another port, or none, by the time the balloon goes up.
    portaSumida_ = e.situacao.porta;
  }
  // A cable pulled and pushed back within the time is no news.
  if ((!balao || balao->acao == Balao::Acao::Tirar) && sumiuEm_ &&
      agora - *sumiuEm_ >= kTempoAusente) {
    // Gone at second 0, the device is still unmentioned at 29 and told of at 30. If another
    // balloon goes up in that call, `sumiuEm_` stays set and this one waits for the next.
    balao = Balao{Balao::Acao::Mostrar, "A bina foi desconectada da " + portaSumida_};
    falhaNoAr_ = false;
    // Ends the wait, so one absence gives one balloon; only a new connection and a new loss start
    // another.
    sumiuEm_.reset();
  }
  return balao;
}

std::string textoDaLigacao(const Ligacao& l) {
  char hora[8];
  std::snprintf(hora, sizeof hora, "%02d:%02d", l.hora.tm_hour, l.hora.tm_min);
  // The reason is tested first, as in the call list, so the two places name such a call alike.
  if (l.semNumero != MotivoSemNumero::Nenhum) return textoSemNumero(l.semNumero) + ", às " + hora;
  return formatarTelefone(l.numero.empty() ? l.recebido : l.numero) + ", às " + hora;
}

}  // namespace tocaviso
