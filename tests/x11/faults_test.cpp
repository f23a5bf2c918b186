// The real `plasma` on X started with less than it needs: a standard descriptor closed (with a
// library made to complain on stderr). It runs; it never hangs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "child_process.h"
#include "common/child_limits.h"
#include "common/program_caption.h"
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

}  // namespace
}  // namespace x11_tests
