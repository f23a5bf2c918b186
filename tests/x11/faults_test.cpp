// The real `plasma` on X started with less than it needs: a standard descriptor closed (with a
// library made to complain on stderr), a process limit, a memory limit. It runs, or ends with
// code 1 in lines that say why; it never hangs, never aborts, and never shows a still window
// without a word.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "common/child_limits.h"
#include "common/lines_saying_why.h"
#include "common/program_caption.h"
#include "own_xvfb.h"
#include "x11_observer.h"

namespace x11_tests {
namespace {

const std::string kPlasma = PLASMA_BINARY;

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A file for the program's stderr, removed when this goes.
class ErrorFile {
public:
    ErrorFile() : path_(::testing::TempDir() + "plasma_faults_stderr_" + std::to_string(getpid())) {}
    ~ErrorFile() { std::remove(path_.c_str()); }
    ErrorFile(const ErrorFile&) = delete;
    ErrorFile& operator=(const ErrorFile&) = delete;
    const std::string& Path() const { return path_; }
    std::string Text() const { return ReadWhole(path_); }

private:
    std::string path_;
};

bool HasCaption(XObserver& observer, Window window)
{
    return plasma_tests::ParseCaption(observer.Utf8Title(window)).has_value();
}

// With a standard descriptor closed, the X connection would take its number: fontconfig's
// complaint about a missing configuration (written to stderr) then went into the connection,
// and the program waited for ever for a reply inside Xft, without a window. Now the descriptor
// is /dev/null and the program runs.
class ClosedDescriptor : public ::testing::TestWithParam<int> {};

TEST_P(ClosedDescriptor, IsOpenedOnDevNullAndTheProgramRunsThoughALibraryComplains)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display; the test command runs these under Xvfb";
    }
    XObserver observer;
    ASSERT_TRUE(observer.Connected());
    const int closed = GetParam();
    ErrorFile error;
    plasma_tests::ChildLimits limits;
    limits.closedDescriptor = closed;
    ChildProcess plasma(kPlasma, {"WINLAYER_DRIVER=x11", "FONTCONFIG_FILE=/nonexistent"},
                        closed == STDERR_FILENO ? "" : error.Path(), limits);
    ASSERT_TRUE(plasma.Started());
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = observer.TopLevelOfProcess(plasma.Pid())) != 0; }))
        << "no window: the program is stuck";
    EXPECT_TRUE(WaitFor([&] { return HasCaption(observer, window); })) << observer.Utf8Title(window);
    std::error_code ignored;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(plasma.Pid()) + "/fd/" + std::to_string(closed),
                                            ignored),
              "/dev/null");
#ifdef WINLAYER_X11_HAS_XFT
    if (closed != STDERR_FILENO) {
        // The library did complain: with stderr closed, that is what went astray.
        EXPECT_TRUE(Contains(error.Text(), "Fontconfig")) << error.Text();
    }
#endif
    observer.SendDeleteWindow(window);
    const auto ending = plasma.WaitForEnd(kPatience);
    ASSERT_TRUE(ending.has_value()) << "still running";
    EXPECT_TRUE(ending->exited && ending->code == 0);
}

INSTANTIATE_TEST_SUITE_P(Standard, ClosedDescriptor, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "Input" : info.param == 1 ? "Output" : "Error");
                         });

// A program started under `limits` on `display`: how its run went.
struct LimitedRun {
    std::optional<ChildProcess::Ending> ending;
    bool captioned = false;  // its render thread set a caption
    std::string error;
};

// Starts the program under `limits` and waits until it ends, or gets going (a window with a
// caption, or a window whose render thread CreateThread said it could not start); then closes
// it, after `whileRunning` if given, as the window manager does.
LimitedRun RunLimited(XObserver& observer, const std::vector<std::string>& environment,
                      const plasma_tests::ChildLimits& limits,
                      const std::function<void(Window)>& whileRunning = nullptr)
{
    ErrorFile error;
    std::vector<std::string> variables = environment;
    variables.push_back("WINLAYER_DRIVER=x11");
    variables.push_back("ASAN_OPTIONS=detect_leaks=0");  // leak checking needs a thread at exit
    ChildProcess plasma(kPlasma, variables, error.Path(), limits);
    LimitedRun run;
    if (!plasma.Started()) {
        ADD_FAILURE() << "cannot start the program";
        return run;
    }
    Window window = 0;
    const bool going = WaitFor([&] {
        run.ending = plasma.WaitForEnd(std::chrono::milliseconds(0));
        if (run.ending) {
            return true;
        }
        window = window != 0 ? window : observer.TopLevelOfProcess(plasma.Pid());
        run.captioned = window != 0 && HasCaption(observer, window);
        return run.captioned || (window != 0 && Contains(error.Text(), ": CreateThread cannot start a thread: "));
    });
    EXPECT_TRUE(going) << "neither ended nor got going: " << error.Text();
    if (going && !run.ending) {
        if (whileRunning) {
            whileRunning(window);
        }
        run.ending = plasma.WaitForEnd(std::chrono::milliseconds(0));
        if (!run.ending) {
            observer.SendDeleteWindow(window);
            run.ending = plasma.WaitForEnd(kPatience);
            EXPECT_TRUE(run.ending.has_value()) << "closing did not end it";
        }
    }
    run.error = error.Text();
    return run;
}

