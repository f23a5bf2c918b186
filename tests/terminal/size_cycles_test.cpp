// The window a terminal shows keeps the terminal's size however often the terminal is resized
// there and back. The program is one of the tests' own (size_probe), whose caption says its
// client size and how many WM_SIZE messages it has had the moment it takes one: so each resize
// waits for its own change, and a size given twice, or one too many, shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "common/cannot_run.h"
#include "pseudo_terminal.h"
#include "tmux_pane.h"

namespace terminal_tests {
namespace {

const std::string kProbe = SIZE_PROBE_BINARY;
constexpr auto kOften = 2ms;  // how often a cycle looks whether its change has come

// How a test resizes its terminal and waits for the caption the window shows.
struct Terminal {
    std::function<void(int columns, int rows)> resize;
    std::function<::testing::AssertionResult(const std::string& caption)> captionBecomes;
};

// Resizes the terminal from 80 x 24 to 100 x 30 and back, `cycles` times, each time waiting
// for the window to take the size; the window had `sizes` WM_SIZE messages before. Returns them
// after.
int ResizeThereAndBack(const Terminal& terminal, int cycles, int sizes)
{
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        terminal.resize(100, 30);
        EXPECT_TRUE(terminal.captionBecomes("100x56 #" + std::to_string(++sizes))) << "resized there, cycle " << cycle;
        terminal.resize(80, 24);
        EXPECT_TRUE(terminal.captionBecomes("80x44 #" + std::to_string(++sizes))) << "resized back, cycle " << cycle;
        if (::testing::Test::HasFailure()) {
            break;
        }
    }
    return sizes;
}

// The number after '#' in a caption.
int SizesIn(const std::string& caption) { return std::stoi(caption.substr(caption.find('#') + 1)); }

// Whether `output` asks the terminal to take a size (CSI 8 ; rows ; columns t), not to be
// taken for moving the cursor to row 8 (CSI 8 ; column H).
bool AsksForASize(const std::string& output)
{
    const std::string_view start = "\x1b[8;";
    for (std::size_t at = output.find(start); at != std::string::npos; at = output.find(start, at + 1)) {
        const std::size_t end = output.find_first_not_of("0123456789;", at + start.size());
        if (end != std::string::npos && output[end] == 't') {
            return true;
        }
    }
    return false;
}

TEST(TerminalSizeCycles, ResizedThereAndBackTwoHundredTimesTheWindowEndsAsItWas)
{
    // The terminal the program runs on is the test's: resized at once, every title it is sent
    // read. 80 columns make a client area 80 wide, and each row below the caption and the
    // menu bar two pixels high.
    ProgramOnPseudoTerminal program(kProbe, 80, 24);
    ASSERT_TRUE(program.Started());
    auto lastTitle = [&] {
        const std::vector<std::string> titles = TitlesIn(program.Output());
        return titles.empty() ? std::string() : titles.back();
    };
    ASSERT_TRUE(program.ReadUntil([&](const std::string&) { return lastTitle().starts_with("80x44 #"); }, kPatience))
        << "the title is \"" << lastTitle() << "\"";
    const Terminal terminal{
        [&](int columns, int rows) { program.Resize(columns, rows); },
        [&](const std::string& caption) {
            return program.ReadUntil([&](const std::string&) { return lastTitle() == caption; }, kPatience)
                       ? ::testing::AssertionSuccess()
                       : ::testing::AssertionFailure() << "the title is \"" << lastTitle() << "\", not \"" << caption
                                                       << "\"";
        }};
    const int sizes = ResizeThereAndBack(terminal, 200, SizesIn(lastTitle()));
    // Once the program has handled everything before a key, it has had no other size, and the
    // terminal was never asked for one.
    program.Type(" ");
    EXPECT_TRUE(terminal.captionBecomes("80x44 #" + std::to_string(sizes) + " ok"));
    EXPECT_FALSE(AsksForASize(program.Output())) << "the terminal was asked to take a size";
    program.Type("\x1b");
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
    EXPECT_EQ(program.ErrorOutput(), "");
}

TEST(TerminalSizeCycles, InTmuxResizedThereAndBackTheWindowEndsAsItWas)
{
    if (!TmuxPane::Available()) {
        CANNOT_RUN("tmux is not installed");
    }
    // The pane's shell notes the exit code and ends with the program.
    TmuxPane pane(80, 24, "env -u DISPLAY -u WINLAYER_DRIVER \"" + kProbe + "\" 2> stderr\necho $? > exit\n");
    auto caption = [&] {
        const std::vector<std::string> rows = pane.Rows();
        return rows.empty() ? std::string() : rows.front();
    };
    std::string first;
    ASSERT_TRUE(WaitFor([&] { return (first = caption()).starts_with("80x44 #"); })) << "caption row: " << first;
    const Terminal terminal{[&](int columns, int rows) { pane.Resize(columns, rows); },
                            [&](const std::string& wanted) {
                                std::string seen;
                                return WaitFor([&] { return (seen = caption()) == wanted; }, kPatience, kOften)
                                           ? ::testing::AssertionSuccess()
                                           : ::testing::AssertionFailure() << "the caption row is \"" << seen
                                                                           << "\", not \"" << wanted << "\"";
                            }};
    // tmux resizes a pane at most every quarter of a second: a few cycles, not two hundred.
    const int sizes = ResizeThereAndBack(terminal, 8, SizesIn(first));
    pane.SendKey("Space");
    EXPECT_TRUE(terminal.captionBecomes("80x44 #" + std::to_string(sizes) + " ok"));
    pane.SendKey("Escape");
    EXPECT_TRUE(WaitFor([&] { return pane.ReadFile("exit") == "0\n"; }));
    EXPECT_EQ(pane.ReadFile("stderr"), "");
}

}  // namespace
}  // namespace terminal_tests
