// The real program on a terminal that takes the standard request to resize itself: "Optimal
// Size" then makes the terminal as large as the image, and the window follows it.
#include <gtest/gtest.h>

#include <string>

#include "pseudo_terminal.h"

namespace terminal_tests {
namespace {

using namespace std::chrono_literals;

const std::string kPlasma = PLASMA_BINARY;
constexpr auto kPatience = 15s;

// Whether the last title set after `from` in `output` starts with `prefix`.
bool LastTitleStartsWith(const std::string& output, std::size_t from, const std::string& prefix)
{
    const std::vector<std::string> titles = TitlesIn(std::string_view(output).substr(from));
    return !titles.empty() && titles.back().starts_with(prefix);
}

TEST(ResizableTerminal, OptimalSizeResizesTheTerminalAndTheWindowFollows)
{
    ProgramOnPseudoTerminal program(kPlasma, 80, 24);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.ReadUntil([](const std::string& out) { return LastTitleStartsWith(out, 0, "Plasma 80x44  "); },
                                  kPatience));

    // "Options", then "Optimal Size" in its pop-up: the terminal is asked for 256 columns and
    // 2 + 200 / 2 rows.
    program.Type("\x1b[<0;3;2M\x1b[<0;3;2m\x1b[<0;5;8M\x1b[<0;5;8m");
    const std::string request = "\x1b[8;102;256t";
    ASSERT_TRUE(program.ReadUntil([&](const std::string& out) { return out.find(request) != std::string::npos; },
                                  kPatience));

    // The terminal takes it, as one that accepts the request does.
    const std::size_t resized = program.Output().size();
    program.Resize(256, 102);
    EXPECT_TRUE(program.ReadUntil(
        [&](const std::string& out) { return LastTitleStartsWith(out, resized, "Plasma 256x200  "); }, kPatience));
    // And it stays so: the driver does not give the window another size.
    program.ReadFor(1200ms);
    EXPECT_TRUE(LastTitleStartsWith(program.Output(), resized, "Plasma 256x200  "));

    program.Type("\x1b");
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
}

}  // namespace
}  // namespace terminal_tests
