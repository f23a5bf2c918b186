/*
 * Replaces bytes in a copy, so the length never changes.
 */
#include "drivers/x11/title_text.h"

#include <cstdint>

namespace winlayer {

std::string AnsiToLatin1(std::string_view ansi)
{
    std::string out(ansi);
    for (char& ch : out) {
        // A signed char would never reach 0x80.
        const auto byte = static_cast<std::uint8_t>(ch);
        if (byte >= 0x80 && byte < 0xA0) {
            ch = '?';
        }
    }
    return out;
}

}  // namespace winlayer
