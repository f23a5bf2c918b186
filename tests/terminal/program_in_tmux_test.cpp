// The real program in a tmux pane: the caption row follows the pane's size, the client area
// shows in coloured half blocks, the menu works by mouse, and every way of closing ends with
// exit code 0 and the terminal as it was.
#include <signal.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/cannot_run.h"
#include "common/child_limits.h"
#include "common/process_memory.h"
#include "common/program_caption.h"
#include "tmux_pane.h"

namespace terminal_tests {
namespace {

const std::string kPlasma = PLASMA_BINARY;
constexpr const char* kUpperHalfBlock = "\u2580";
constexpr std::int64_t kMenuText = 0x000000;
constexpr std::int64_t kGrayedText = 0x808080;
constexpr std::int64_t kHighlight = 0x000080;  // a highlighted bar entry or pop-up item

// The pane's shell: notes the terminal's mode, runs the program (its pid and stderr into files),
// notes the exit code and the mode again, then, unless `stay` is false, stays, so that the pane
// stays alive to be asked about its state. `before` goes first (a trap, say).
std::string ProgramScript(const std::string& before = "", bool stay = true)
{
    return before + "\nstty -g > stty-before\n" +
           "sh -c 'echo $$ > pid; exec env -u DISPLAY -u WINLAYER_DRIVER \"" + kPlasma + "\"' 2> stderr\n" +
           "echo $? > exit\n"
           "stty -g > stty-after\n" + (stay ? "exec sleep 120\n" : "");
}

// "Plasma WxH  N FPS" with the given size and a rate, blanks after it allowed.
bool IsCaption(std::string row, int width, int height)
{
    while (!row.empty() && row.back() == ' ') {
        row.pop_back();
    }
    const auto parts = plasma_tests::ParseCaption(row);
    return parts && parts->size == plasma_tests::CaptionSize(width, height) && parts->rate;
}

std::string Cells(const std::vector<StyledCell>& cells, std::size_t first, std::size_t count)
{
    std::string text;
    for (std::size_t i = first; i < first + count && i < cells.size(); ++i) {
        text += cells[i].glyph;
    }
    return text;
}

class ProgramInPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TmuxPane::Available()) {
            CANNOT_RUN("tmux is not installed");
        }
    }

    void Start(int columns, int rows, const std::string& script = ProgramScript())
    {
        pane_.emplace(columns, rows, script);
    }

    std::string Row(int row) const
    {
        const std::vector<std::string> rows = pane_->Rows();
        return row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : std::string();
    }
    std::vector<StyledCell> StyledRow(int row) const
    {
        const auto rows = ParseStyledRows(pane_->StyledRows());
        return row < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row)] : std::vector<StyledCell>();
    }
    bool WaitForCaption(int width, int height) const
    {
        return WaitFor([&] { return IsCaption(Row(0), width, height); });
    }
    bool Exited() const { return pane_->ReadFile("exit").has_value(); }
    // Whether the shell has written the file of `name` whole (it exists a moment before).
    bool WrittenWhole(const std::string& name) const
    {
        const std::optional<std::string> contents = pane_->ReadFile(name);
        return contents && contents->ends_with('\n');
    }

    // The exit status as the shell saw it (0 unless given), and the terminal given back as it
    // was: the normal screen, the cursor shown, mouse reporting off, autowrap on, the same line
    // discipline settings, and nothing on stderr (which under a sanitizer build would hold its
    // reports) but, for a program ended by a signal, the shell's own word for it.
    void ExpectEndedCleanly(int status = 0) const
    {
        ASSERT_TRUE(WaitFor([&] { return WrittenWhole("stty-after"); })) << "the program did not end";
        EXPECT_EQ(pane_->ReadFile("exit"), std::to_string(status) + "\n");
        EXPECT_EQ(pane_->Format("#{alternate_on} #{cursor_flag} #{mouse_standard_flag} #{mouse_sgr_flag} #{wrap_flag} "
                                "#{mouse_all_flag}"),
                  "0 1 0 0 1 0")
            << "alternate screen, cursor, mouse reporting, SGR mouse, autowrap, motion reporting";
        EXPECT_EQ(pane_->ReadFile("stty-after"), pane_->ReadFile("stty-before"));
        const std::optional<std::string> error = pane_->ReadFile("stderr");
        if (status > 128 && error != "") {
            EXPECT_EQ(error, std::string(strsignal(status - 128)) + "\n");
        } else {
            EXPECT_EQ(error, "");
        }
    }

    std::optional<TmuxPane> pane_;
};

