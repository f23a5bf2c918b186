// Frames on screens of other depths than 24: the X11 driver's presenter puts a frame of known
// colours on a window of an Xvfb of that depth, through MIT-SHM and with XPutImage, and the
// test reads the server's own pixel values back. Each put is one frame in flight: the presenter
// is not ready for the next until the server has answered for it.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/cannot_run.h"
#include "drivers/x11/frame_presenter.h"
#include "drivers/x11/pixel_format.h"
#include "drivers/x11/x_connection.h"
#include "own_xvfb.h"
#include "x11_observer.h"

namespace {

// The colours of the test frame, 0xRRGGBB.
constexpr std::uint32_t kColours[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x91C9F7, 0x123456, 0x808080};
constexpr int kColumns = 8;
constexpr int kRows = 4;

// A colour as the screen's pixel, worked out here on its own terms.
std::uint32_t Expected(int depth, std::uint32_t rgb)
{
    const std::uint32_t r = rgb >> 16 & 0xFF;
    const std::uint32_t g = rgb >> 8 & 0xFF;
    const std::uint32_t b = rgb & 0xFF;
    switch (depth) {
    case 16: return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case 30: return (r << 2 | r >> 6) << 20 | (g << 2 | g >> 6) << 10 | (b << 2 | b >> 6);
    default: return rgb;
    }
}

struct DepthCase {
    int depth;
    bool sharedMemory;
};

class PresenterOnDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(PresenterOnDepth, PutsTheFramesColoursAsTheScreensPixels)
{
    const DepthCase c = GetParam();
    x11_tests::OwnXvfb server(c.depth);
    if (server.Display().empty()) {
        CANNOT_RUN("cannot start an Xvfb of depth " << c.depth);
    }
    Display* display = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(display, nullptr);
    winlayer::InstallErrorCounter();
    const int screen = DefaultScreen(display);
    ASSERT_EQ(DefaultDepth(display, screen), c.depth);
    std::string whyNot;
    const std::optional<winlayer::PixelFormat> format = winlayer::PixelFormat::OfScreen(display, screen, &whyNot);
    ASSERT_TRUE(format.has_value()) << whyNot;

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0;
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, kColumns, kRows, 0, c.depth,
                                        InputOutput, DefaultVisual(display, screen), CWOverrideRedirect | CWBackPixel,
                                        &attributes);
    XMapWindow(display, window);
    XSync(display, False);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    const Atom frameTaken = XInternAtom(display, "_WINLAYER_FRAME_TAKEN", False);
    {
        winlayer::SharedMemorySupport sharedMemory(display, c.sharedMemory);
        winlayer::FramePresenter presenter(display, DefaultVisual(display, screen), *format, gc, sharedMemory,
                                           frameTaken);
        winlayer::Frame frame;
        frame.width = kColumns;
        frame.height = kRows;
        for (int row = 0; row < kRows; ++row) {
            for (const std::uint32_t colour : kColours) {
                frame.pixels.push_back(colour);
            }
        }
        ASSERT_TRUE(presenter.Ready(winlayer::FramePresenter::Clock::now()));
        presenter.Show(window, frame, POINT{0, 0});
        EXPECT_FALSE(presenter.Ready(winlayer::FramePresenter::Clock::now())) << "a second frame could follow at once";

        // The server's answer comes back as an event.
        bool answered = false;
        XFlush(display);
        EXPECT_TRUE(x11_tests::WaitFor([&] {
            while (!answered && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                answered = presenter.TakeCompletion(event);
            }
            return answered;
        })) << "no answer from the server for the frame";
        EXPECT_TRUE(presenter.Ready(winlayer::FramePresenter::Clock::now()));
        EXPECT_EQ(sharedMemory.Usable(), c.sharedMemory) << "the way the frame went";

        x11_tests::XObserver observer(server.Display().c_str());
        ASSERT_TRUE(observer.Connected());
        const std::vector<std::uint32_t> pixels = observer.RawPixels(window, 0, 0, kColumns, kRows);
        ASSERT_EQ(pixels.size(), static_cast<std::size_t>(kColumns * kRows));
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const std::uint32_t colour = kColours[column];
                EXPECT_EQ(pixels[static_cast<std::size_t>(row * kColumns + column)], Expected(c.depth, colour))
                    << std::hex << "colour 0x" << colour << " at row " << std::dec << row;
            }
        }
    }
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

INSTANTIATE_TEST_SUITE_P(Depths, PresenterOnDepth,
                         ::testing::Values(DepthCase{16, true}, DepthCase{16, false}, DepthCase{30, true},
                                           DepthCase{30, false}, DepthCase{24, true}, DepthCase{24, false}),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                             return "Depth" + std::to_string(info.param.depth) +
                                    (info.param.sharedMemory ? "SharedMemory" : "PutImage");
                         });

}  // namespace
