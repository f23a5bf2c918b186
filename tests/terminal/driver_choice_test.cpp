// The program's choice of display when it is started: with no Wayland compositor, no X display and
// no terminal it says so in one line on stderr (naming a display it could not open) and ends
// non-zero, as it does for a driver it cannot use.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace terminal_tests {
namespace {

const std::string kPlasma = PLASMA_BINARY;

struct Outcome {
    int code = -1;
    std::string stderrText;
};

// Runs the program with no Wayland compositor, input from /dev/null and output to a file,
// DISPLAY set to `display` (unset when null) and WINLAYER_DRIVER to `driver` (unset when null).
Outcome RunWithoutDisplayOrTerminal(const char* driver, const char* display)
{
    static int runs = 0;
    const auto dir = std::filesystem::temp_directory_path() /
                     ("plasma-driver-choice-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
    std::filesystem::create_directories(dir);
    // env takes the variables to unset before those to set.
    std::string variables = " -u WAYLAND_DISPLAY -u WAYLAND_SOCKET";
    variables += driver == nullptr ? " -u WINLAYER_DRIVER" : "";
    variables += display == nullptr ? " -u DISPLAY" : "";
    variables += driver == nullptr ? "" : std::string(" WINLAYER_DRIVER=") + driver;
    variables += display == nullptr ? "" : std::string(" DISPLAY=") + display;
    const std::string command = "env" + variables + " '" + kPlasma + "' </dev/null >'" + (dir / "out").string() +
                                "' 2>'" + (dir / "err").string() + "'";
    Outcome outcome;
    const int status = std::system(command.c_str());
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(dir / "err");
    std::ostringstream text;
    text << err.rdbuf();
    outcome.stderrText = text.str();
    std::filesystem::remove_all(dir);
    return outcome;
}

struct Choice {
    const char* name;
    const char* driver;
    const char* says;
    const char* neverSays = nullptr;  // the headless display shows nothing: never offered as a way out
    const char* display = nullptr;    // DISPLAY, unset when null
};

// A display no X server runs: far above the numbers servers pick for themselves.
constexpr const char* kAbsentDisplay = ":4093";

class NoUsableDisplay : public ::testing::TestWithParam<Choice> {};

TEST_P(NoUsableDisplay, SaysWhyInOneLineAndEndsNonZero)
{
    const Outcome outcome = RunWithoutDisplayOrTerminal(GetParam().driver, GetParam().display);
    EXPECT_NE(outcome.code, 0);
    EXPECT_NE(outcome.stderrText.find(GetParam().says), std::string::npos) << outcome.stderrText;
    if (GetParam().neverSays != nullptr) {
        EXPECT_EQ(outcome.stderrText.find(GetParam().neverSays), std::string::npos) << outcome.stderrText;
    }
    ASSERT_FALSE(outcome.stderrText.empty());
    EXPECT_EQ(outcome.stderrText.find('\n'), outcome.stderrText.size() - 1) << "one line: " << outcome.stderrText;
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, NoUsableDisplay,
    ::testing::Values(Choice{"Unset", nullptr,
                             "no display available: WAYLAND_DISPLAY is not set, DISPLAY is not set and standard "
                             "input and output are not a terminal",
                             "headless"},
                      Choice{"Wayland", "wayland", "WINLAYER_DRIVER=wayland, but WAYLAND_DISPLAY is not set"},
                      Choice{"X11", "x11", "WINLAYER_DRIVER=x11, but DISPLAY is not set"},
                      // The display that could not be opened is named.
                      Choice{"AbsentDisplay", nullptr,
                             "no display available: WAYLAND_DISPLAY is not set, cannot open the X display ':4093' "
                             "and standard input and output are not a terminal",
                             nullptr, kAbsentDisplay},
                      Choice{"X11OnAbsentDisplay", "x11", "WINLAYER_DRIVER=x11, but cannot open the X display ':4093'",
                             nullptr, kAbsentDisplay},
                      Choice{"Terminal", "terminal", "WINLAYER_DRIVER=terminal, but standard input and output are "
                                                     "not a terminal"},
                      Choice{"Unknown", "vga", "unknown display driver 'vga'"}),
    [](const ::testing::TestParamInfo<Choice>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace terminal_tests
