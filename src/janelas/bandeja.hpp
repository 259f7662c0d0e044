// The tray's logic without a window: the tooltip text and its 128-unit field, and the context menu
// built from the state of the App. bandeja_windows.cpp shows them with the notification icon and
// TrackPopupMenu.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "configuracao/app.hpp"

namespace tocaviso {

struct ItemMenu {
  std::string texto;     // empty: a separator
  bool marcado = false;  // a check mark
  bool apagado = false;  // greyed, cannot be chosen; wins over `marcado`
  std::function<void()> acao;
};

// How an entry goes into the popup menu. Greyed and checked are never combined.
enum class EstiloItem { Separador, Apagado, Marcado, Normal };
EstiloItem estiloDe(const ItemMenu& item);

// What the fixed entries of the menu do; each runs on the tray's thread.
struct AcoesMenu {
  std::function<void()> mostrarSituacao;
  std::function<void()> mostrarLigacoes;
  std::function<void()> mostrarAjuda;
  std::function<void()> configurar;
  std::function<void()> enviarTeste;
  std::function<void()> abrirRegistro;
  std::function<void()> copiarRelatorio;
  std::function<void()> reiniciar;
  std::function<void()> remover;
  std::function<void(const std::string& porta)> escolherPorta;
};

// One entry of the port choice: its label, whether it is the port in force, and the value
// chosen with it ("auto" or a port name).
struct OpcaoPorta {
  std::string texto;
  bool marcada = false;
  std::string porta;

  bool operator==(const OpcaoPorta&) const = default;
};
// The port choice as the App's configuration and port list give it: "Automática…" first.
std::vector<OpcaoPorta> opcoesDePorta(const App& app);

// The whole menu for the current port options, in the order shown; positions count from 1 over the
// whole list, separators included.
std::vector<ItemMenu> montarMenu(const std::vector<OpcaoPorta>& portas, const AcoesMenu& acoes);

// The entry the user chose: position `escolha` as TrackPopupMenu returned it (0 when dismissed), in
// the list built for that very click. nullptr when nothing is to be done.
const std::function<void()>* acaoEscolhida(const std::vector<ItemMenu>& itens, size_t escolha);

// The tooltip for the state, by the precedence of atencaoDe: "Tocaviso — procurando a bina",
// "Tocaviso — o último aviso não chegou ao sistema", "Tocaviso — porta COM5 aberta, esperando a
// bina" or "Tocaviso — bina conectada (COM7, Toptron)".
std::string textoDaDica(const EstadoApp& estado);

// The tooltip field of the notification icon: at most 126 UTF-16 units of text, zero-filled.
using CampoDica = std::array<char16_t, 128>;
CampoDica campoDaDica(std::string_view texto);

}  // namespace tocaviso
