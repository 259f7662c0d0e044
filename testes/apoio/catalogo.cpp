// Sample data for the built-in scenes, shaped like what the dialog flows pass at run time.
#include "apoio/catalogo.hpp"

#include "base/produto.hpp"
#include "cenas/prontas.hpp"

namespace tocaviso::cenas {

// Assembles the list of samples, pairing each scene with a name and a made-up interaction state.
// The scenes come from the same cena functions for each variant, with only the arguments changed,
// and the com helper packs time, hover, focus, typed values and errors into an Estado. Dates,
// phone numbers and times are fixed text and no clock is read here, so the samples do not drift
// from day to day. The order of the push_back calls is the order of the result.
std::vector<Amostra> catalogo() {
  const std::string versao(kVersaoAtual);
  // The dot is put in once here, so both the setup scene and endereco below get a domain that can
  // follow the shop name directly.
  const std::string dominio = "." + std::string(kDominioServico);
  const std::string endereco = "minhaloja" + dominio;
  std::vector<Amostra> r;

  // The hovered part comes before the focused one and both are strings, so swapping them still
  // compiles and quietly gives another picture. Values and errors may be left out and are then
  // empty.
  auto com = [](double t, std::string apontado, std::string foco, MapaTexto valores = {},
                MapaTexto erros = {}) {
    Estado s;
    s.t = t;
    s.apontado = std::move(apontado);
    s.foco = std::move(foco);
    s.valores = std::move(valores);
    s.erros = std::move(erros);
    return s;
  };

  // Built once and copied into the four setup samples, which differ only in their state.
  const Cena configurar = cenaConfigurar(versao, dominio);
  r.push_back({"configurar", configurar, com(1.3, "", "tenant")});
  // A form caught halfway: the DDD has one digit of its two, with the focus still in it and the
  // pointer already on the button.
  r.push_back({"configurar-digitado", configurar,
               com(2.0, "sim", "ddd", {{"tenant", "minhaloja"}, {"ddd", "5"}})});
  // The errors come from the scene's own check instead of being written by hand, so they follow
  // its wording. The same values are given twice, once to show and once to check, and have to be
  // changed together; the missing tenant is part of the case.
  r.push_back({"configurar-erros", configurar,
               com(2.0, "", "tenant", {{"ddd", "05"}}, configurar.validar({{"ddd", "05"}}))});
  // The name has 38 characters, to show how the field copes with a long text.
  r.push_back(
      {"configurar-longo", configurar,
       com(0.5, "campo:ddd", "tenant", {{"tenant", "nome-muito-comprido-de-uma-loja-grande"}})});
  // Three outcomes of the setup: a device found, only a port known, and neither.
  r.push_back(
      {"pronto-bina", cenaPronto(versao, "Toptron na COM3 (9600)", ""), com(1.3, "ok", "")});
  r.push_back({"pronto-porta", cenaPronto(versao, "", "COM3"), com(1.3, "ok", "")});
  r.push_back({"pronto-nada", cenaPronto(versao, "", ""), com(1.3, "fechar", "")});
  r.push_back({"sobre", cenaSobre(versao, endereco, "Procurando a bina nas portas USB", "", false),
               com(1.3, "trocar", "")});
  r.push_back(
      {"sobre-ligacao",
       cenaSobre(versao, endereco, "Bina conectada na COM3", "(51) 3333-4444, hoje às 14:32", true),
       com(1.3, "ok", "")});
  r.push_back({"sobre-lista",
               cenaSobre(versao, endereco, "Bina conectada na COM3",
                         "(51) 3333-4444, hoje às 14:32", true, "check", true),
               com(1.3, kLinkLigacoes, "")});
  r.push_back({"sobre-falha",
               cenaSobre(versao, endereco, "Bina conectada na COM3",
                         "51 3333-2222, às 14:32 — o aviso não chegou ao sistema (o sistema "
                         "respondeu com erro 500)",
                         true, "aviso", true, FalhaDoAviso{true, true}),
               com(1.3, kLinkReenviar, "")});
  // The default FalhaDoAviso only holds its place, so that the two flags after it can be given by
  // position.
  r.push_back({"sobre-teste",
               cenaSobre(versao, endereco, "Bina conectada na COM3",
                         "Número privado, às 14:40 — sem aviso: a bina não mandou o número", true,
                         "aviso", true, FalhaDoAviso{}, true, true),
               com(1.3, kLinkTestar, "")});
  r.push_back({"teste-enviando", cenaTeste(versao, FaseTeste::Enviando, endereco, "51 0000-0000"),
               com(1.3, "", "")});
  // The last argument carries HTML tags on purpose, as a reply from a web system would.
  r.push_back({"teste-entregue",
               cenaTeste(versao, FaseTeste::Entregue, endereco, "51 0000-0000",
                         "<html> <body> Cliente: Fulano de Tal </body> </html>"),
               com(1.3, "ok", "")});
  r.push_back({"teste-falhou",
               cenaTeste(versao, FaseTeste::Falhou, endereco, "51 0000-0000",
                         "O aviso não chegou ao sistema (o sistema respondeu com erro 404)."),
               com(1.3, kBotaoDeNovo, "")});
  // Newest first, with ids going down from 9 to 4. The last text is the label of the row's action,
  // filled in just for the two rows whose alert failed, 8 and 4. The states below name rows by
  // these ids.
  const std::vector<LinhaLista> ligacoes = {
      {"9", "check", "51 3333-4444", "hoje às 14:32", "aviso entregue", ""},
      {"8", "aviso", "51 99988-7766", "hoje às 14:05",
       "o aviso não chegou ao sistema (o sistema respondeu com erro 500)", "Reenviar"},
      {"7", "telefone", "11 5555-6666", "hoje às 13:58", "enviando o aviso…", ""},
      {"6", "telefone", "Número privado", "ontem às 18:40", "sem aviso: a bina não mandou o número",
       ""},
      {"5", "check", "51 3030-4040", "ontem às 11:12", "aviso entregue", ""},
      {"4", "aviso", "51 3333-1212", "28/12 às 09:01",
       "o aviso não chegou ao sistema (sem conexão com a internet ou com o sistema)", "Reenviar"},
  };
  r.push_back({"ligacoes-vazia", cenaLigacoes(versao, {}, false, false), com(1.3, "ok", "")});
  // The first three rows are 9, 8 and 7, so the slice needs at least three entries. The hover is
  // on the action of row 8, the one among them that has a label, and the notice and the focus both
  // belong to row 9; reordering the list means changing these ids too.
  r.push_back({"ligacoes-poucas",
               cenaLigacoes(versao, {ligacoes.begin(), ligacoes.begin() + 3}, false, false,
                            "Número copiado", "9"),
               com(0.5, "acao:8", "linha:9")});
  // All six rows, with the pointer on the private number, which has no action.
  r.push_back(
      {"ligacoes-muitas", cenaLigacoes(versao, ligacoes, true, true), com(1.3, "linha:6", "")});
  r.push_back({"ajuda", cenaAjuda(versao), com(1.3, "site", "")});
  // The empty title is the case under test: the scene gets a message and no title of its own.
  r.push_back({"info",
               cenaInfo("", "O Tocaviso já está aberto. Procure o ícone perto do relógio.", versao),
               com(1.3, "ok", "")});
  r.push_back({"remover", cenaRemover(versao), com(1.3, "cancelar", "")});
  return r;
}

}  // namespace tocaviso::cenas
