// The tray icon with its hidden window and message loop. Windows-only header: the tests give the
// tray a recording stand-in for Shell_NotifyIconW.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <string>
#include <vector>

#include "janelas/bandeja.hpp"

namespace tocaviso {

using ChamadaShell = std::function<BOOL(DWORD mensagem, NOTIFYICONDATAW* dados)>;

// The icon's callback message.
inline constexpr UINT kMensagemIcone = WM_APP + 1;

// Creates the hidden window and the icon, runs the message loop and removes the icon. `menu` builds
// the entries on every click. `shell` stands for Shell_NotifyIconW.
void rodarIcone(const std::string& dica, std::function<std::vector<ItemMenu>()> menu,
                ChamadaShell shell = Shell_NotifyIconW);

}  // namespace tocaviso