TEST_F(ProgramInPane, CaptionRowShowsThePaneSizeAndTheTitleFollows)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44)) << "caption row: " << Row(0);
    EXPECT_EQ(Row(1), " Options  Exit");
    EXPECT_TRUE(WaitFor([&] { return IsCaption(pane_->Format("#{pane_title}"), 80, 44); }))
        << "pane title: " << pane_->Format("#{pane_title}");
    EXPECT_EQ(pane_->Format("#{alternate_on} #{cursor_flag} #{mouse_sgr_flag}"), "1 0 1");
}

TEST_F(ProgramInPane, ClientAreaShowsColouredHalfBlocks)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    // The effect starts black and fills with colour from the top as it runs.
    int halfBlocks = 0;
    std::set<std::int64_t> colours;
    const bool coloured = WaitFor([&] {
        halfBlocks = 0;
        colours.clear();
        const std::vector<std::string> rows = pane_->StyledRows();
        for (std::size_t row = 2; row < rows.size(); ++row) {
            for (const StyledCell& cell : ParseStyledRow(rows[row])) {
                if (cell.glyph == kUpperHalfBlock && cell.foreground >= 0 && cell.background >= 0) {
                    ++halfBlocks;
                    colours.insert(cell.foreground);
                    colours.insert(cell.background);
                }
            }
        }
        return halfBlocks >= 200 && colours.size() >= 10;
    });
    EXPECT_TRUE(coloured) << halfBlocks << " half blocks in " << colours.size() << " colours";
}

TEST_F(ProgramInPane, ResizingThePaneChangesTheCaption)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    pane_->Resize(100, 30);
    EXPECT_TRUE(WaitForCaption(100, 56)) << "caption row: " << Row(0);
    pane_->Resize(50, 12);
    EXPECT_TRUE(WaitForCaption(50, 20)) << "caption row: " << Row(0);
    EXPECT_EQ(Row(1), " Options  Exit");
}

TEST_F(ProgramInPane, OptionsPopupShowsTheMenuStateAndEscapeClosesIt)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    pane_->Click(3, 1);  // "Options"
    ASSERT_TRUE(WaitFor([&] { return Row(2).starts_with(" \u2713 CPU"); })) << "row 2: " << Row(2);
    const std::vector<StyledCell> cpu = StyledRow(2);
    const std::vector<StyledCell> cpuOptimized = StyledRow(3);
    ASSERT_GT(cpu.size(), 6u);
    ASSERT_GT(cpuOptimized.size(), 6u);
    EXPECT_EQ(cpu[3].foreground, kMenuText) << "disabled but not grayed: drawn normally";
    EXPECT_EQ(Cells(cpuOptimized, 3, 13), "CPU Optimized");
    EXPECT_EQ(cpuOptimized[3].foreground, kGrayedText) << "grayed: dimmed";
    EXPECT_EQ(Row(6).substr(0, 3 * 18), [] {
        std::string line;
        for (int i = 0; i < 18; ++i) {
            line += "\u2500";
        }
        return line;
    }());
    // The window has the pane's size, not the image's: "Optimal Size" is not checked.
    EXPECT_TRUE(Row(7).starts_with("   Optimal Size")) << "row 7: " << Row(7);

    pane_->SendKey("Escape");
    EXPECT_TRUE(WaitFor([&] { return Row(2).find("CPU") == std::string::npos; })) << "row 2: " << Row(2);
    // Escape closed the menu only.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(Exited());
    // A click on the image closes it too.
    pane_->Click(3, 1);
    ASSERT_TRUE(WaitFor([&] { return Row(2).find("CPU") != std::string::npos; }));
    pane_->Click(40, 15);
    EXPECT_TRUE(WaitFor([&] { return Row(2).find("CPU") == std::string::npos; })) << "row 2: " << Row(2);
    EXPECT_FALSE(Exited());
}

