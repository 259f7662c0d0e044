// The support report's text and its delivery. Client numbers never leave the computer whole: the
// calls and the log lines go through the same masking.
#include "janelas/relatorio.hpp"

#include <algorithm>

#include "base/cadeias.hpp"
#include "base/data.hpp"
#include "base/formatar.hpp"
#include "base/padrao.hpp"
#include "bina/numero.hpp"
#include "diagnostico/log.hpp"
#include "janelas/situacao.hpp"

namespace tocaviso {
namespace {

// Eight digits or more, each apart from the next by at most two of the characters phone numbers
// are written with: "1133334444", "(11) 3333-4444", "+55 11 93333.4444". Not "/" or ":", so
// dates and times stay readable.
const Padrao& padraoTelefone() {
  // Built at the first call and shared from then on. One digit and at least seven more make the
  // eight; a match ends on a digit, so a closing parenthesis after the number stays in the text.
  static const Padrao re(R"(\+?\(?\d(?:[ ().\-]{0,2}\d){7,})");
  return re;
}

std::string simNao(bool v) { return v ? "sim" : "não"; }

void secao(std::string& r, const std::string& titulo) { r += "\n== " + titulo + " ==\n"; }

// Who called, as the list says it, masked.
std::string quemLigou(const Ligacao& l) {
  // Same order of choice as textosDaLinha. The raw text is masked too, since it can hold digits of
  // a number that was not recognised.
  if (l.semNumero != MotivoSemNumero::Nenhum) return textoSemNumero(l.semNumero);
  if (!l.numero.empty()) return mascararNumero(l.numero);
  return "Número não identificado (" + mascararNumeros(l.recebido) + ")";
}

}  // namespace

// Keeps the last four digits, and the first two when there are ten or more: "(51) 3333-4444"
// becomes "51 ****-4444", and "3333-4444" becomes "****-4444".
std::string mascararNumero(const std::string& numero) {
  const std::string digitos = soDigitos(numero);
  // One asterisk for each digit, so "190" gives "***" and an input without digits gives an empty
  // text. It also ensures that `base` below has at least eight digits, without which `size() - 4`
  // could wrap around.
  if (digitos.size() < 8) return std::string(digitos.size(), '*');
  // The DDD as the dispatcher would read it: a country or carrier prefix is not the area code.
  const std::string normal = normalizar(digitos, "");
  // The normalized form counts only when it is long enough to carry an area code; otherwise the
  // digits are used as they came.
  const std::string& base = normal.size() >= 10 ? normal : digitos;
  const std::string fim = "****-" + base.substr(base.size() - 4);
  return base.size() >= 10 ? base.substr(0, 2) + " " + fim : fim;
}

// Copies the text between matches unchanged and passes each match through mascararNumero, so
// dates, ports and words around a number survive.
std::string mascararNumeros(std::string_view texto) {
  // The regex iterators point into this copy, which has to outlive the loop.
  const std::string s(texto);
  std::string r;
  // End of the last match, where the next stretch of plain text starts. With no match it stays at
  // the beginning, and the final append copies the whole text.
  auto ultimo = s.cbegin();
  using Iterador =
      boost::regex_iterator<std::string::const_iterator, char, boost::c_regex_traits<char>>;
  // `fim` is default-constructed, which is the regex iterator's end mark.
  for (Iterador it(s.cbegin(), s.cend(), padraoTelefone()), fim; it != fim; ++it) {
    r.append(ultimo, (*it)[0].first);
    r += mascararNumero((*it)[0].str());
    ultimo = (*it)[0].second;
  }
  r.append(ultimo, s.cend());
  return r;
}

// Reads nothing but `d`, so the same values give the same text. Empty strings and absent optionals
// mostly get words of their own, so support can tell "not there" from "could not be told".
std::string montarRelatorio(const DadosRelatorio& d) {
  std::string r = "Relatório do Tocaviso para o suporte\nFeito em " + textoDaHora(d.agora) + "\n";

  secao(r, "Versão");
  r += "Tocaviso " + d.versao + "\n";
  r += "Windows: " + (d.windows.empty() ? std::string("não consegui saber") : d.windows) + "\n";

  // Nothing in the settings is secret today; a secret added to them is masked here.
  const Config& c = d.estado.cfg;
  secao(r, "Configuração");
  r += "Sistema avisado: " + c.enderecoDoSistema() + "\n";
  // The placeholder stands where a call's number would go, so the line shows the address's form
  // without any client in it.
  r += "Endereço dos avisos: " + c.urlChamada("{numero}") + "\n";
  r += "Tenant: " + c.tenant + "\n";
  r += "DDD: " + (c.ddd.empty() ? std::string("(nenhum)") : c.ddd) + "\n";
  r += "Porta: " + c.porta + "\n";
  r += "Modelo: " + std::string(nomeDoModelo(c.modelo)) + "\n";
  // Zero is not a speed here: it means that none was fixed in the settings.
  r += "Velocidade: " + (c.baud == 0 ? std::string("automática") : std::to_string(c.baud)) + "\n";
  if (!c.ultimaPorta.empty())
    r += formatar("Última porta que funcionou: %s a %d\n", c.ultimaPorta,
                  static_cast<int64_t>(c.ultimoBaud));

  secao(r, "Portas");
  if (d.portas.empty()) r += "Nenhuma porta serial encontrada.\n";
  for (const Candidata& p : d.portas) {
    r += formatar("%s — nota %d — %s — %s — %s", p.nome, static_cast<int64_t>(p.pontos),
                  p.detalhe.empty() ? std::string("porta sem USB") : p.detalhe, p.motivo,
                  p.sondavel ? std::string("pode ser sondada") : std::string("só escutada"));
    // An empty `escutando` means that no port is being listened to, so no line gets the mark. Case
    // is ignored: "com7" and "COM7" are the same port.
    if (!d.escutando.empty() && iguaisSemCaixa(p.nome, d.escutando)) r += " — escutando agora";
    r += "\n";
  }

  secao(r, "Bina");
  r += textoDaSituacao(d.estado.situacao) + "\n";
  r += "Desde " + textoDaHora(d.estado.situacaoDesde) + "\n";
  if (d.estado.semIdentificacao) r += "Ligações seguidas sem o número de quem liga.\n";
  if (d.estado.avisoFalho)
    r += "O último aviso falhou: " + motivoDoAviso(*d.estado.avisoFalho) + "\n";

  const InicioNoWindows& i = d.inicio;
  secao(r, "Início com o Windows");
  r += "Cópia instalada: " +
       (i.instalado.empty() ? std::string("não consegui saber") : i.instalado) + "\n";
  if (i.run)
    r += "Valor Run: " + *i.run + " — aponta para a cópia instalada: " + simNao(i.runNoInstalado) +
         "\n";
  else
    r += "Valor Run: não existe\n";
  // Three states: an empty optional is "could not be told", and only one with a value is
  // dereferenced for registered or not. Testing `*i.tarefa` first would read an empty optional.
  r += "Tarefa \"Tocaviso Reabrir\": " +
       (!i.tarefa   ? std::string("não consegui saber")
        : *i.tarefa ? "registrada"
                    : "não existe") +
       "\n";
  for (const auto& [caminho, existe] : i.atalhos)
    r += "Atalho " + caminho + ": " + (existe ? "existe" : "não existe") + "\n";

  secao(r, formatar("Últimas ligações (até %d)", static_cast<int64_t>(kLigacoesNoRelatorio)));
  if (d.ligacoes.empty()) r += "Nenhuma ligação.\n";
  // The list comes newest first, so counting from the front keeps the latest calls; `min` stops at
  // the end of a shorter list.
  for (size_t k = 0; k < std::min(d.ligacoes.size(), kLigacoesNoRelatorio); ++k) {
    const Ligacao& l = d.ligacoes[k];
    // Kept in a variable because an empty text must also drop the dash before it.
    const std::string aviso = textoDoAvisoDa(l);
    r += textoDaHora(l.hora) + " — " + quemLigou(l) + " — " + (l.porta.empty() ? "?" : l.porta) +
         " (" + std::string(rotuloDoModelo(l.modelo)) + ")" + (aviso.empty() ? "" : " — " + aviso) +
         "\n";
  }

  secao(r, formatar("Registro (últimas %d linhas)",
                    static_cast<int64_t>(kLinhasDoRegistroNoRelatorio)));
  const size_t n = d.registro.size();
  // The log is oldest first, so the tail is wanted: 250 lines start at index 50, while 200 or
  // fewer start at 0. The comparison comes before the subtraction because `size_t` would wrap
  // below zero.
  for (size_t k = n > kLinhasDoRegistroNoRelatorio ? n - kLinhasDoRegistroNoRelatorio : 0; k < n;
       ++k)
    r += mascararNumeros(d.registro[k]) + "\n";
  return r;
}

void entregarRelatorio(const AreaDeTrabalho& area, const std::string& relatorio,
                       const std::string& caminho,
                       const std::function<Status(const std::string&, std::string_view)>& gravar) {
  // `copiar` may be unset, and calling an empty std::function throws; an unset one counts as a
  // failed copy.
  const bool copiado = area.copiar && area.copiar(relatorio);
  // The file is written whatever the clipboard did, so either one alone still delivers the report.
  // `gravar` is called without a test and must be set.
  const Status salvo = gravar(caminho, relatorio);
  if (!copiado) log("aviso: não consegui pôr o relatório na área de transferência");
  if (!salvo) logf("aviso: não consegui gravar %s: %v", caminho, salvo.erro());
  std::string texto;
  // Four outcomes, each with its own text. `salvo.erro()` is read only in the branches where
  // saving failed.
  if (copiado && salvo)
    texto =
        "Copiei um relatório para o suporte: é só colar na conversa com o suporte. Ele também "
        "ficou salvo em " +
        caminho + ".";
  else if (salvo)
    texto = "Não consegui copiar o relatório, mas ele ficou salvo em " + caminho +
            ". Mande esse arquivo para o suporte.";
  else if (copiado)
    texto =
        "Copiei um relatório para o suporte: é só colar na conversa com o suporte. Não "
        "consegui salvá-lo em " +
        caminho + " (" + salvo.erro().amigavel() + ").";
  else
    texto = "Não consegui copiar nem salvar o relatório para o suporte (" +
            salvo.erro().amigavel() + ").";
  (void)avisar(area, "Relatório para o suporte", texto);
}

}  // namespace tocaviso
