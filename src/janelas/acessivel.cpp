// The accessible tree of a scene, in the order the card is read from top to bottom, and the
// changes between two trees.
#include "janelas/acessivel.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tocaviso {
namespace {

using cenas::Area;

// The names of the parts that have no text of their own on the card, and of the default actions,
// as a Portuguese Windows says them.
constexpr char kNomeFechar[] = "Fechar";
constexpr char kNomeAjuda[] = "Ajuda";
constexpr char kAcaoBotao[] = "Pressionar";
constexpr char kAcaoLink[] = "Ir para";
constexpr char kAcaoLinha[] = "Escolher";
constexpr char kAcaoExpandir[] = "Expandir";
constexpr char kAcaoRecolher[] = "Recolher";

// What a step's mark says: a check for a step done, a pulsing ring for the current one.
std::string sentidoDaEtapa(int etapa, int n) {
  if (etapa == cenas::kEtapasPulsando) return {};
  if (n < etapa) return "feita";
  if (n == etapa) return "etapa atual";
  return "a seguir";
}

// A row read whole: the number, when, and what became of its alert.
std::string textoDaLinha(const cenas::LinhaLista& l) {
  std::string r;
  for (const std::string* parte : {&l.titulo, &l.lateral, &l.detalhe}) {
    if (parte->empty()) continue;
    if (!r.empty()) r += ", ";
    r += *parte;
  }
  return r;
}

const Area* achar(const std::vector<Area>& lista, const std::string& id) {
  for (const Area& a : lista)
    if (a.id == id) return &a;
  return nullptr;
}

class Montagem {
 public:
  Montagem(const cenas::Desenho& d, const cenas::Estado& s, bool comFoco)
      : d_(d), s_(s), comFoco_(comFoco) {}

  NoAcessivel montar() {
    const cenas::Cena& c = d_.cena();
    NoAcessivel raiz = no("", Papel::Dialogo, c.titulo);
    const auto [w, h] = d_.tamanho();
    raiz.lugar = {0, 0, w, h};
    raiz.estados.focavel = true;
    std::vector<NoAcessivel>& f = raiz.filhos;

    texto(f, "titulo", c.titulo);
    texto(f, "texto", c.texto);
    const std::vector<std::string> rotulos = d_.rotulosDasEtapas();
    for (int n = 1; n <= 3; ++n)
      if (NoAcessivel* e = texto(f, "etapa:" + std::to_string(n), rotulos[n - 1]))
        e->descricao = sentidoDaEtapa(c.etapa, n);
    for (const cenas::Campo& campo : c.campos) campoEDica(f, campo);
    for (size_t i = 0; i < c.itens.size(); ++i) {
      texto(f, "item:" + std::to_string(i), c.itens[i].texto);
      if (c.itens[i].acao) clicavel(f, Papel::Link, *c.itens[i].acao);
      if (c.itens[i].link) clicavel(f, Papel::Link, *c.itens[i].link);
    }
    if (!c.linhas.empty()) f.push_back(lista());
    if (NoAcessivel* nota = texto(f, "nota", c.nota)) nota->papel = Papel::Alerta;
    for (size_t i = 0; i < std::min<size_t>(c.links.size(), 2); ++i)
      if (!c.links[i].rotulo.empty()) clicavel(f, Papel::Link, c.links[i]);
    for (size_t i = 0; i < std::min<size_t>(c.botoes.size(), 2); ++i)
      if (NoAcessivel* b = clicavel(f, Papel::Botao, c.botoes[i]); b && i == 0 && enterNoBotao()) {
        b->estados.padrao = true;
        b->atalho = "Enter";
      }
    texto(f, "rodape", c.rodape);
    texto(f, "versao", c.versao.empty() ? std::string() : c.produto + " " + c.versao);
    // The card's corner controls come last: read first, they would stand before the title.
    if (NoAcessivel* a = clicavel(f, Papel::Botao, {cenas::kIdAjuda, kNomeAjuda})) a->atalho = "F1";
    clicavel(f, Papel::Botao, {cenas::kIdFechar, kNomeFechar});
    // Esc answers as this part would.
    for (NoAcessivel& n : f)
      if (n.papel == Papel::Botao && n.area == c.respostaDeCancelar()) n.atalho = "Esc";
    raiz.estados.focado = comFoco_ && !focadoEm(raiz);
    return raiz;
  }

 private:
  // Enter chooses the primary button unless the focus is on a row, a hint box's title, or another
  // button or link, which Enter chooses instead.
  bool enterNoBotao() const {
    if (!cenas::linhaDe(s_.foco).empty() || !cenas::dicaDe(s_.foco).empty()) return false;
    return s_.foco.empty() || s_.foco == d_.principal() || !ehParada(s_.foco) ||
           std::any_of(d_.cena().campos.begin(), d_.cena().campos.end(),
                       [this](const cenas::Campo& c) { return c.id == s_.foco; });
  }

