// Window titles are ANSI (Windows-1252) text; X11 keeps a title in two properties, WM_NAME
// (Latin-1, which older window managers read) and _NET_WM_NAME (UTF-8, which newer ones prefer;
// AnsiToUtf8 in drivers/shown_text.h gives it).
#pragma once

#include <string>
#include <string_view>

namespace winlayer {

// The same text in Latin-1: the bytes 0x80..0x9F, which are printable in 1252 but control
// codes in Latin-1, become '?'.
std::string AnsiToLatin1(std::string_view ansi);

}  // namespace winlayer
