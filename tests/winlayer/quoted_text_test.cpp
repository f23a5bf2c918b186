// Outside text as a message quotes it: escaped, so that a terminal acts on none of it, and cut
// short, so that the message stays a line.
#include <gtest/gtest.h>

#include <string>

#include "drivers/quoted_text.h"

namespace winlayer {
namespace {

struct Quoting {
    std::string text;
    std::string quoted;
};

TEST(QuotedForMessage, EscapesWhatATerminalWouldActOnAndCutsLongValuesShort)
{
    const Quoting cases[] = {
        {"x11", "'x11'"},
        {"", "''"},
        {"a'b\\c", "'a\\'b\\\\c'"},
        {"line\nnext\ttab", "'line\\nnext\\ttab'"},
        {std::string("\x1b]0;title\x07", 10), "'\\x1B]0;title\\x07'"},
        {std::string("nul\0end", 7), "'nul\\x00end'"},
        {"caf\xE9", "'caf\\xE9'"},
        {std::string(32, 'x'), "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'"},
        {std::string(33, 'x'), "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'..."},
    };
    for (const Quoting& each : cases) {
        EXPECT_EQ(QuotedForMessage(each.text), each.quoted);
    }
    std::string escapedControls;
    for (int i = 0; i < 32; ++i) {
        escapedControls += "\\x01";
    }
    EXPECT_EQ(QuotedForMessage(std::string(100000, '\x01')), "'" + escapedControls + "'...");
}

}  // namespace
}  // namespace winlayer