  bool ehParada(const std::string& id) const {
    const std::vector<std::string> p = d_.paradas();
    return std::find(p.begin(), p.end(), id) != p.end();
  }

  cenas::RetanguloDispositivo pixels(const Area& a) const {
    const double e = d_.escala();
    return {static_cast<int>(std::floor(a.x * e)), static_cast<int>(std::floor(a.y * e)),
            static_cast<int>(std::ceil((a.x + a.w) * e)),
            static_cast<int>(std::ceil((a.y + a.h) * e))};
  }

  // A part of the card: its place is its area's, or else its text's.
  NoAcessivel no(const std::string& chave, Papel papel, std::string nome) const {
    NoAcessivel n;
    n.chave = chave;
    n.papel = papel;
    n.nome = std::move(nome);
    if (const Area* a = achar(d_.areas(), chave)) {
      n.lugar = pixels(*a);
      n.estados.sobMouse = s_.apontado == chave;
    } else if (const Area* t = achar(d_.textos(), chave)) {
      n.lugar = pixels(*t);
    }
    return n;
  }

  void focavel(NoAcessivel& n, const std::string& foco) const {
    n.estados.focavel = true;
    n.estados.focado = comFoco_ && s_.foco == foco;
  }

  // A text the layout placed on the card; none for an empty one or one the layout left out.
  NoAcessivel* texto(std::vector<NoAcessivel>& f, const std::string& chave, std::string nome) {
    if (nome.empty() || !achar(d_.textos(), chave)) return nullptr;
    f.push_back(no(chave, Papel::Texto, std::move(nome)));
    return &f.back();
  }

  // A button or link, whose default action is its click; none where the layout drew none.
  NoAcessivel* clicavel(std::vector<NoAcessivel>& f, Papel papel, const cenas::Botao& b) {
    if (!achar(d_.areas(), b.id)) return nullptr;
    NoAcessivel n = no(b.id, papel, b.rotulo);
    n.acao = papel == Papel::Link ? kAcaoLink : kAcaoBotao;
    n.area = b.id;
    // Tab reaches the scene's own answers (not the corner's "?" and close): they take the focus.
    if (ehParada(b.id)) focavel(n, b.id);
    f.push_back(std::move(n));
    return &f.back();
  }

  void campoEDica(std::vector<NoAcessivel>& f, const cenas::Campo& campo) {
    NoAcessivel n = no("campo:" + campo.id, Papel::Campo, campo.rotulo);
    n.valor = cenas::valorDe(s_.valores, campo.id);
    // The line under the box, as it reads now.
    const std::string& erro = cenas::valorDe(s_.erros, campo.id);
    const std::string& aviso = cenas::valorDe(s_.avisos, campo.id);
    n.descricao = !erro.empty() ? erro : !aviso.empty() ? aviso : campo.ajuda;
    focavel(n, campo.id);
    f.push_back(std::move(n));
    if (!campo.dica) return;
    const cenas::Dica& dica = *campo.dica;
    const std::string dobra = cenas::idDaDica(campo.id);
    if (achar(d_.areas(), dobra)) {
      // A hint box that folds: its title opens and folds it, as a click there does.
      NoAcessivel b = no(dobra, Papel::Botao, dica.titulo);
      const bool aberta = d_.disposicao().dicaAberta(campo.id);
      b.estados.expandido = aberta;
      b.estados.recolhido = !aberta;
      b.acao = aberta ? kAcaoRecolher : kAcaoExpandir;
      b.area = dobra;
      focavel(b, dobra);
      f.push_back(std::move(b));
    } else {
      texto(f, "dica-titulo:" + campo.id, dica.titulo);
    }
    texto(f, "dica-texto:" + campo.id, dica.texto);
    if (NoAcessivel* endereco =
            texto(f, "dica-endereco:" + campo.id, dica.prefixo + dica.destaque + dica.sufixo))
      endereco->descricao = dica.destaque + " " + dica.legenda;
  }