TEST(ThreadLimit, NoThreadForTheDriverEndsInOneLineWithCode1)
{
    // A server of the test's own: the program runs as another user, which the shared server's
    // cookie does not let in.
    OwnXvfb server;
    ASSERT_FALSE(server.Display().empty()) << "cannot start Xvfb";
    XObserver observer(server.Display().c_str());
    ASSERT_TRUE(observer.Connected());
    plasma_tests::ChildLimits limits;
    limits.threads = 1;
    const LimitedRun run = RunLimited(observer, {"DISPLAY=" + server.Display()}, limits);
    ASSERT_TRUE(run.ending.has_value());
    ASSERT_TRUE(run.ending->exited) << "signal " << run.ending->code << ": " << run.error;
    EXPECT_EQ(run.ending->code, 1) << run.error;
    EXPECT_EQ(run.error, kPlasma + ": WINLAYER_DRIVER=x11, but the X11 driver's thread cannot start (Resource "
                                   "temporarily unavailable)\n");
}

#ifndef PLASMA_SANITIZED
// A sanitizer's runtime starts threads of its own, which the limit counts too, and reserves far
// more address space than any limit here leaves.

TEST(ThreadLimit, NoRenderThreadIsSaidOnceAndTheWindowStillCloses)
{
    OwnXvfb server;
    ASSERT_FALSE(server.Display().empty()) << "cannot start Xvfb";
    XObserver observer(server.Display().c_str());
    ASSERT_TRUE(observer.Connected());
    plasma_tests::ChildLimits limits;
    limits.threads = 2;
    const LimitedRun run = RunLimited(observer, {"DISPLAY=" + server.Display()}, limits);
    ASSERT_TRUE(run.ending.has_value());
    EXPECT_TRUE(run.ending->exited && run.ending->code == 0) << run.error;
    EXPECT_FALSE(run.captioned);
    EXPECT_EQ(run.error, kPlasma + ": CreateThread cannot start a thread: Resource temporarily unavailable\n");
}

// From below what the driver's thread needs to what a frame of a large window needs: the
// window is made 1200 x 900 once it runs, which the core's surface and the driver's copy of
// a frame must find room for.
TEST(MemoryLimit, AtEveryLimitTheProgramRunsOrEndsSayingWhy)
{
    if (std::getenv("DISPLAY") == nullptr) {
        GTEST_SKIP() << "no X display; the test command runs these under Xvfb";
    }
    XObserver observer;
    ASSERT_TRUE(observer.Connected());
    const auto growLarge = [&observer](Window window) {
        observer.ResizeTo(window, 1200, 900);
        WaitFor([&] { return Contains(observer.Utf8Title(window), "1200x881"); }, std::chrono::milliseconds(3000));
    };
    for (rlim_t mib = 12; mib <= 100; mib += 8) {
        SCOPED_TRACE(std::to_string(mib) + " MiB");
        plasma_tests::ChildLimits limits;
        limits.addressSpace = mib << 20;
        const LimitedRun run = RunLimited(observer, {}, limits, growLarge);
        ASSERT_TRUE(run.ending.has_value());
        ASSERT_TRUE(run.ending->exited) << "signal " << run.ending->code << ": " << run.error;
        if (run.ending->code == 127 && Contains(run.error, "error while loading shared libraries")) {
            continue;  // too little for the loader: the program never started
        }
        EXPECT_TRUE(run.ending->code == 0 || run.ending->code == 1) << "exit code " << run.ending->code << ": "
                                                                    << run.error;
        EXPECT_TRUE(run.ending->code == 1 || run.captioned || Contains(run.error, "CreateThread")) << run.error;
        plasma_tests::ExpectLinesSayingWhy(kPlasma, run.error);
    }
}
#endif

}  // namespace
}  // namespace x11_tests