TEST_F(ProgramInPane, OptimalSizeLeavesTheWindowAtThePaneSizeWhereThePaneCannotResize)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    pane_->Click(3, 1);
    ASSERT_TRUE(WaitFor([&] { return Row(7).find("Optimal Size") != std::string::npos; }));
    pane_->Click(5, 7);
    ASSERT_TRUE(WaitFor([&] { return Row(7).find("Optimal Size") == std::string::npos; })) << "the menu stays open";
    // tmux ignores the request to resize, so the window gets the pane's size back; the caption
    // may show the image's size for a moment, then the pane's again, for good.
    std::this_thread::sleep_for(1200ms);
    EXPECT_TRUE(WaitForCaption(80, 44)) << "caption row: " << Row(0);
    pane_->Click(3, 1);
    ASSERT_TRUE(WaitFor([&] { return Row(7).find("Optimal Size") != std::string::npos; }));
    EXPECT_TRUE(Row(7).starts_with("   Optimal Size")) << "row 7: " << Row(7);
    EXPECT_FALSE(Exited());
}

TEST_F(ProgramInPane, F10DownUpHighlightsOptimalSizeAndEnterChoosesIt)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    pane_->CopyOutputTo("output");
    pane_->SendKey("F10");
    ASSERT_TRUE(WaitFor([&] {
        const auto bar = StyledRow(1);
        return bar.size() > 3 && bar[1].background == kHighlight;
    })) << "\"Options\" is not highlighted";
    EXPECT_EQ(Row(2).find("CPU"), std::string::npos) << "F10 alone opened the pop-up";
    pane_->SendKey("Down");
    pane_->SendKey("Up");  // from the first item past the separator to the last
    ASSERT_TRUE(WaitFor([&] {
        const auto item = StyledRow(7);
        return Row(7).find("Optimal Size") != std::string::npos && item.size() > 4 && item[4].background == kHighlight;
    })) << "row 7: " << Row(7);
    pane_->SendKey("Enter");
    EXPECT_TRUE(WaitFor([&] { return Row(7).find("Optimal Size") == std::string::npos; })) << "the menu stays open";
    EXPECT_TRUE(WaitFor([&] {
        const auto bar = StyledRow(1);
        return bar.size() > 3 && bar[1].background != kHighlight;
    })) << "menu mode did not end";
    // "Optimal Size" was chosen: the window's new size is asked of the terminal, 256 columns and
    // the two text rows above 100 rows of 200 pixels (tmux does not take it).
    EXPECT_TRUE(WaitFor([&] { return pane_->ReadFile("output").value_or("").find("\x1b[8;102;256t") != std::string::npos; }))
        << "the terminal was not asked for the image's size";
    EXPECT_FALSE(Exited());
}

TEST_F(ProgramInPane, DownAndUpOnExitChooseNothing)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    for (const char* key : {"F10", "Right", "Down", "Up", "Left"}) {
        pane_->SendKey(key);
    }
    // Left came after them and was taken: "Options" is highlighted again, "Exit" not.
    EXPECT_TRUE(WaitFor([&] {
        const auto bar = StyledRow(1);
        return bar.size() > 11 && bar[1].background == kHighlight && bar[10].background != kHighlight;
    })) << "the menu did not take the keys after Down";
    EXPECT_FALSE(Exited()) << "Down on \"Exit\" chose it";
}

TEST_F(ProgramInPane, LosingTheFocusEndsTheMenu)
{
    Start(80, 24);
    ASSERT_TRUE(pane_->AttachFocusedClient()) << "no client attached";
    ASSERT_TRUE(WaitForCaption(80, 44));
    pane_->SendKey("F10");
    pane_->SendKey("Down");
    ASSERT_TRUE(WaitFor([&] { return Row(2).find("CPU") != std::string::npos; })) << "F10 Down opened no pop-up";
    // The client shows another window: the program's pane loses the focus.
    pane_->ShowAnotherWindow();
    EXPECT_TRUE(WaitFor([&] {
        const auto bar = StyledRow(1);
        return Row(2).find("CPU") == std::string::npos && bar.size() > 3 && bar[1].background != kHighlight;
    })) << "the menu stayed open without the focus";
    // Coming back, no menu is tracked: one Escape ends the program.
    pane_->ShowPanesWindow();
    pane_->SendKey("Escape");
    ExpectEndedCleanly();
}

