// The real `plasma` on an X screen that announces twice the density (Xft.dpi: 192, loaded with
// xrdb, as X11 desktops set it): a window of twice the logical size, the picture in 2x2 blocks
// of the screen's pixels, the menu's text rendered at the device size. The screen's resources
// are given back as they were afterwards.
#include <gtest/gtest.h>

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "child_process.h"
#include "common/program_caption.h"
#include "drivers/menu_look.h"
#include "drivers/x11/menu_view.h"
#include "drivers/x11/pixel_format.h"
#include "x11_observer.h"

namespace x11_tests {
namespace {

namespace look = winlayer::menu_look;
constexpr int kScale = 2;
constexpr int kStrip = 19;  // logical pixels

// Runs `command` with `input` on its standard input; its standard output.
std::string RunCommand(const std::string& command, const std::string& input = "")
{
    const std::string file = ::testing::TempDir() + "plasma-xrdb-input";
    if (FILE* out = std::fopen(file.c_str(), "w")) {
        std::fputs(input.c_str(), out);
        std::fclose(out);
    }
    std::string output;
    if (FILE* pipe = popen((command + " <'" + file + "'").c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (std::size_t count = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
            output.append(buffer.data(), count);
        }
        pclose(pipe);
    }
    std::remove(file.c_str());
    return output;
}

// The rows, from the first to the last, that hold anything but the bar's colour.
int InkHeight(const std::vector<std::uint32_t>& pixels, int width, int height)
{
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixels[static_cast<std::size_t>(y) * width + x] != look::kBar) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return bottom - top + 1;
}

class PlasmaAtTwiceTheDensity : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            if (std::getenv("CI") != nullptr) {
                FAIL() << "no X display; the test command runs these under Xvfb";
            }
            GTEST_SKIP() << "no X display; the test command runs these under Xvfb";
        }
        ASSERT_TRUE(observer_.Connected());
        resources_ = RunCommand("xrdb -query");
        RunCommand("xrdb -merge", "Xft.dpi: 192\n");
        resourcesChanged_ = true;
    }

    void TearDown() override
    {
        if (resourcesChanged_) {
            resources_.empty() ? (void)RunCommand("xrdb -remove") : (void)RunCommand("xrdb -load", resources_);
        }
    }

    // The bar's labels drawn by the driver's painter at the screen's own density, on a window
    // of this display, and the height of their ink.
    int TextHeightAtScaleOne()
    {
        Display* d = observer_.Display();
        const int screen = DefaultScreen(d);
        const std::optional<winlayer::PixelFormat> format = winlayer::PixelFormat::OfScreen(d, screen, nullptr);
        if (!format) {
            return 0;
        }
        winlayer::MenuPainter painter(d, screen, DefaultVisual(d, screen), *format);
        winlayer::PixelMenuBar bar(2);
        bar[0].label = "Options";
        bar[1].label = "Exit";
        painter.LayOutBar(bar);
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        const ::Window window = XCreateWindow(d, RootWindow(d, screen), 0, 0, 256, kStrip, 0, CopyFromParent,
                                              InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapRaised(d, window);
        painter.DrawBar(window, 256, bar, -1, false);
        XSync(d, False);
        const std::vector<std::uint32_t> pixels = observer_.Pixels(window, 0, 0, 256, kStrip);
        XDestroyWindow(d, window);
        XSync(d, False);
        return pixels.empty() ? 0 : InkHeight(pixels, 256, kStrip);
    }

    XObserver observer_;
    std::string resources_;
    bool resourcesChanged_ = false;
};

TEST_F(PlasmaAtTwiceTheDensity, DrawsItsWindowPictureAndMenuAtTheScreensPixels)
{
    const int textAtOne = TextHeightAtScaleOne();
    ChildProcess plasma(PLASMA_BINARY, {"WINLAYER_DRIVER=x11"});
    ASSERT_TRUE(plasma.Started());
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = observer_.TopLevelOfProcess(plasma.Pid())) != 0; }));
    std::string title;
    ASSERT_TRUE(WaitFor([&] {
        const auto caption = plasma_tests::ParseCaption(title = observer_.Utf8Title(window));
        return caption && caption->size == "256x200" && caption->rate;
    })) << title;
    // The program sees 256 x 200; the X window is twice that, with the bar.
    ASSERT_TRUE(WaitFor([&] {
        return observer_.Size(window) == std::pair<int, int>{256 * kScale, (200 + kStrip) * kScale};
    }));

    // A frame at the screen's pixels: every field pixel a 2x2 block of one colour.
    const int strip = kStrip * kScale;
    std::vector<std::uint32_t> picture;
    ASSERT_TRUE(WaitFor([&] {
        picture = observer_.Pixels(window, 0, strip, 256 * kScale, 200 * kScale);
        return !picture.empty() && picture[0] != 0;
    }));
    const int width = 256 * kScale;
    int mixed = 0;
    for (int y = 0; y < 200 * kScale; y += kScale) {
        for (int x = 0; x < width; x += kScale) {
            const std::uint32_t colour = picture[static_cast<std::size_t>(y) * width + x];
            for (int dy = 0; dy < kScale; ++dy) {
                for (int dx = 0; dx < kScale; ++dx) {
                    mixed += picture[static_cast<std::size_t>(y + dy) * width + x + dx] == colour ? 0 : 1;
                }
            }
        }
    }
    EXPECT_EQ(mixed, 0) << "pixels of a 2x2 block that differ from its first";

    // The bar's text at the device size: most of its inked 2x2 blocks are not one colour, and
    // it is twice as tall as at the screen's own density.
    const std::vector<std::uint32_t> bar = observer_.Pixels(window, 0, 0, width, strip);
    ASSERT_FALSE(bar.empty());
    int inked = 0;
    int detailed = 0;
    for (int y = 0; y + 1 < strip; y += 2) {
        for (int x = 0; x + 1 < width; x += 2) {
            const auto at = [&](int dx, int dy) { return bar[static_cast<std::size_t>(y + dy) * width + x + dx]; };
            if (at(0, 0) == look::kBar && at(1, 0) == look::kBar && at(0, 1) == look::kBar && at(1, 1) == look::kBar) {
                continue;
            }
            ++inked;
            detailed += at(0, 0) == at(1, 0) && at(0, 0) == at(0, 1) && at(0, 0) == at(1, 1) ? 0 : 1;
        }
    }
    ASSERT_GT(inked, 0);
    EXPECT_GT(detailed * 2, inked) << detailed << " of " << inked << " inked blocks have detail";
    EXPECT_GT(textAtOne, 0);
    EXPECT_NEAR(InkHeight(bar, width, strip), kScale * textAtOne, kScale);

    observer_.TypeKey(window, 0xFF1B /* Escape */);
    const auto ending = plasma.WaitForEnd(std::chrono::seconds(20));
    ASSERT_TRUE(ending);
    EXPECT_TRUE(ending->exited && ending->code == 0);
}

}  // namespace
}  // namespace x11_tests
