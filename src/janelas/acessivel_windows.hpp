// What a screen reader reads of one scene window, through MSAA: the window's own IAccessible over
// the scene's accessible tree (acessivel.hpp), its win events, and a reader's default action done
// as the click it stands for. Windows-only header.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>

#include "janelas/acessivel.hpp"
#include "janelas/cena_controle.hpp"
#include "sistema/raii_windows.hpp"

namespace tocaviso {

// The tree as a reader last saw it, shared between the window's thread and the COM objects it
// hands out, which may outlive the window.
struct FonteAcessivel;

// One per scene window, on the window's thread. The window passes each message through `antes`
// and, once handled, through `depois`.
class AcessoDaCena {
 public:
  // `desenho` and `controle` are the window's and outlive this.
  AcessoDaCena(const cenas::Desenho& desenho, ControleCena& controle);
  ~AcessoDaCena();
  AcessoDaCena(const AcessoDaCena&) = delete;
  AcessoDaCena& operator=(const AcessoDaCena&) = delete;

  // The result of the messages answered here (WM_GETOBJECT for the client area, a default action
  // a reader asked for); nullopt for the others, which the window handles.
  std::optional<LRESULT> antes(HWND janela, UINT msg, WPARAM wParam, LPARAM lParam);
  // After the window's handling: a reader is told what changed.
  void depois(UINT msg, WPARAM wParam);

 private:
  // The tree for the scene as it is now; the changes since the last are told, unless
  // `calado` (the window is not shown yet).
  void atualizar(bool inicial, bool calado = false);
  LRESULT responder(WPARAM wParam);

  const cenas::Desenho& desenho_;
  ControleCena& controle_;
  HWND janela_ = nullptr;
  bool aberta_ = false;    // shown: changes are told from then on
  bool fechada_ = false;   // WM_DESTROY seen
  bool comAviso_ = false;  // a refused character's hint is up, which goes with time
  std::shared_ptr<FonteAcessivel> fonte_;
  // COM for the objects a reader gets, made with the first request.
  std::optional<ApartamentoCom> apartamento_;
};

}  // namespace tocaviso