  NoAcessivel lista() {
    const cenas::Cena& c = d_.cena();
    NoAcessivel l = no("lista", Papel::Lista, "");
    for (const cenas::LinhaLista& linha : c.linhas) {
      const std::string area = cenas::areaDaLinha(linha.id);
      NoAcessivel item = no(area, Papel::ItemLista, textoDaLinha(linha));
      item.acao = kAcaoLinha;
      item.area = area;
      focavel(item, area);
      item.estados.selecionavel = true;
      item.estados.selecionado = s_.foco == area;
      if (!linha.acao.empty())
        clicavel(item.filhos, Papel::Botao, {cenas::areaDaAcao(linha.id), linha.acao});
      l.filhos.push_back(std::move(item));
    }
    if (!l.filhos.empty())
      l.lugar = {l.filhos.front().lugar.x0, l.filhos.front().lugar.y0, l.filhos.back().lugar.x1,
                 l.filhos.back().lugar.y1};
    return l;
  }

  static bool focadoEm(const NoAcessivel& n) {
    return std::any_of(n.filhos.begin(), n.filhos.end(),
                       [](const NoAcessivel& f) { return f.estados.focado || focadoEm(f); });
  }

  const cenas::Desenho& d_;
  const cenas::Estado& s_;
  bool comFoco_;
};

struct Posto {
  const NoAcessivel* no;
  std::string pai;
};

void achatar(const NoAcessivel& n, const std::string& pai, std::vector<Posto>& saida) {
  saida.push_back({&n, pai});
  for (const NoAcessivel& f : n.filhos) achatar(f, n.chave, saida);
}

// The states a reader is told of on their own: the focus (and the selection that goes with it)
// has its own event, and the pointer's passing is no news.
EstadosAcessiveis semFocoNemMouse(EstadosAcessiveis e) {
  e.focado = e.selecionado = e.sobMouse = false;
  return e;
}

}  // namespace

NoAcessivel arvoreAcessivel(const cenas::Desenho& desenho, const cenas::Estado& estado,
                            bool comFoco) {
  return Montagem(desenho, estado, comFoco).montar();
}

const NoAcessivel* procurar(const NoAcessivel& raiz, const std::string& chave) {
  if (raiz.chave == chave) return &raiz;
  for (const NoAcessivel& f : raiz.filhos)
    if (const NoAcessivel* n = procurar(f, chave)) return n;
  return nullptr;
}

const NoAcessivel* focado(const NoAcessivel& raiz) {
  if (raiz.estados.focado) return &raiz;
  for (const NoAcessivel& f : raiz.filhos)
    if (const NoAcessivel* n = focado(f)) return n;
  return nullptr;
}

std::vector<Mudanca> mudancas(const std::optional<NoAcessivel>& antes, const NoAcessivel& depois) {
  std::vector<Mudanca> r;
  std::vector<Posto> novos;
  achatar(depois, "", novos);
  auto reordem = [&r](const std::string& pai) {
    const Mudanca m{Evento::Reordem, pai};
    if (std::find(r.begin(), r.end(), m) == r.end()) r.push_back(m);
  };
  std::map<std::string, const NoAcessivel*> velhos;
  if (antes) {
    std::vector<Posto> lista;
    achatar(*antes, "", lista);
    for (const Posto& p : lista) velhos[p.no->chave] = p.no;
    for (const Posto& p : lista)
      if (!procurar(depois, p.no->chave)) reordem(p.pai);
  }
  for (const Posto& p : novos) {
    const NoAcessivel& n = *p.no;
    auto it = velhos.find(n.chave);
    if (it == velhos.end()) {
      if (antes) reordem(p.pai);
      if (n.papel == Papel::Alerta) r.push_back({Evento::Alerta, n.chave});
      continue;
    }
    const NoAcessivel& v = *it->second;
    if (v.nome != n.nome) {
      r.push_back({Evento::Nome, n.chave});
      if (n.papel == Papel::Alerta) r.push_back({Evento::Alerta, n.chave});
    }
    if (v.valor != n.valor) r.push_back({Evento::Valor, n.chave});
    if (v.descricao != n.descricao) r.push_back({Evento::Descricao, n.chave});
    if (!(semFocoNemMouse(v.estados) == semFocoNemMouse(n.estados)))
      r.push_back({Evento::Estado, n.chave});
  }
  const NoAcessivel* agora = focado(depois);
  const NoAcessivel* antesFocado = antes ? focado(*antes) : nullptr;
  if (agora && (!antesFocado || antesFocado->chave != agora->chave))
    r.push_back({Evento::Foco, agora->chave});
  return r;
}

long Numeracao::numero(const std::string& chave) {
  auto [it, novo] = numeros_.try_emplace(chave, static_cast<long>(chaves_.size()) + 1);
  if (novo) chaves_.push_back(chave);
  return it->second;
}

std::optional<std::string> Numeracao::chave(long numero) const {
  if (numero < 1 || numero > static_cast<long>(chaves_.size())) return std::nullopt;
  return chaves_[static_cast<size_t>(numero - 1)];
}

}  // namespace tocaviso
