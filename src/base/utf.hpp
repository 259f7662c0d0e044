// UTF-8 <-> UTF-16 at the Win32 boundary. Invalid input is replaced, never rejected: paths and
// texts from the system are shown and logged even when they are odd.
#pragma once

#include <string>
#include <string_view>

namespace tocaviso {

std::wstring largo(std::string_view utf8);
std::string estreito(std::wstring_view utf16);

// The text with every byte that starts no valid UTF-8 sequence replaced by U+FFFD: what comes from
// outside (a file, a device, a server, a library's message) can then go into a UTF-8 text file.
std::string repararUtf8(std::string_view s);

}  // namespace tocaviso
