// Window and menu text is ANSI (Windows-1252); a terminal shows Unicode characters.
#pragma once

#include <string>
#include <string_view>

namespace winlayer {

// The character a terminal shows for one ANSI byte. Control characters, which a terminal would
// act on rather than show, and the five bytes 1252 leaves undefined become U+FFFD.
char32_t ShownCharacter(char ansi);

// The characters of `ansi`, each as ShownCharacter gives it, in UTF-8: safe to put inside an
// escape sequence such as the one that sets the title.
std::string ShownUtf8(std::string_view ansi);

}  // namespace winlayer
