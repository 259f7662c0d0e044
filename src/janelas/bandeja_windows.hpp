// The tray icon with its hidden window and message loop. Windows-only header: the tests give the
// tray a recording stand-in for Shell_NotifyIconW.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "janelas/bandeja.hpp"
#include "sistema/raii_windows.hpp"

namespace tocaviso {

using ChamadaShell = std::function<BOOL(DWORD mensagem, NOTIFYICONDATAW* dados)>;

// The icon's callback message, and the one that runs the queued requests of other threads.
inline constexpr UINT kMensagemIcone = WM_APP + 1;
inline constexpr UINT kMensagemPedido = WM_APP + 2;

// The tray: the hidden top-level window, the notification record and the lock that serialises the
// record's uses. The window procedure forwards every message to the object that made the window.
class Bandeja {
 public:
  // `menu` builds the entries on every click; `shell` stands for Shell_NotifyIconW.
  explicit Bandeja(std::function<std::vector<ItemMenu>()> menu,
                   ChamadaShell shell = Shell_NotifyIconW);
  Bandeja(const Bandeja&) = delete;
  Bandeja& operator=(const Bandeja&) = delete;

  // Creates the window and the icon, runs the calling thread's message loop until the window is
  // destroyed (encerrarIcone, from any thread) and removes the icon. Once per object. False
  // (logged) when the window cannot be made (no desktop in this session).
  bool rodar(const std::string& dica);
  // Replaces the tooltip; any thread. Does nothing while the icon is not in the tray.
  void atualizarDica(const std::string& dica);
  // Replaces the tooltip and the icon (the attention one when `atencao`) of the same record, and
  // raises a balloon when `balao` is not empty; any thread, like atualizarDica.
  void atualizar(const std::string& dica, bool atencao, const std::string& balao);
  // What a click on a balloon does, and what runs every few seconds, both on the tray's thread;
  // set before rodar.
  void definirAoPedirSituacao(std::function<void()> acao) { aoPedirSituacao_ = std::move(acao); }
  void definirAoTique(std::function<void()> acao) { aoTique_ = std::move(acao); }
  // Runs `pedido` on the tray's thread, as a menu entry runs (another thread asking for a scene
  // the user should get the keyboard of); any thread. False when the tray is not running.
  bool executar(std::function<void()> pedido);
  // The hidden window while it exists, else null.
  HWND janela() const { return janela_.get(); }

 private:
  static LRESULT CALLBACK procedimento(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT tratar(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void adicionarIcone();
  void mostrarMenu();

  std::function<std::vector<ItemMenu>()> menu_;
  std::function<void()> aoPedirSituacao_;
  std::function<void()> aoTique_;
  // "TaskbarCreated", broadcast by a shell that (re)starts: after a crash or restart of the shell
  // the icon is gone until it is added again.
  UINT barraCriada_ = 0;
  JanelaPropria janela_;

  // The tray thread adds and deletes the icon; tooltip refreshes come from whichever thread changed
  // the device status (the monitor, a menu action), so every use of the record and of the shell
  // call goes under this lock.
  std::mutex mu_;
  NOTIFYICONDATAW dados_{};
  ChamadaShell shell_;
  bool presente_ = false;  // between the add and the delete
  bool emDia_ = false;     // the shell shows what dados_ holds: its last modification succeeded
  std::vector<std::function<void()>> pedidos_;  // from executar, for the tray's thread
};

}  // namespace tocaviso
