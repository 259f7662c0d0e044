// The scene model: what a card holds and in which style, the per-frame interaction state and the
// clickable areas. Laying a scene out and drawing it is desenho.hpp's job; the built-in scenes are in
// textos.hpp.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "visual/paleta.hpp"

namespace tocaviso::visual {

// Field id → text. A missing key reads as the empty string everywhere.
using MapaTexto = std::unordered_map<std::string, std::string>;

// The scene's style. Kept a plain integer enumeration: values outside the list are legal and fall back
// to the default look.
enum Tipo : int {
  TipoPadrao = 0,
  TipoSucesso = 1,
  TipoAlerta = 2,
  TipoInfo = 3,
  TipoSobre = 4,
  TipoConfigurar = 5,
};

struct Item {
  std::string Icone;  // name understood by itemIcone ("telefone", "aviso", "mao", "check"...)
  std::string Texto;
};

struct Botao {
  std::string ID;  // answer returned when the button is chosen
  std::string Rotulo;
};

// A hint box under a field: where to find the value, with a sample address whose middle run is lit.
struct Dica {
  std::string Titulo;
  std::string Texto;
  std::string Prefixo;
  std::string Destaque;
  std::string Sufixo;
  std::string Legenda;
};

using Filtro = std::function<std::string(const std::string&)>;

struct Campo {
  std::string ID;
  std::string Rotulo;
  std::string Prefixo;
  std::string Sufixo;
  std::string Exemplo;
  std::string Ajuda;
  int Max = 0;          // in code points; 0 or less means no limit
  double Largura = 0;   // logical units; 0 means the whole column (432)
  visual::Filtro Filtro;  // applied to the whole value after each edit
  std::optional<visual::Dica> Dica;
};

using Validador = std::function<MapaTexto(const MapaTexto& valores)>;

struct Cena {
  visual::Tipo Tipo = TipoPadrao;
  std::string Titulo;
  std::string Texto;
  std::vector<Item> Itens;
  std::vector<Botao> Botoes;  // the first is primary, the second secondary; more are not shown
  std::string Versao;
  int Etapa = 0;  // <= 0 hidden; 1..3 current step; 5 all pulsing; 4 and above 5 all done
  std::string Rodape;
  bool Ajuda = false;
  std::string Produto;
  std::vector<std::string> Etapas;  // used only when it holds exactly three labels
  std::vector<Campo> Campos;        // also the Tab order
  Validador Validar;                // run when the primary button is chosen; empty result = valid

  // Appends typed or pasted text to a field's value, then filters and limits it.
  void Editar(MapaTexto& valores, const std::string& id, std::string_view entrada) const;
  // Removes the last code point of a field's value; no filter or limit runs.
  void Apagar(MapaTexto& valores, const std::string& id) const;
  // The field after `id` in Tab order, wrapping; the first when `id` is unknown; empty without fields.
  std::string ProximoCampo(const std::string& id) const;
  // Dark tint (badge and bullet discs) and light accent (bullet icons) of the scene's style.
  std::pair<Cor, Cor> cores() const;
};

// The interaction state the scene window hands over with every frame.
struct Estado {
  double T = 0;  // seconds since the window was shown
  std::string Hover;
  std::string Pressionado;
  MapaTexto Valores;
  std::string Foco;
  MapaTexto Erros;  // a missing or empty entry means no error
};

// A clickable rectangle in logical units; the left and top edges are inside, the right and bottom not.
struct Area {
  std::string ID;
  double X = 0, Y = 0, W = 0, H = 0;

  bool contem(double x, double y) const { return X <= x && x < X + W && Y <= y && y < Y + H; }
};

// The field id carried by an area id "campo:<id>"; empty for any other area.
std::string CampoDe(std::string_view area);

// Labels of the steps of the set-up scenes; shared by them and never changed.
extern const std::vector<std::string> etapasPadrao;

// Lookup that reads a missing key as empty.
inline const std::string& valorDe(const MapaTexto& m, const std::string& chave) {
  static const std::string vazio;
  auto it = m.find(chave);
  return it == m.end() ? vazio : it->second;
}

}  // namespace tocaviso::visual