TEST_F(ProgramInPane, MovingOverThePopUpHighlightsTheItemUnderThePointer)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    EXPECT_EQ(pane_->Format("#{mouse_all_flag}"), "0") << "motion is reported outside the menu";
    pane_->Click(3, 1);
    ASSERT_TRUE(WaitFor([&] { return Row(7).find("Optimal Size") != std::string::npos; }));
    EXPECT_TRUE(WaitFor([&] { return pane_->Format("#{mouse_all_flag}") == "1"; })) << "no motion reporting";
    auto lit = [&](int row) {
        const auto item = StyledRow(row);
        return item.size() > 4 && item[4].background == kHighlight;
    };
    EXPECT_FALSE(lit(7));
    pane_->SendBytes("\x1b[<35;6;8M");  // the pointer, no button held, over "Optimal Size"
    EXPECT_TRUE(WaitFor([&] { return lit(7); })) << "row 7: " << Row(7);
    pane_->SendBytes("\x1b[<35;6;3M");  // over "CPU"
    EXPECT_TRUE(WaitFor([&] { return lit(2) && !lit(7); })) << "row 2: " << Row(2);
    pane_->Click(40, 15);  // on the picture: the menu closes, motion is no longer reported
    EXPECT_TRUE(WaitFor([&] { return Row(7).find("Optimal Size") == std::string::npos; }));
    EXPECT_TRUE(WaitFor([&] { return pane_->Format("#{mouse_all_flag}") == "0"; }));
    EXPECT_FALSE(Exited());
}

TEST_F(ProgramInPane, EscapeBacksOutOfAClickedMenuOneLevelAtATime)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    pane_->Click(3, 1);
    ASSERT_TRUE(WaitFor([&] { return Row(2).find("CPU") != std::string::npos; }));
    pane_->SendKey("Escape");
    // The pop-up goes; "Options" stays highlighted.
    ASSERT_TRUE(WaitFor([&] {
        const auto bar = StyledRow(1);
        return Row(2).find("CPU") == std::string::npos && bar.size() > 3 && bar[1].background == kHighlight;
    })) << "row 2: " << Row(2);
    pane_->SendKey("Escape");
    ASSERT_TRUE(WaitFor([&] {
        const auto bar = StyledRow(1);
        return bar.size() > 3 && bar[1].background != kHighlight;
    })) << "menu mode did not end";
    EXPECT_FALSE(Exited());
    pane_->SendKey("Escape");
    ExpectEndedCleanly();
}

// A paste of 5 MB of text into the pane, with the keys that end the program pressed right after
// it: the window's queue keeps what a frame needs and drops the rest of the typing, and the
// driver passes over text that would be dropped without decoding it, so resident memory hardly
// grows (it grew by some 600 MB when every key was queued) and Escape, Ctrl+C or the menu's
// keys, behind the whole paste, still end the program at once (Escape came some 18 s late).
// A paste of keys that are never dropped (Alt with letters, one after another) fills the queue
// instead: the driver then stops reading until the window's thread has room, and the terminal
// holds the rest. The bound on the time is generous, for a loaded machine.
struct AfterPaste {
    const char* name;
    std::string paste;
    std::vector<const char*> keys;
    long mostMilliseconds;  // generous: every key of the paste that is kept takes the window's thread a while
};

std::string Repeated(const std::string& piece, std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes) {
        text += piece;
    }
    return text;
}

class PasteFlood : public ProgramInPane, public ::testing::WithParamInterface<AfterPaste> {};

TEST_P(PasteFlood, NeitherGrowsMemoryNorHoldsBackTheKeysThatEndTheProgram)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    const pid_t pid = static_cast<pid_t>(std::stol(*pane_->ReadFile("pid")));
    const std::optional<std::size_t> before = plasma_tests::ResidentBytesOf(pid);
    ASSERT_TRUE(before.has_value());
    const std::string text = pane_->Dir() + "/paste.txt";
    std::ofstream(text) << GetParam().paste;

    pane_->Paste(text);
    for (const char* key : GetParam().keys) {
        pane_->SendKey(key);
    }
    const auto pressed = std::chrono::steady_clock::now();
    std::size_t most = *before;
    while (const std::optional<std::size_t> now = plasma_tests::ResidentBytesOf(pid)) {
        most = std::max(most, *now);
        if (std::chrono::steady_clock::now() - pressed > std::chrono::milliseconds(GetParam().mostMilliseconds)) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto ended = std::chrono::steady_clock::now() - pressed;
    const long milliseconds = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(ended).count());
    RecordProperty("keys_to_end_ms", static_cast<int>(milliseconds));
    RecordProperty("resident_growth_kb", static_cast<int>((most - *before) / 1024));
    // A sanitizer build keeps freed memory aside for a while, on purpose: its growth says nothing.
    if (!plasma_tests::kSanitizerBuild) {
        EXPECT_LT(most - *before, std::size_t{10} << 20) << "resident memory grew from " << *before << " to " << most;
    }
    EXPECT_LT(milliseconds, GetParam().mostMilliseconds) << "the program ended only after " << milliseconds << " ms";
    ExpectEndedCleanly();
}

