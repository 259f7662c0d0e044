// Rows of the call list, in the words and the number format of the status scene.
#include "janelas/linhas_ligacoes.hpp"

#include <cstdio>

#include "base/data.hpp"
#include "base/formatar.hpp"
#include "base/utf.hpp"
#include "janelas/situacao.hpp"

namespace tocaviso {
TextosLinha textosDaLinha(const Ligacao& l, const std::tm& hoje) {
  TextosLinha r;
  char hora[16];
  std::snprintf(hora, sizeof hora, "%02d:%02d", l.hora.tm_hour, l.hora.tm_min);
  // The difference is in calendar days, not spans of 24 hours: a call at 23:50 read at 00:10 is
  // one day old and says "ontem". A call dated after `hoje` gives a negative number and is shown
  // by its date.
  const int64_t dias = diaCivil(hoje) - diaCivil(l.hora);
  if (dias == 0)
    r.quando = formatar("hoje às %s", hora);
  else if (dias == 1)
    r.quando = formatar("ontem às %s", hora);
  else  // within the 30 days kept, day and month tell the day
    r.quando = formatar("%02d/%02d às %s", l.hora.tm_mday, l.hora.tm_mon + 1, hora);
  // The reason for a missing number comes first; the device's raw text is used only when there is
  // neither a reason nor a number.
  if (l.semNumero != MotivoSemNumero::Nenhum)
    r.numero = textoSemNumero(l.semNumero);
  else if (l.numero.empty())
    r.numero = l.recebido.empty() ? "Número não identificado"
                                  : "Número não identificado (" + l.recebido + ")";
  else
    r.numero = formatarTelefone(l.numero);
  r.aviso = textoDoAvisoDa(l);
  return r;
}

namespace {

std::string iconeDoAviso(const DestinoAviso& a) {
  switch (a.etapa) {
    case EtapaAviso::Entregue:
      return "check";
    case EtapaAviso::Falhou:
      return "aviso";
    case EtapaAviso::Enviando:
    case EtapaAviso::NaoEnviado:
      break;
  }
  return "telefone";
}

}  // namespace

cenas::LinhaLista linhaDaLista(const Ligacao& l, const std::tm& hoje) {
  const TextosLinha t = textosDaLinha(l, hoje);
  cenas::LinhaLista r;
  r.id = std::to_string(l.id);
  r.icone = iconeDoAviso(l.aviso);
  r.titulo = t.numero;
  // Counted in characters, not bytes, so the cut cannot split an accented letter. 48 characters
  // stay whole; 49 become the first 48 and "…".
  if (contarCodigos(r.titulo) > kMaximoTituloLinha)
    r.titulo = std::string(primeirosCodigos(r.titulo, kMaximoTituloLinha)) + "…";
  r.lateral = t.quando;
  r.detalhe = t.aviso;
  // Without a number there is nothing to send again, so the row then offers no action.
  if (l.aviso.etapa == EtapaAviso::Falhou && !l.numero.empty()) r.acao = "Reenviar";
  return r;
}

}  // namespace tocaviso
