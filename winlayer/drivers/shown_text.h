// Window and menu text is ANSI (Windows-1252); a display shows Unicode characters.
#pragma once

#include <string>
#include <string_view>

namespace winlayer {

// The character an ANSI byte stands for. The five bytes 1252 leaves undefined become U+FFFD.
char32_t AnsiCharacter(char ansi);

// `code` in UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// The characters of `ansi` in UTF-8.
std::string AnsiToUtf8(std::string_view ansi);

// A menu item's text as shown: "E&xit" shows as "Exit", "&&" as one '&'.
std::string WithoutMnemonics(std::string_view text);

}  // namespace winlayer