const std::string kFiveMegabytesOfText(5'000'000, 'a');

INSTANTIATE_TEST_SUITE_P(
    Keys, PasteFlood,
    ::testing::Values(AfterPaste{"TextThenEscape", kFiveMegabytesOfText, {"Escape"}, 10'000},
                      AfterPaste{"TextThenCtrlC", kFiveMegabytesOfText, {"C-c"}, 10'000},
                      AfterPaste{"TextThenF10RightEnter", kFiveMegabytesOfText, {"F10", "Right", "Enter"}, 10'000},
                      AfterPaste{"AltKeysThenEscape", Repeated("\x1bq\x1bw", 200'000), {"Escape"}, 60'000}),
    [](const ::testing::TestParamInfo<AfterPaste>& info) { return std::string(info.param.name); });

struct Closing {
    const char* name;
    void (*act)(const TmuxPane& pane);
};

class ClosingTheProgram : public ProgramInPane, public ::testing::WithParamInterface<Closing> {};

TEST_P(ClosingTheProgram, EndsWithCodeZeroAndGivesTheTerminalBack)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    GetParam().act(*pane_);
    ExpectEndedCleanly();
}

void SignalProgram(const TmuxPane& pane, int signal)
{
    const std::optional<std::string> pid = pane.ReadFile("pid");
    ASSERT_TRUE(pid.has_value());
    kill(static_cast<pid_t>(std::stol(*pid)), signal);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTheProgram,
    ::testing::Values(Closing{"EscapeKey", [](const TmuxPane& pane) { pane.SendKey("Escape"); }},
                      Closing{"ExitClicked", [](const TmuxPane& pane) { pane.Click(11, 1); }},
                      Closing{"F10RightEnter",
                              [](const TmuxPane& pane) {
                                  pane.SendKey("F10");
                                  pane.SendKey("Right");
                                  pane.SendKey("Enter");
                              }},
                      Closing{"CtrlC", [](const TmuxPane& pane) { pane.SendKey("C-c"); }},
                      Closing{"AltF4", [](const TmuxPane& pane) { pane.SendBytes("\x1b[1;3S"); }}),
    [](const ::testing::TestParamInfo<Closing>& info) { return std::string(info.param.name); });

// A signal that asks the program to close closes its window, as the close button does; the
// process then ends by that signal, once the terminal is given back, so that the shell (or a
// supervisor) sees the signal: 128 plus its number in $?.
class ClosingSignal : public ProgramInPane, public ::testing::WithParamInterface<int> {};

TEST_P(ClosingSignal, ClosesTheWindowGivesTheTerminalBackAndEndsByThatSignal)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    SignalProgram(*pane_, GetParam());
    ExpectEndedCleanly(128 + GetParam());
}

INSTANTIATE_TEST_SUITE_P(Signals, ClosingSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

class KilledBySignal : public ProgramInPane, public ::testing::WithParamInterface<int> {};

TEST_P(KilledBySignal, LeavesTheTerminalAsItWasAndTheShellSeesTheSignal)
{
    // A sanitizer build leaves the faults to the program here: what it does with them is tested.
    Start(80, 24, ProgramScript("export ASAN_OPTIONS=handle_segv=0 TSAN_OPTIONS=handle_segv=0"));
    ASSERT_TRUE(WaitForCaption(80, 44));
    SignalProgram(*pane_, GetParam());
    ASSERT_TRUE(WaitFor([&] { return WrittenWhole("stty-after"); })) << "the program did not end";
    EXPECT_EQ(pane_->ReadFile("exit"), std::to_string(128 + GetParam()) + "\n");
    EXPECT_EQ(pane_->Format("#{alternate_on} #{cursor_flag} #{mouse_standard_flag} #{mouse_sgr_flag} #{wrap_flag}"),
              "0 1 0 0 1")
        << "alternate screen, cursor, mouse reporting, SGR mouse, autowrap";
    EXPECT_EQ(pane_->ReadFile("stty-after"), pane_->ReadFile("stty-before"));
}

INSTANTIATE_TEST_SUITE_P(Fatal, KilledBySignal, ::testing::Values(SIGQUIT, SIGSEGV),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// The pane's shell with job control, as an interactive one has: the program stopped, the shell
// notes the status and the terminal's mode, waits for the test's word, then continues the
// program in the foreground ("fg").
std::string StoppableProgramScript()
{
    return "set -m\nstty -g > stty-before\n"
           "sh -c 'echo $$ > pid; exec env -u DISPLAY -u WINLAYER_DRIVER \"" + kPlasma + "\"' 2> stderr\n" +
           "echo $? > stopped\n"
           "stty -g > stty-stopped\n"
           "while [ ! -e go ]; do sleep 0.05; done\n"
           "fg\n"
           "echo $? > exit\n"
           "stty -g > stty-after\n"
           "exec sleep 120\n";
}

struct Stopping {
    const char* name;
    void (*act)(const TmuxPane& pane);
};

class StoppingTheProgram : public ProgramInPane, public ::testing::WithParamInterface<Stopping> {};

TEST_P(StoppingTheProgram, GivesTheTerminalToTheShellAndTakesItBackRedrawnOnFg)
{
    Start(80, 24, StoppableProgramScript());
    ASSERT_TRUE(WaitForCaption(80, 44));
    GetParam().act(*pane_);

    ASSERT_TRUE(WaitFor([&] { return WrittenWhole("stty-stopped"); })) << "not stopped";
    EXPECT_EQ(pane_->ReadFile("stopped"), "148\n") << "stopped by SIGTSTP";
    EXPECT_EQ(pane_->ReadFile("stty-stopped"), pane_->ReadFile("stty-before"));
    EXPECT_EQ(pane_->Format("#{alternate_on} #{cursor_flag} #{mouse_standard_flag} #{mouse_sgr_flag} #{wrap_flag}"),
              "0 1 0 0 1")
        << "alternate screen, cursor, mouse reporting, SGR mouse, autowrap";

    // Continued: the caption, the menu bar and the picture drawn again over the alternate
    // screen, and the keyboard read again.
    std::ofstream(pane_->Dir() + "/go").put('\n');
    EXPECT_TRUE(WaitForCaption(80, 44)) << "caption row: " << Row(0);
    EXPECT_EQ(Row(1), " Options  Exit");
    EXPECT_TRUE(WaitFor([&] { return Row(2).find(kUpperHalfBlock) != std::string::npos; }));
    EXPECT_EQ(pane_->Format("#{alternate_on} #{cursor_flag} #{mouse_sgr_flag}"), "1 0 1");
    pane_->SendKey("Escape");
    ExpectEndedCleanly();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StoppingTheProgram,
    ::testing::Values(Stopping{"CtrlZ", [](const TmuxPane& pane) { pane.SendKey("C-z"); }},
                      Stopping{"SigTstp", [](const TmuxPane& pane) { SignalProgram(pane, SIGTSTP); }}),
    [](const ::testing::TestParamInfo<Stopping>& info) { return std::string(info.param.name); });

TEST_F(ProgramInPane, ExitChosenWhileThePopupIsOpenEndsTheProgram)
{
    Start(80, 24);
    ASSERT_TRUE(WaitForCaption(80, 44));
    pane_->Click(3, 1);
    ASSERT_TRUE(WaitFor([&] { return Row(2).find("CPU") != std::string::npos; }));
    pane_->Click(11, 1);
    ExpectEndedCleanly();
}

TEST_F(ProgramInPane, LosingTheTerminalClosesTheProgram)
{
    // The pane's shell outlives the hang-up to note the exit code; the program, started
    // ignoring SIGHUP as well, sees the end of its input. Then the shell ends: with the pane
    // gone, anything it stayed in would ignore the hang-up and outlive the test.
    Start(80, 24, ProgramScript("trap '' HUP", false));
    ASSERT_TRUE(WaitForCaption(80, 44));
    pane_->KillPane();
    EXPECT_TRUE(WaitFor([&] { return WrittenWhole("exit"); }));
    EXPECT_EQ(pane_->ReadFile("exit"), "0\n");
}

}  // namespace
}  // namespace terminal_tests
