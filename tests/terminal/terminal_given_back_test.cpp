// The real program on a pseudo-terminal, in the ways a terminal program can be cut short or
// cannot run: whatever happens, the terminal is given back (its modes read back here, and the
// sequences that leave the alternate screen and show the cursor written).
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "common/cannot_run.h"
#include "pseudo_terminal.h"
#include "drivers/terminal/terminal_session.h"

namespace terminal_tests {
namespace {

using namespace std::chrono_literals;

const std::string kPlasma = PLASMA_BINARY;
constexpr auto kPatience = 15s;
// What a paced driver keeps to on a terminal that takes its output slowly or not at all: it
// writes a frame only once the terminal has taken the one before, so the caption it sets
// reaches the terminal behind at most one frame, and Escape ends it with at most that frame
// left to write (each well under a second here). Unpaced, frames queue up in front of both:
// many seconds of them.
constexpr auto kCaptionShown = 3s;  // from the program's start, on a terminal taking 1 MB a second
constexpr auto kEndAfterEscape = 3s;
const std::string kGiveBack(winlayer::TerminalSession::GiveBackSequence());
const std::string kTake(winlayer::TerminalSession::TakeSequence());

// A 24-bit colour terminal in a UTF-8 locale, with the sanitizers (in those builds) leaving
// the fatal signals to the program: what it does with them is what is tested.
PseudoTerminalLaunch Ordinary()
{
    PseudoTerminalLaunch launch;
    launch.environment.push_back("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                                 "handle_abort=0");
    launch.environment.push_back("TSAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                                 "handle_abort=0");
    return launch;
}

bool TitleAfter(const ProgramOnPseudoTerminal& program, std::size_t from, const std::string& prefix)
{
    for (const std::string& title : TitlesIn(std::string_view(program.Output()).substr(from))) {
        if (title.starts_with(prefix)) {
            return true;
        }
    }
    return false;
}

bool WaitForTitle(ProgramOnPseudoTerminal& program, std::size_t from, const std::string& prefix)
{
    return program.ReadUntil([&](const std::string&) { return TitleAfter(program, from, prefix); }, kPatience);
}

// A terminal on a slow link: it takes `bytesPerSecond` of the program's output, a slice every
// 20 ms, until `done` holds or `timeout` passes; returns whether it held.
bool TakeSlowly(ProgramOnPseudoTerminal& program, std::size_t bytesPerSecond, const std::function<bool()>& done,
                std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        program.ReadSome(bytesPerSecond / 50);
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The program's first frame-rate caption, on a terminal taking 1 MB a second.
::testing::AssertionResult CaptionShownInTime(ProgramOnPseudoTerminal& program, const std::string& prefix)
{
    const auto start = std::chrono::steady_clock::now();
    if (TakeSlowly(program, 1'000'000, [&] { return TitleAfter(program, 0, prefix); }, kCaptionShown)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no caption \"" << prefix << "\" within " << kCaptionShown.count()
                                         << " s of the start: "
                                         << std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count()
                                         << " ms, " << program.Output().size() << " bytes taken";
}

// The terminal's input modes are the ones it had before the program took it.
void ExpectModesGivenBack(const ProgramOnPseudoTerminal& program)
{
    const std::optional<termios> modes = program.Modes();
    ASSERT_TRUE(modes.has_value());
    EXPECT_NE(modes->c_lflag & ICANON, 0u) << "line editing back";
    EXPECT_NE(modes->c_lflag & ECHO, 0u) << "echo back";
    EXPECT_NE(modes->c_lflag & ISIG, 0u) << "Ctrl+C a signal again";
}

void ExpectRaw(const ProgramOnPseudoTerminal& program)
{
    const std::optional<termios> modes = program.Modes();
    ASSERT_TRUE(modes.has_value());
    EXPECT_EQ(modes->c_lflag & (ICANON | ECHO | ISIG), 0u);
}

bool Contains(std::string_view text, std::string_view piece) { return text.find(piece) != std::string_view::npos; }

// The sequences that leave the alternate screen, show the cursor and end mouse reporting,
// written last.
void ExpectScreenGivenBack(std::string_view output)
{
    EXPECT_TRUE(output.ends_with(kGiveBack)) << "ends with: " << ::testing::PrintToString(std::string(
                                                  output.substr(output.size() - std::min<std::size_t>(output.size(), 60))));
    EXPECT_TRUE(Contains(kGiveBack, "\x1b[?1049l") && Contains(kGiveBack, "\x1b[?25h") &&
                Contains(kGiveBack, "\x1b[?1000l"));
}

class EndedBySignal : public ::testing::TestWithParam<int> {};

TEST_P(EndedBySignal, GivesTheTerminalBackAndEndsOfThatSignal)
{
    ProgramOnPseudoTerminal program(kPlasma, 80, 24, Ordinary());
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForTitle(program, 0, "Plasma 80x44  "));
    ExpectRaw(program);
    const std::size_t before = program.Output().size();

    program.Signal(GetParam());
    const std::optional<int> status = program.WaitForEnd(kPatience);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
    EXPECT_EQ(WTERMSIG(*status), GetParam());
    ExpectModesGivenBack(program);
    ExpectScreenGivenBack(std::string_view(program.Output()).substr(before));
}

INSTANTIATE_TEST_SUITE_P(Fatal, EndedBySignal, ::testing::Values(SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

TEST(StalledTerminal, EscapeStillEndsTheProgramAndTheModesComeBack)
{
    ProgramOnPseudoTerminal program(kPlasma, 200, 60);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(CaptionShownInTime(program, "Plasma 200x116  "));
    // The terminal stops taking output (a link that hangs): the program fills what the
    // terminal buffers and has a frame left to write. Input still arrives.
    std::this_thread::sleep_for(500ms);
    program.Type("\x1b");
    const std::optional<int> status = program.WaitForEnd(kEndAfterEscape, false);
    ASSERT_TRUE(status.has_value()) << "still running " << kEndAfterEscape.count() << " s after Escape, its output stalled";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    ExpectModesGivenBack(program);
    EXPECT_EQ(program.ErrorOutput(), "");
}

TEST(SlowTerminal, EscapeEndsTheProgramWhileTheTerminalTakesALittleAtATime)
{
    ProgramOnPseudoTerminal program(kPlasma, 200, 60);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(CaptionShownInTime(program, "Plasma 200x116  "));
    // Then about 40 kB a second: a frame here is a few hundred kB.
    TakeSlowly(program, 40'000, [] { return false; }, 1s);
    program.Type("\x1b");
    std::optional<int> status;
    TakeSlowly(program, 40'000, [&] { return (status = program.WaitForEnd(0ms, false)).has_value(); }, kEndAfterEscape);
    ASSERT_TRUE(status.has_value()) << "still running " << kEndAfterEscape.count() << " s after Escape";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
    ExpectModesGivenBack(program);
    EXPECT_EQ(program.ErrorOutput(), "");
}

TEST(HugeTerminal, UsesAsMuchOfItAsTheDriverDrawsAndStillEnds)
{
    ProgramOnPseudoTerminal program(kPlasma, 65535, 65535);
    ASSERT_TRUE(program.Started());
    // 2048 columns and 1024 rows of it: a client area of 2048 x 2044.
    EXPECT_TRUE(WaitForTitle(program, 0, "Plasma 2048x2044  "));
    program.Type("\x1b");
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
    EXPECT_EQ(program.ErrorOutput(), "");  // where a sanitizer build would report
}

TEST(HugeTerminal, GrowingToItWhileRunningKeepsTheLargestWindow)
{
    ProgramOnPseudoTerminal program(kPlasma, 80, 24);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForTitle(program, 0, "Plasma 80x44  "));
    const std::size_t before = program.Output().size();
    program.Resize(65535, 65535);
    EXPECT_TRUE(WaitForTitle(program, before, "Plasma 2048x2044  "));
    program.Type("\x1b");
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
    EXPECT_EQ(program.ErrorOutput(), "");  // where a sanitizer build would report
}

TEST(ThreadLimit, EndsWithOneLineAndTheTerminalAsItWas)
{
    PseudoTerminalLaunch launch;
    // Leak checking needs a thread of its own at exit.
    launch.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    launch.oneThreadOnly = true;
    ProgramOnPseudoTerminal program(kPlasma, 80, 24, launch);
    ASSERT_TRUE(program.Started());
    const std::optional<int> status = program.WaitForEnd(kPatience);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    if (WEXITSTATUS(*status) >= 126) {
        CANNOT_RUN("cannot start the program where no thread can be made (a seccomp filter)");
    }
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    const std::string error = program.ErrorOutput();
    EXPECT_TRUE(Contains(error, "WINLAYER_DRIVER=terminal, but standard input and output are a terminal where the "
                                "driver's threads cannot start ("))
        << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
    ExpectModesGivenBack(program);
    if (Contains(program.Output(), kTake)) {
        ExpectScreenGivenBack(program.Output());
    }
}

struct Refusal {
    const char* name;
    std::vector<std::string> environment;
    const char* says;
};

class TerminalThatCannotShowIt : public ::testing::TestWithParam<Refusal> {};

TEST_P(TerminalThatCannotShowIt, IsRefusedInOneLineAndLeftAlone)
{
    PseudoTerminalLaunch launch;
    launch.environment = GetParam().environment;
    ProgramOnPseudoTerminal program(kPlasma, 80, 24, launch);
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.WaitForExit(kPatience), 1);
    const std::string error = program.ErrorOutput();
    EXPECT_TRUE(Contains(error, "WINLAYER_DRIVER=terminal, but standard input and output are a terminal ")) << error;
    EXPECT_TRUE(Contains(error, GetParam().says)) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << "one line: " << error;
    EXPECT_FALSE(Contains(program.Output(), kTake)) << "the terminal was taken";
    ExpectModesGivenBack(program);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, TerminalThatCannotShowIt,
    ::testing::Values(
        Refusal{"Dumb", {"TERM=dumb", "LANG=C.UTF-8"}, "a terminal without colour (TERM=dumb)"},
        Refusal{"NoTerm", {"LANG=C.UTF-8"}, "a terminal of no known kind (TERM is not set)"},
        Refusal{"Vt100", {"TERM=vt100", "LANG=C.UTF-8"}, "a terminal without colour (TERM=vt100)"},
        Refusal{"NoLocale", {"TERM=xterm-256color"}, "a terminal in a locale without UTF-8 for the block characters "
                                                     "(LANG is not set; LC_ALL=C.UTF-8 gives one)"},
        Refusal{"CLocale", {"TERM=xterm-256color", "LANG=C"}, "(the locale is C;"},
        Refusal{"Latin1Locale", {"TERM=xterm-256color", "LANG=de_DE.ISO-8859-1"}, "(the locale is de_DE.ISO-8859-1;"},
        Refusal{"LcAllOverUtf8Lang", {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=POSIX"},
                "(the locale is POSIX;"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST(PaletteTerminal, DrawsThePictureInThe256ColourPalette)
{
    PseudoTerminalLaunch launch;
    launch.environment = {"TERM=xterm-256color", "LANG=C.UTF-8"};  // no COLORTERM
    ProgramOnPseudoTerminal program(kPlasma, 80, 24, launch);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForTitle(program, 0, "Plasma 80x44  "));
    program.ReadFor(200ms);
    EXPECT_TRUE(Contains(program.Output(), "48;5;"));
    EXPECT_TRUE(Contains(program.Output(), "38;5;"));
    EXPECT_FALSE(Contains(program.Output(), "8;2;")) << "a 24-bit colour";
    program.Type("\x1b");
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
    EXPECT_EQ(program.ErrorOutput(), "");  // where a sanitizer build would report
}

}  // namespace
}  // namespace terminal_tests
