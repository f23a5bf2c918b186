/*
 * Replaces control bytes before the Windows-1252 conversion, so that an ESC or BEL in a title
 * cannot end or start an escape sequence.
 */
#include "drivers/terminal/ansi_text.h"

#include <cstdint>

#include "drivers/shown_text.h"

namespace winlayer {

char32_t ShownCharacter(char ansi)
{
    const auto byte = static_cast<std::uint8_t>(ansi);
    return byte < 0x20 || byte == 0x7F ? char32_t{0xFFFD} : AnsiCharacter(ansi);
}

std::string ShownUtf8(std::string_view ansi)
{
    std::string out;
    out.reserve(ansi.size());
    for (const char ch : ansi) {
        AppendUtf8(out, ShownCharacter(ch));
    }
    return out;
}

}  // namespace winlayer
