// Which way the X11 driver puts frames on the server: the program runs in this process on the
// driver, so that the driver itself can say whether shared memory carried the frames the
// test sees on the screen.
#include <unistd.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/cannot_run.h"
#include "drivers/x11/x11_driver.h"
#include "testing/testing.h"
#include "x11_observer.h"

namespace x11_tests {
namespace {

struct PathCase {
    const char* noShm;  // WINLAYER_X11_NO_SHM, or null for unset
    bool sharedMemory;
};

class PresentationPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(PresentationPath, FramesReachTheScreenTheWayTheEnvironmentAsks)
{
    if (std::getenv("DISPLAY") == nullptr) {
        CANNOT_RUN("no X display; the test command runs these under Xvfb");
    }
    if (GetParam().noShm == nullptr) {
        unsetenv("WINLAYER_X11_NO_SHM");
    } else {
        setenv("WINLAYER_X11_NO_SHM", GetParam().noShm, 1);
    }
    XObserver observer;
    ASSERT_TRUE(observer.Connected());
    if (GetParam().sharedMemory && !observer.HasSharedMemory()) {
        CANNOT_RUN("this X server has no MIT-SHM");
    }
    std::string whyNot;
    auto opened = winlayer::X11Driver::Open(nullptr, &whyNot);
    ASSERT_TRUE(opened) << whyNot;
    winlayer::X11Driver* driver = opened.get();
    winlayer::testing::ProgramRun run(WinMain, std::move(opened));
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = observer.TopLevelOfProcess(getpid())) != 0; }));

    // Frames have been presented (and a segment attached, on that path) once the picture
    // below the menu strip shows colour.
    EXPECT_TRUE(WaitFor([&] {
        const auto picture = observer.Pixels(window, 0, 19, 256, 200);
        return std::count_if(picture.begin(), picture.end(), [](auto p) { return p != 0; }) > 1000;
    }));
    EXPECT_EQ(driver->PresentsThroughSharedMemory(), GetParam().sharedMemory);
}

INSTANTIATE_TEST_SUITE_P(Environment, PresentationPath,
                         ::testing::Values(PathCase{nullptr, true}, PathCase{"0", true}, PathCase{"1", false}),
                         [](const ::testing::TestParamInfo<PathCase>& info) {
                             const char* value = info.param.noShm;
                             return value == nullptr ? std::string("Unset") : std::string("NoShmIs") + value;
                         });

}  // namespace
}  // namespace x11_tests
