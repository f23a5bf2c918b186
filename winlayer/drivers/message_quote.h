// Text from outside the program (an argument, an environment variable, a locale's name) as a
// one-line message quotes it. The entry and every driver quote through this, so no value,
// however long or whatever it holds, makes a message longer than a line or makes the terminal
// showing it act on a byte of it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace winlayer {

// `text` in single quotes: printable ASCII as it is, anything else escaped (\n, \t, \xNN),
// quotes and backslashes escaped, at most `limit` characters of it followed by "..." when
// longer.
std::string QuotedForMessage(std::string_view text, std::size_t limit = 32);

}  // namespace winlayer
