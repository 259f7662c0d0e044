// UTF-8 <-> UTF-16 at the Win32 boundary. Invalid input is replaced, never rejected: paths and
// texts from the system are shown and logged even when they are odd.
#pragma once

#include <string>
#include <string_view>

namespace tocaviso {

std::wstring largo(std::string_view utf8);
std::string estreito(std::wstring_view utf16);

}  // namespace tocaviso
