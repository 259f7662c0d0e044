// Everything the Windows side of the desktop keeps for the life of the process, in one place: the
// tray's window, the thread that shows the screen, the quit event and the show request its loops
// watch, the chores they run, and the scene windows' lock and open scene. Windows-only header.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "janelas/cena_janela_windows.hpp"
#include "sistema/raii_windows.hpp"

namespace tocaviso {

struct EstadoWindows {
  // The tray's hidden window while the tray runs, else null: the one record of it. Written by the
  // tray's thread; any thread posts to it.
  std::atomic<HWND> bandeja{nullptr};
  // The thread that shows the screen (the tray, every scene): its loops take the show request and
  // run the chores. Set once, when the tray starts.
  std::atomic<DWORD> linhaDaTela{0};

  // The quit event that another copy sets, once watched (vigiarAvisoDeSair), and the moment
  // (GetTickCount) at which the process ends once it was seen; 0 until then. Whichever loop saw
  // the event, the innermost running one keeps the time.
  std::atomic<HANDLE> avisoDeSair{nullptr};
  std::atomic<DWORD> sairEm{0};

  // Another start's request to show the running copy. Manual-reset: only the screen's thread
  // takes it, or two threads woken by it would both act.
  struct PedidoDeMostrar {
    HANDLE evento = nullptr;
    std::function<void()> aoPedir;  // set before linhaDaTela
  } pedidoDeMostrar;

  // Chores for the screen's thread (the call list's writes, the steps of aCadaIntervalo), each run
  // from its message loops once its time has come. The waitable timer is armed for the earliest;
  // any thread adds to the list.
  struct Agenda {
    std::mutex mu;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> tarefas;
    Handle relogio;  // made on first use
  } agenda;

  // The scene windows: one at a time in the process, the lock held for the whole life of the
  // window, so a second flow waits until the first scene has closed.
  struct Cenas {
    std::mutex trava;
    bool classe = false;  // the window class is registered (under trava)
    std::mutex muAberta;  // guards what follows, read by the tray
    std::optional<CenaAberta> aberta;
    bool segue = false;  // the open scene follows a state
  } cenas;
};

EstadoWindows& estadoWindows();

}  // namespace tocaviso
