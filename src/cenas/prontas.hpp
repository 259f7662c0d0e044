// The built-in scenes the dialog flows show: configuration, result of the set-up, status, help and
// notices. Every text the user reads in them lives here.
#pragma once

#include <string>
#include <vector>

#include "cenas/modelo.hpp"

namespace tocaviso::cenas {

// The ids the built-in scenes' buttons answer with.
inline constexpr char kBotaoConectar[] = "sim";
inline constexpr char kBotaoAgoraNao[] = "nao";
inline constexpr char kBotaoOk[] = "ok";
inline constexpr char kBotaoTrocar[] = "trocar";
inline constexpr char kBotaoSite[] = "site";
inline constexpr char kBotaoRemover[] = "remover";
inline constexpr char kLinkLigacoes[] = "ligacoes";
inline constexpr char kLinkReenviar[] = "reenviar";
inline constexpr char kLinkMaisRecentes[] = "recentes";
inline constexpr char kLinkMaisAntigas[] = "antigas";
inline constexpr char kLinkTestar[] = "testar";
inline constexpr char kBotaoDeNovo[] = "denovo";

// `dominio` is what follows the tenant in the address, dot included ("." + kDominioServico).
Cena cenaConfigurar(const std::string& versao, const std::string& dominio);
// `bina` describes the identified device (empty when none); `porta` is the port being listened to
// while no device was identified yet (empty when there is none). `sistema`, when not empty, is the
// address of the web system the alerts go to, named first for a tenant the shop did not type.
Cena cenaPronto(const std::string& versao, const std::string& bina, const std::string& porta,
                const std::string& sistema = {});
// What went wrong with the alerts, for the status scene.
struct FalhaDoAviso {
  bool ultimoFalhou = false;  // the last alert that ended did not reach the system
  bool reenviar = false;      // the last call's alert failed and can be sent again from here
};

// `endereco` is the customer's full host name; `ultimaLigacao` is empty when no call came yet, and
// `marcaUltima` is its item icon. With `verLigacoes`, the last call's line leads to the call list.
// `semIdentificacao`: the device keeps getting calls without a number (its line takes the place of
// the reminder of where the program lives). With
// `testar`, the system's line offers a test alert.
Cena cenaSobre(const std::string& versao, const std::string& endereco, const std::string& situacao,
               const std::string& ultimaLigacao, bool binaAtiva,
               const std::string& marcaUltima = "check", bool verLigacoes = false,
               FalhaDoAviso falha = {}, bool semIdentificacao = false, bool testar = false);
// What the shop is told when calls keep coming without the caller's number.
inline constexpr char kSemIdentificacao[] =
    "A bina está recebendo ligações sem o número de quem liga. Peça à operadora para conferir o "
    "serviço de identificação de chamadas desta linha.";

// The test alert: being sent, delivered (`detalhe` the start of the system's answer) or not
// (`detalhe` why, in a failed call's words), to the system `sistema` with the number `numero` as
// shown. Delivered or not, it can be sent again.
enum class FaseTeste { Enviando, Entregue, Falhou };
Cena cenaTeste(const std::string& versao, FaseTeste fase, const std::string& sistema,
               const std::string& numero, const std::string& detalhe = {});
// The call list, one page of it: the rows newest first, whether older and newer pages exist, a
// confirmation to show for a moment (empty: none) and the row that has the keyboard's focus;
// room for `reservadas` rows (a page's size), and how many calls came since the page was opened,
// which are on the first page.
Cena cenaLigacoes(const std::string& versao, std::vector<LinhaLista> linhas, bool maisAntigas,
                  bool maisRecentes, const std::string& nota = {},
                  const std::string& linhaInicial = {}, size_t reservadas = 0, size_t novas = 0);
Cena cenaAjuda(const std::string& versao);
Cena cenaInfo(const std::string& titulo, const std::string& mensagem, const std::string& versao);
// The question before removing the program; only its "remover" answer removes.
Cena cenaRemover(const std::string& versao);

}  // namespace tocaviso::cenas
