// Sample data for the built-in scenes, shaped like what the dialog flows pass at run time.
#include "apoio/catalogo.hpp"

#include "base/produto.hpp"
#include "cenas/prontas.hpp"

namespace tocaviso::visual {

std::vector<Amostra> catalogo() {
  const std::string versao(kVersaoAtual);
  const std::string dominio = "." + std::string(kDominioServico);
  const std::string endereco = "minhaloja" + dominio;
  std::vector<Amostra> r;

  auto com = [](double t, std::string hover, std::string foco, MapaTexto valores = {},
                MapaTexto erros = {}) {
    Estado s;
    s.t = t;
    s.hover = std::move(hover);
    s.foco = std::move(foco);
    s.valores = std::move(valores);
    s.erros = std::move(erros);
    return s;
  };

  const Cena configurar = cenaConfigurar(versao, dominio);
  r.push_back({"configurar", configurar, com(1.3, "", "tenant")});
  r.push_back({"configurar-digitado", configurar,
               com(2.0, "sim", "ddd", {{"tenant", "minhaloja"}, {"ddd", "5"}})});
  r.push_back({"configurar-erros", configurar,
               com(2.0, "", "tenant", {{"ddd", "05"}}, configurar.validar({{"ddd", "05"}}))});
  r.push_back(
      {"configurar-longo", configurar,
       com(0.5, "campo:ddd", "tenant", {{"tenant", "nome-muito-comprido-de-uma-loja-grande"}})});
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
  r.push_back({"ajuda", cenaAjuda(versao), com(1.3, "site", "")});
  r.push_back({"info",
               cenaInfo("", "O Tocaviso já está aberto. Procure o ícone perto do relógio.", versao),
               com(1.3, "ok", "")});
  r.push_back({"remover", cenaRemover(versao), com(1.3, "cancelar", "")});
  return r;
}

}  // namespace tocaviso::visual
