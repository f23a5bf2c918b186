// Window titles are ANSI (Windows-1252) text; X11 window managers read UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace winlayer {

// The same characters in UTF-8. The five bytes 1252 leaves undefined become U+FFFD.
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace winlayer
