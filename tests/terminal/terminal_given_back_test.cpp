// The real program on a pseudo-terminal, in the ways a terminal program can be cut short or
// cannot run: whatever happens, the terminal is given back (its modes read back here, and the
// sequences that leave the alternate screen and show the cursor written).
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/cannot_run.h"
#include "common/lines_saying_why.h"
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
// The signals that ask it to close: the window closes first, then the process ends by the signal.
INSTANTIATE_TEST_SUITE_P(Closing, EndedBySignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// The program on the pseudo-terminal leads its session (as the first program in a terminal
// window can), so nothing can stop it: the kernel discards SIGTSTP there. Ctrl+Z used to hand the
// terminal back and take it again at once, which opened an instant with the terminal's signal
// keys on: a Ctrl+\ in it ended the program and left the terminal raw. Each round here types
// the two a little further apart, to land in that instant; the program must outlive them all.
TEST(SessionLeader, CtrlBackslashRightAfterCtrlZNeverEndsTheProgramAndTheTerminalComesBack)
{
    ProgramOnPseudoTerminal program(kPlasma, 80, 24, Ordinary());
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(WaitForTitle(program, 0, "Plasma 80x44  "));
    constexpr int kRounds = 400;
    for (int round = 0; round < kRounds; ++round) {
        program.Type("\x1a");
        std::this_thread::sleep_for(std::chrono::microseconds(10 * (round % 40)));
        program.Type("\x1c");
        std::this_thread::sleep_for(1ms);
        program.ReadSome(1 << 20);
        const std::optional<int> status = program.WaitForEnd(0ms);
        ASSERT_FALSE(status.has_value()) << "ended at round " << round << " of " << kRounds << ", status " << *status;
    }
    ExpectRaw(program);
    program.Type("\x1b");
    EXPECT_EQ(program.WaitForExit(kPatience), 0);
    ExpectModesGivenBack(program);
}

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

// A program started with a process or memory limit: how its run went.
struct LimitedRun {
    std::optional<int> status;  // the wait status once it ended; nothing while it ran
    bool captioned = false;     // it ran and its render thread set the caption
    std::string error;          // its standard error
};

// Starts the program under `limits` on a terminal of `columns` x `rows` and waits until it ends,
// or gets going (its caption set, or a render thread refused: CreateThread says so); then, if it
// runs, presses Escape. Whatever the limit, it gets going or ends by itself, and gives the
// terminal back.
LimitedRun RunLimited(const plasma_tests::ChildLimits& limits, int columns = 80, int rows = 24)
{
    PseudoTerminalLaunch launch;
    // Leak checking needs a thread of its own at exit.
    launch.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    launch.limits = limits;
    ProgramOnPseudoTerminal program(kPlasma, columns, rows, launch);
    LimitedRun run;
    if (!program.Started()) {
        ADD_FAILURE() << "cannot start the program";
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    bool going = false;
    while (!going && std::chrono::steady_clock::now() < deadline) {
        program.ReadFor(20ms);
        run.captioned = TitleAfter(program, 0, "Plasma ");
        going = run.captioned || Contains(program.ErrorOutput(), ": CreateThread cannot start a thread: ");
        run.status = program.WaitForEnd(0ms);
        if (run.status) {
            break;
        }
    }
    if (!run.status) {
        EXPECT_TRUE(going) << "neither ended nor got going";
        program.Type("\x1b");
        run.status = program.WaitForEnd(kPatience);
        EXPECT_TRUE(run.status.has_value()) << "Escape did not end it";
    }
    run.error = program.ErrorOutput();
    ExpectModesGivenBack(program);
    return run;
}

struct ThreadLimitCase {
    const char* name;
    rlim_t threads;
    // The driver's own threads cannot start (it is not opened, one line, exit code 1); or the
    // program's render thread cannot, which CreateThread says, and the program runs on.
    bool driverRefused;
};

class ThreadLimit : public ::testing::TestWithParam<ThreadLimitCase> {};

TEST_P(ThreadLimit, EndsInOneLineOrSaysWhichThreadItLacksAndTheTerminalIsAsItWas)
{
    plasma_tests::ChildLimits limits;
    limits.threads = GetParam().threads;
    const LimitedRun run = RunLimited(limits);
    ASSERT_TRUE(run.status.has_value());
    ASSERT_TRUE(WIFEXITED(*run.status)) << "status " << *run.status;
    if (WEXITSTATUS(*run.status) >= 126) {
        CANNOT_RUN("cannot start the program with " << GetParam().threads << " threads at most: " << run.error);
    }
    if (GetParam().driverRefused) {
        EXPECT_EQ(WEXITSTATUS(*run.status), 1);
        EXPECT_TRUE(Contains(run.error, "WINLAYER_DRIVER=terminal, but standard input and output are a terminal "
                                        "where the driver's threads cannot start ("))
            << run.error;
        EXPECT_EQ(run.error.find('\n'), run.error.size() - 1) << "one line: " << run.error;
    } else {
        EXPECT_EQ(WEXITSTATUS(*run.status), 0);
        EXPECT_FALSE(run.captioned) << "no render thread, no caption";
        EXPECT_EQ(run.error, kPlasma + ": CreateThread cannot start a thread: Resource temporarily unavailable\n");
    }
}

// A sanitizer's runtime starts threads of its own, which the limit counts too.
std::vector<ThreadLimitCase> ThreadLimitCases()
{
    std::vector<ThreadLimitCase> cases{{"One", 1, true}, {"Two", 2, true}};
    if (!plasma_tests::kSanitizerBuild) {
        cases.push_back({"Three", 3, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Processes, ThreadLimit, ::testing::ValuesIn(ThreadLimitCases()),
                         [](const ::testing::TestParamInfo<ThreadLimitCase>& info) {
                             return std::string(info.param.name);
                         });

#ifndef PLASMA_SANITIZED
// Memory limits from below what the driver's threads need to what a frame of the largest
// window needs: at each the program runs, or ends with code 1 in lines that say why (never an
// abort, never a still window that says nothing), and the terminal is as it was. A
// sanitizer's runtime reserves far more address space than any of these.
TEST(MemoryLimit, AtEveryLimitTheProgramRunsOrEndsSayingWhy)
{
    struct Sweep {
        int columns;
        int rows;
        rlim_t fromMiB;
        rlim_t toMiB;
        rlim_t stepMiB;
    };
    for (const Sweep sweep : {Sweep{80, 24, 12, 40, 2}, Sweep{1000, 500, 40, 130, 10}}) {
        for (rlim_t mib = sweep.fromMiB; mib <= sweep.toMiB; mib += sweep.stepMiB) {
            SCOPED_TRACE(std::to_string(sweep.columns) + " x " + std::to_string(sweep.rows) + " cells, " +
                         std::to_string(mib) + " MiB");
            plasma_tests::ChildLimits limits;
            limits.addressSpace = mib << 20;
            const LimitedRun run = RunLimited(limits, sweep.columns, sweep.rows);
            ASSERT_TRUE(run.status.has_value());
            ASSERT_TRUE(WIFEXITED(*run.status)) << "status " << *run.status << ": " << run.error;
            const int code = WEXITSTATUS(*run.status);
            if (code == 127 && Contains(run.error, "error while loading shared libraries")) {
                continue;  // too little for the loader: the program never started
            }
            EXPECT_TRUE(code == 0 || code == 1) << "exit code " << code << ": " << run.error;
            EXPECT_TRUE(code == 1 || run.captioned || Contains(run.error, "CreateThread")) << run.error;
            plasma_tests::ExpectLinesSayingWhy(kPlasma, run.error);
        }
    }
}

// Every thread of the driver and of the program has ended when the process goes: valgrind finds
// nothing lost, not even possibly (a thread still running at the end leaves its bookkeeping so,
// 304 bytes each). A sanitizer build does not run under valgrind.
TEST(EndOfProcess, ValgrindFindsNothingLostOfAnyThread)
{
    const std::string valgrind = "/usr/bin/valgrind";
    if (access(valgrind.c_str(), X_OK) != 0) {
        if (std::getenv("CI") != nullptr) {
            FAIL() << "valgrind is not installed (scripts/setup.sh test installs it)";
        }
        GTEST_SKIP() << "valgrind is not installed";
    }
    const std::string log = ::testing::TempDir() + "plasma_valgrind_" + std::to_string(getpid());
    PseudoTerminalLaunch launch;
    launch.runUnder = {valgrind, "--leak-check=full", "--errors-for-leak-kinds=definite,indirect,possible",
                       "--error-exitcode=99", "--log-file=" + log};
    ProgramOnPseudoTerminal program(kPlasma, 80, 24, launch);
    ASSERT_TRUE(program.Started());
    const bool running = WaitForTitle(program, 0, "Plasma 80x44  ");
    program.Type("\x1b");
    const std::optional<int> code = program.WaitForExit(kPatience);
    EXPECT_TRUE(running) << program.ErrorOutput();
    std::ifstream file(log);
    std::stringstream report;
    report << file.rdbuf();
    std::remove(log.c_str());
    EXPECT_EQ(code, 0) << report.str();
}
#endif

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
    EXPECT_LT(error.size(), 300u) << "a short line";
    EXPECT_FALSE(Contains(program.Output(), kTake)) << "the terminal was taken";
    ExpectModesGivenBack(program);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, TerminalThatCannotShowIt,
    ::testing::Values(
        Refusal{"Dumb", {"TERM=dumb", "LANG=C.UTF-8"}, "a terminal without colour (TERM='dumb')"},
        Refusal{"NoTerm", {"LANG=C.UTF-8"}, "a terminal of no known kind (TERM is not set)"},
        Refusal{"Vt100", {"TERM=vt100", "LANG=C.UTF-8"}, "a terminal without colour (TERM='vt100')"},
        Refusal{"NoLocale", {"TERM=xterm-256color"}, "a terminal in a locale without UTF-8 for the block characters "
                                                     "(LANG is not set; LC_ALL=C.UTF-8 gives one)"},
        Refusal{"CLocale", {"TERM=xterm-256color", "LANG=C"}, "(the locale is 'C';"},
        Refusal{"Latin1Locale", {"TERM=xterm-256color", "LANG=de_DE.ISO-8859-1"}, "(the locale is 'de_DE.ISO-8859-1';"},
        Refusal{"LcAllOverUtf8Lang", {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=POSIX"},
                "(the locale is 'POSIX';"},
        // Values from outside are cut short and escaped: the refusal stays one short line.
        Refusal{"HugeLocale", {"TERM=xterm-256color", "LC_ALL=" + std::string(100000, 'x') + ".UTF-7\x1b[2J"},
                "(the locale is 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx'...;"},
        Refusal{"EscapesInTerm", {"TERM=vt100\x1b]0;owned\x07", "LANG=C.UTF-8"},
                "(TERM='vt100\\x1B]0;owned\\x07')"}),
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
