// The real `plasma` on X servers whose screens are not 24-bit: on 16-bit (RGB 5-6-5) and 30-bit
// (RGB 10-10-10) TrueColor it runs and shows the menu and the picture, through MIT-SHM and with
// XPutImage; an 8-bit PseudoColor screen it refuses, in one line that names the visual, with
// exit code 1. Each test starts an Xvfb of its own with that depth.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "child_process.h"
#include "common/cannot_run.h"
#include "menu_reading.h"
#include "own_xvfb.h"
#include "shown_program.h"
#include "x11_observer.h"

namespace x11_tests {
namespace {

constexpr int kMenuStrip = 19;

struct ScreenCase {
    int depth;
    bool sharedMemory;
};

class PlasmaOnDepth : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(PlasmaOnDepth, ShowsTheLightMenuBarAndAChangingPicture)
{
    const ScreenCase c = GetParam();
    OwnXvfb server(c.depth);
    if (server.Display().empty()) {
        CANNOT_RUN("cannot start an Xvfb of depth " << c.depth);
    }
    XObserver observer(server.Display().c_str());
    ASSERT_TRUE(observer.Connected());
    ASSERT_EQ(observer.Depth(), c.depth);
    std::vector<std::string> environment{"WINLAYER_DRIVER=x11", "DISPLAY=" + server.Display()};
    if (!c.sharedMemory) {
        environment.push_back("WINLAYER_X11_NO_SHM=1");
    }
    ChildProcess plasma(PLASMA_BINARY, environment);
    ASSERT_TRUE(plasma.Started());
    Window window = 0;
    ASSERT_TRUE(WaitForCaptionedWindow(observer, plasma.Pid(), "256x200", window));

    // White is white at any depth: the bar's colour, read back, is exactly the bar's.
    std::vector<std::uint32_t> strip;
    EXPECT_TRUE(WaitFor([&] {
        strip = observer.Pixels(window, 200, 0, 56, kMenuStrip);
        return !strip.empty() && std::all_of(strip.begin(), strip.end(), [](auto p) { return p == menu_colours::kBar; });
    })) << "the bar's right end is not the bar's colour";
    std::vector<Span> labels;
    EXPECT_TRUE(WaitFor([&] { return (labels = BarLabels(observer.Pixels(window, 0, 0, 256, kMenuStrip), 256, kMenuStrip)).size() == 2; }))
        << labels.size() << " labels in the bar";

    // The picture: colour poured from the top, changing from frame to frame.
    auto picture = [&] { return observer.Pixels(window, 0, kMenuStrip, 256, 200); };
    std::vector<std::uint32_t> first;
    EXPECT_TRUE(WaitFor([&] {
        first = picture();
        return std::count_if(first.begin(), first.end(), [](auto p) { return p != 0; }) > 1000;
    })) << "the picture stays black";
    EXPECT_TRUE(WaitFor([&] { return picture() != first; })) << "the picture does not change";

    observer.SendDeleteWindow(window);
    const auto ending = plasma.WaitForEnd(kPatience);
    ASSERT_TRUE(ending.has_value()) << "the program is still running";
    EXPECT_TRUE(ending->exited && ending->code == 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, PlasmaOnDepth,
                         ::testing::Values(ScreenCase{16, true}, ScreenCase{16, false}, ScreenCase{30, true},
                                           ScreenCase{30, false}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                             return "Depth" + std::to_string(info.param.depth) +
                                    (info.param.sharedMemory ? "SharedMemory" : "PutImage");
                         });

TEST(PlasmaOnEightBits, RefusesInOneLineNamingTheVisualAndExitsWithOne)
{
    OwnXvfb server(8);
    if (server.Display().empty()) {
        CANNOT_RUN("cannot start an 8-bit Xvfb");
    }
    const std::string errors = ::testing::TempDir() + "plasma_8bit_stderr_" + std::to_string(getpid());
    ChildProcess plasma(PLASMA_BINARY, {"WINLAYER_DRIVER=x11", "DISPLAY=" + server.Display()}, errors);
    ASSERT_TRUE(plasma.Started());
    const auto ending = plasma.WaitForEnd(kPatience);
    ASSERT_TRUE(ending.has_value()) << "the program is still running";
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->code, 1);
    std::ifstream file(errors);
    std::stringstream text;
    text << file.rdbuf();
    const std::string message = text.str();
    std::remove(errors.c_str());
    EXPECT_NE(message.find("8-bit PseudoColor"), std::string::npos) << message;
    EXPECT_EQ(message.find("cannot open the X display"), std::string::npos) << message;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
}

}  // namespace
}  // namespace x11_tests
