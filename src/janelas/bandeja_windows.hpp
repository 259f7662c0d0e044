// The tray icon with its hidden window and message loop. Windows-only header: the tests give the
// tray a recording stand-in for Shell_NotifyIconW.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "janelas/bandeja.hpp"
#include "janelas/situacao.hpp"

namespace tocaviso {

using ChamadaShell = std::function<BOOL(DWORD mensagem, NOTIFYICONDATAW* dados)>;

// The icon's callback message, the one that runs the queued requests of other threads, and the one
// that says the state changed.
inline constexpr UINT kMensagemIcone = WM_APP + 1;
inline constexpr UINT kMensagemPedido = WM_APP + 2;
inline constexpr UINT kMensagemMudanca = WM_APP + 3;

// The tray: the hidden top-level window and the notification record. The screen is changed only
// on the tray's thread: other threads post to its window (avisarMudanca, executar), and the record
// and the shell are used there alone. The window procedure forwards every message to the object
// that made the window. One runs at a time in the process: its window is the process's tray
// window (janelaBandeja).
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
  // What shows the state, on the tray's thread: run as the icon is added, for every change posted
  // by avisarMudanca and every few seconds (a device that stays away is told of after a while,
  // with nothing changing in between). Set before rodar.
  void definirAoMudar(std::function<void()> mostrar) { aoMudar_ = std::move(mostrar); }
  // The state changed; any thread. One message goes to the tray's window however many changes
  // come before it is taken, and what definirAoMudar gave runs there. Nothing while the tray is
  // not running.
  void avisarMudanca();
  // Replaces the tooltip and the icon (the attention one when `atencao`) and raises or takes down
  // the balloon; on the tray's thread only. Does nothing while the icon is not in the tray.
  void mostrar(const std::string& dica, bool atencao, const std::optional<Balao>& balao = {});
  // What a click on a balloon does, on the tray's thread; set before rodar.
  void definirAoPedirSituacao(std::function<void()> acao) { aoPedirSituacao_ = std::move(acao); }
  // Runs `pedido` on the tray's thread, as a menu entry runs (another thread asking for a scene
  // the user should get the keyboard of); any thread. False when the tray is not running.
  bool executar(std::function<void()> pedido);

 private:
  static LRESULT CALLBACK procedimento(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT tratar(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void adicionarIcone();
  void mostrarMenu(HWND janela);

  std::function<std::vector<ItemMenu>()> menu_;
  std::function<void()> aoPedirSituacao_;
  std::function<void()> aoMudar_;
  // "TaskbarCreated", broadcast by a shell that (re)starts: after a crash or restart of the shell
  // the icon is gone until it is added again.
  UINT barraCriada_ = 0;

  // The tray's thread alone: the notification record and the shell call.
  NOTIFYICONDATAW dados_{};
  ChamadaShell shell_;
  bool presente_ = false;  // between the add and the delete
  bool emDia_ = false;     // the shell shows what dados_ holds: its last modification succeeded
  HWND janelaDoMenu_ = nullptr;  // the open menu's window, once it is up
  bool focoNoMenu_ = false;

  std::atomic<bool> mudancaPendente_{false};    // a kMensagemMudanca is on its way
  std::mutex mu_;                               // guards pedidos_
  std::vector<std::function<void()>> pedidos_;  // from executar, for the tray's thread
};

}  // namespace tocaviso
