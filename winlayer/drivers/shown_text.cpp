/*
 * Converts Windows-1252 bytes to Unicode characters and those to UTF-8, and strips the mnemonic
 * markers from menu text. WithoutMnemonics works on ANSI bytes and returns ANSI, so its result
 * still has to be converted for a display that takes Unicode.
 */
#include "drivers/shown_text.h"

#include <cstdint>

#include "user32/driver.h"

namespace winlayer {

char32_t AnsiCharacter(char ansi)
{
    const char16_t code = Cp1252ToUnicode(static_cast<std::uint8_t>(ansi));
    // The bytes the code page leaves undefined map to C1 controls, which show nothing.
    return code >= 0x80 && code < 0xA0 ? char32_t{0xFFFD} : char32_t{code};
}

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // Three bytes carry 4, 6 and 6 bits: the euro sign, U+20AC, becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string AnsiToUtf8(std::string_view ansi)
{
    std::string out;
    // A lower bound: a byte outside ASCII takes two or three bytes in UTF-8.
    out.reserve(ansi.size());
    for (const char ch : ansi) {
        AppendUtf8(out, AnsiCharacter(ch));
    }
    return out;
}

std::string WithoutMnemonics(std::string_view text)
{
    std::string shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Skips the marker and takes the next character unseen, which is how "&&" leaves one '&'.
        // A lone '&' at the end has nothing to mark and is kept.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
        }
        shown += text[i];
    }
    return shown;
}

}  // namespace winlayer
