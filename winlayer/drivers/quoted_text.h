// A value from outside the program (an argument, an environment variable, a display's name, a
// locale) put into a one-line message, so that nothing in it can break the line or act on the
// terminal, however long it is. The entry and every driver quote through this.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace winlayer {

// `text` for a message: printable ASCII as it is, anything else escaped (\n, \t, \xNN), quotes
// and backslashes escaped, at most `limit` characters of it followed by "..." when longer.
std::string QuotedForMessage(std::string_view text, std::size_t limit = 32);

}  // namespace winlayer
