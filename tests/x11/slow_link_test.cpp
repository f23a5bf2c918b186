// The real `plasma` on a remote display behind a slow link (a throttled relay to an X server of
// the test's own), its window large enough that one frame is seconds of the link's time: the
// picture keeps the link busy, and what the user touches still answers at once: the pop-up
// opens on a click and Escape ends the program without waiting for the frames on their way.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "child_process.h"
#include "common/program_caption.h"
#include "menu_reading.h"
#include "own_xvfb.h"
#include "plasma_on_x11.h"
#include "throttled_link.h"
#include "x11_observer.h"

namespace x11_tests {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// 1200 x 881: a frame is 4.2 MB, four seconds of a 1 MB/s link.
constexpr int kWidth = 1200;
constexpr int kHeight = 881;
constexpr auto kLatency = 30ms;

struct Link {
    const char* name;
    double bytesPerSecond;
    // Generous bounds for a loaded machine; what a user feels is well below them (the figures
    // are recorded as the test's properties).
    std::chrono::milliseconds popupWithin;
    std::chrono::milliseconds exitWithin;
};

int Milliseconds(Clock::duration duration)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

class PlasmaOverASlowLink : public ::testing::TestWithParam<Link> {};

TEST_P(PlasmaOverASlowLink, ThePopupAndEscapeGoAheadOfThePicture)
{
    const Link& link = GetParam();
    OwnXvfb server;
    ASSERT_FALSE(server.Display().empty()) << "cannot start Xvfb";
    XObserver observer(server.Display().c_str());
    ASSERT_TRUE(observer.Connected());
    ThrottledLink relay(server.Display(), link.bytesPerSecond, kLatency);
    ASSERT_FALSE(relay.Display().empty()) << "the relay cannot listen on 127.0.0.1";

    // Shared memory would let the frames bypass the link, as it cannot on a remote display.
    ChildProcess plasma(PLASMA_BINARY, {"DISPLAY=" + relay.Display(), "WINLAYER_DRIVER=x11", "WINLAYER_X11_NO_SHM=1"});
    ASSERT_TRUE(plasma.Started());
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = observer.TopLevelOfProcess(plasma.Pid())) != 0; }, 60s))
        << "the program mapped no window";
    auto captionIs = [&](int width, int height) {
        const auto caption = plasma_tests::ParseCaption(observer.Utf8Title(window));
        return caption && caption->size == plasma_tests::CaptionSize(width, height);
    };
    ASSERT_TRUE(WaitFor([&] { return captionIs(256, 200); }, 60s));
    observer.ResizeTo(window, kWidth, kHeight + kMenuStrip);
    ASSERT_TRUE(WaitFor([&] { return captionIs(kWidth, kHeight); }, 60s));
    std::vector<Span> labels;
    ASSERT_TRUE(WaitFor([&] {
        return (labels = BarLabels(observer.Pixels(window, 0, 0, kWidth, kMenuStrip), kWidth, kMenuStrip)).size() == 2;
    }, 60s)) << "the bar does not show \"Options\" and \"Exit\"";
    // The link busy with frames of the new size, which take what the link carries.
    const long long before = plasma.BytesWritten();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(2000ms);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double sentPerSecond = static_cast<double>(plasma.BytesWritten() - before) / seconds;
    RecordProperty("sent_bytes_per_second", static_cast<int>(sentPerSecond));
    EXPECT_GT(sentPerSecond, 0.5 * link.bytesPerSecond) << "the picture leaves the link idle";

    const Clock::time_point clicked = Clock::now();
    observer.ClickAt(window, labels[0].Middle(), kMenuStrip / 2);
    auto popupDrawn = [&] {
        const Window popup = observer.MappedPopup();
        return popup != 0 && ReadPopupWindow(observer, popup).items.size() == 5;
    };
    const bool opened = WaitFor(popupDrawn, link.popupWithin);
    const int popupMs = Milliseconds(Clock::now() - clicked);
    RecordProperty("popup_drawn_ms", popupMs);
    EXPECT_TRUE(opened) << "no pop-up drawn within " << link.popupWithin.count() << " ms of the click";

    // Back out of the menu, let the link fill again, then end the program.
    observer.TypeKey(window, XK_Escape);
    observer.TypeKey(window, XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return observer.MappedPopup() == 0; }, 60s));
    std::this_thread::sleep_for(1500ms);
    const Clock::time_point pressed = Clock::now();
    observer.TypeKey(window, XK_Escape);
    const std::optional<ChildProcess::Ending> ending = plasma.WaitForEnd(link.exitWithin);
    RecordProperty("escape_to_exit_ms", Milliseconds(Clock::now() - pressed));
    ASSERT_TRUE(ending.has_value()) << "still running " << link.exitWithin.count() << " ms after Escape";
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->code, 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, PlasmaOverASlowLink,
                         ::testing::Values(Link{"OneMegabyteASecond", 1e6, 1500ms, 1500ms},
                                           Link{"QuarterMegabyteASecond", 250e3, 2000ms, 1500ms}),
                         [](const ::testing::TestParamInfo<Link>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace x11_tests
