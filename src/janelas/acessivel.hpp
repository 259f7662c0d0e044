// The scene as a screen reader reads it: the accessible tree (roles, names, values, states and
// places) made from the laid-out scene and its interaction state, not from its pixels, and what a
// reader must be told when one tree follows another. acessivel_windows.cpp serves it as MSAA.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cenas/desenho.hpp"
#include "cenas/modelo.hpp"

namespace tocaviso {

enum class Papel {
  Dialogo,    // the scene itself
  Texto,      // static text
  Campo,      // editable text
  Botao,      // push button
  Link,       // a link-styled answer
  Lista,      // the call list
  ItemLista,  // one row of it
  Alerta,     // a confirmation said once ("Número copiado")
};

struct EstadosAcessiveis {
  bool focavel = false;
  bool focado = false;
  bool selecionavel = false;
  bool selecionado = false;  // the list row that has the keyboard's focus
  bool sobMouse = false;
  bool padrao = false;  // the button Enter chooses
  bool expandido = false;
  bool recolhido = false;

  bool operator==(const EstadosAcessiveis&) const = default;
};

struct NoAcessivel {
  // Stable for as long as the window lives and says the same part: the scene's area id ("campo:
  // tenant", "linha:9", "sim"), or the layout's text id ("titulo", "item:2"); "" for the scene.
  std::string chave;
  Papel papel = Papel::Texto;
  std::string nome;
  std::string valor;
  std::string descricao;
  std::string atalho;  // the key that does the same: "Enter", "Esc", "F1"
  std::string acao;    // the default action's name; empty without one
  std::string area;    // what the default action chooses: the area a click there would
  EstadosAcessiveis estados;
  cenas::RetanguloDispositivo lugar;  // pixels from the window's top-left corner
  std::vector<NoAcessivel> filhos;
};

// The tree of the scene laid out in `desenho`, as `estado` shows it; `comFoco` when the window has
// the keyboard. Every part a scene draws acts (none is ever unavailable).
NoAcessivel arvoreAcessivel(const cenas::Desenho& desenho, const cenas::Estado& estado,
                            bool comFoco);

// The node of that key in the tree, or null.
const NoAcessivel* procurar(const NoAcessivel& raiz, const std::string& chave);
// The node with the keyboard's focus, or null when the window does not have it.
const NoAcessivel* focado(const NoAcessivel& raiz);

// What a reader must be told about a part: the win events of MSAA.
enum class Evento {
  Foco,       // the keyboard's focus moved to it
  Nome,       // its name changed
  Valor,      // its value changed (typing)
  Descricao,  // its description changed (a field's help line turned into an error)
  Estado,     // a state other than the focus changed
  Reordem,    // its children came or went
  Alerta,     // a confirmation to say now
};

struct Mudanca {
  Evento evento;
  std::string chave;

  bool operator==(const Mudanca&) const = default;
};

// What changed from `antes` (none: the scene has just opened) to `depois`, in the order a reader
// should hear it: the focus last, so what it lands on is already told.
std::vector<Mudanca> mudancas(const std::optional<NoAcessivel>& antes, const NoAcessivel& depois);

// A number per key for the life of one window, as MSAA names children in its events: a key seen
// again gets its number again, so a reader's object stays the same part.
class Numeracao {
 public:
  long numero(const std::string& chave);
  // The key of a number given before; nullopt for one never given.
  std::optional<std::string> chave(long numero) const;

 private:
  std::map<std::string, long> numeros_;
  std::vector<std::string> chaves_;
};

}  // namespace tocaviso
