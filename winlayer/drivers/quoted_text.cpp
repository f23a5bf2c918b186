/*
 * Builds the quoted form one byte at a time, so multi-byte text comes out as one \xNN for each
 * byte.
 */
#include "drivers/quoted_text.h"

#include <cstdio>

namespace winlayer {

std::string QuotedForMessage(std::string_view text, std::size_t limit)
{
    std::string quoted = "'";
    for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
        // Unsigned, so that bytes from 0x80 up compare as large values and print as two hex
        // digits.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\'' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c < 0x20 || c >= 0x7F) {
            // Backslash, x, two digits and the terminating null.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    quoted += '\'';
    // The limit counts bytes of `text`, not of the escaped result, which can be four times as
    // long.
    if (text.size() > limit) {
        quoted += "...";
    }
    return quoted;
}

}  // namespace winlayer
