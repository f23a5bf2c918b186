// The real `plasma` sends the X server no more frames than the screen refreshes: on a server of
// the test's own whose screen's mode says 30 Hz (a rate no default of the driver's gives), and on
// one that says no rate, where the driver takes the usual 60. Through XPutImage every frame's
// pixels cross the connection (to a remote display, all of them over the network), so what the
// program writes counts the frames; the program's own rate, which the caption shows, is not held
// to the screen's.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "child_process.h"
#include "common/program_caption.h"
#include "own_xvfb.h"
#include "shown_program.h"
#include "x11_observer.h"

namespace x11_tests {
namespace {

constexpr int kClientWidth = 256;
constexpr int kClientHeight = 200;

struct RateCase {
    const char* name;
    std::optional<double> screenRate;  // the mode's rate, or none: the server says none
    double presentRate;                // the frames a second the driver is to send
};

class PlasmaOnScreenRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(PlasmaOnScreenRate, SendsOneFrameARefreshWhileTheCaptionCountsMore)
{
    const RateCase& c = GetParam();
    OwnXvfb server;
    ASSERT_FALSE(server.Display().empty()) << "cannot start an Xvfb";
    if (c.screenRate) {
        ASSERT_TRUE(server.SetRefreshRate(*c.screenRate)) << "the Xvfb takes no mode of " << *c.screenRate << " Hz";
    }
    XObserver observer(server.Display().c_str());
    ASSERT_TRUE(observer.Connected());
    ChildProcess plasma(PLASMA_BINARY, {"WINLAYER_DRIVER=x11", "WINLAYER_X11_NO_SHM=1", "DISPLAY=" + server.Display()});
    ASSERT_TRUE(plasma.Started());
    Window window = 0;
    ASSERT_TRUE(WaitForCaptionedWindow(observer, plasma.Pid(), "256x200", window));

    const auto start = std::chrono::steady_clock::now();
    const long long before = plasma.BytesWritten();
    ASSERT_GE(before, 0) << "cannot read the program's /proc/PID/io";
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long long after = plasma.BytesWritten();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Nearly all it writes is frames of 256 x 200 BGRX pixels; the rest (captions, the
    // requests around each frame) is a few hundred bytes a frame.
    const double framesPerSecond = static_cast<double>(after - before) / (kClientWidth * kClientHeight * 4.0) / seconds;
    RecordProperty("frames_presented_per_second", static_cast<int>(framesPerSecond));
    EXPECT_LE(framesPerSecond, c.presentRate * 1.1) << "more frames than the screen shows";
    EXPECT_GE(framesPerSecond, c.presentRate * 0.5) << "the frames do not keep up with the screen";
    // The program renders far quicker than the screen refreshes in any optimised build (a
    // sanitizer build may not): then the caption counts the frames rendered, not those shown.
    const auto caption = plasma_tests::ParseCaption(observer.Utf8Title(window));
    ASSERT_TRUE(caption && caption->rate);
    RecordProperty("caption_frames_per_second", *caption->rate);
    if (*caption->rate > 4 * c.presentRate) {
        EXPECT_GT(*caption->rate, 2 * framesPerSecond) << "the caption counts only the frames presented";
    }
    observer.SendDeleteWindow(window);
    const auto ending = plasma.WaitForEnd(kPatience);
    ASSERT_TRUE(ending.has_value()) << "the program is still running";
    EXPECT_TRUE(ending->exited && ending->code == 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, PlasmaOnScreenRate,
                         ::testing::Values(RateCase{"ModeOf30Hz", 30.0, 30.0}, RateCase{"NoRate", std::nullopt, 60.0}),
                         [](const ::testing::TestParamInfo<RateCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace x11_tests
