// The real `plasma` on Wayland compositors of the tests' own, weston and sway, at output scales
// 1 and 2: what the compositor shows of its window (title, app id, size, the pixels), and what
// a user does to it (keys, the pointer, the compositor's resizing and closing). One program run
// per compositor and scale carries most checks; each way of closing needs a run of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "child_process.h"
#include "common/program_caption.h"
#include "compositor_session.h"
#include "drivers/menu_look.h"
#include "x11_observer.h"

namespace wayland_tests {
namespace {

using x11_tests::ChildProcess;
using x11_tests::WaitFor;
namespace look = winlayer::menu_look;

constexpr int kMenuStrip = 19;  // logical pixels

struct Setup {
    CompositorKind kind;
    int scale;
};

std::string NameOf(const ::testing::TestParamInfo<Setup>& info)
{
    return std::string(info.param.kind == CompositorKind::Weston ? "Weston" : "Sway") + "Scale" +
           std::to_string(info.param.scale);
}

bool IsCaption(const std::string& title, const std::string& size)
{
    const std::optional<plasma_tests::CaptionParts> caption = plasma_tests::ParseCaption(title);
    return caption && caption->size == size && caption->rate;
}

// Whether two colours 0xRRGGBB are alike: each channel within 16 (a compositor may blend a
// window's pixels a little).
bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        const int da = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (da > 16 || da < -16) {
            return false;
        }
    }
    return true;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlasmaOnWayland : public ::testing::TestWithParam<Setup> {
protected:
    void SetUp() override
    {
        compositor_.emplace(GetParam().kind, GetParam().scale);
        if (!compositor_->Running()) {
            if (std::getenv("CI") != nullptr) {
                FAIL() << compositor_->WhyNot();
            }
            GTEST_SKIP() << compositor_->WhyNot();
        }
    }

    // Starts the program on the compositor; `protocolLog` logs the requests it sends there.
    void Start(bool protocolLog = false)
    {
        std::vector<std::string> environment = compositor_->ClientEnvironment();
        errors_ = ::testing::TempDir() + "plasma-wayland-" + std::to_string(getpid()) + ".err";
        if (protocolLog) {
            environment.push_back("WAYLAND_DEBUG=client");
        }
        plasma_.emplace(PLASMA_BINARY, environment, errors_);
        ASSERT_TRUE(plasma_->Started());
    }

    // Waits until the program's toplevel shows a frame-rate caption of `size`.
    ::testing::AssertionResult TitleBecomes(const std::string& size)
    {
        std::optional<Toplevel> found;
        if (WaitFor([&] { return (found = compositor_->FindPlasma()) && IsCaption(found->title, size); })) {
            window_ = *found;
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the title is \"" << (found ? found->title : "(no window)")
                                             << "\", not a caption of " << size;
    }

    ::testing::AssertionResult EndsWith(int code)
    {
        const auto ending = plasma_->WaitForEnd(std::chrono::seconds(20));
        if (!ending) {
            return ::testing::AssertionFailure() << "the program did not end";
        }
        if (!ending->exited || ending->code != code) {
            return ::testing::AssertionFailure() << "ended " << (ending->exited ? "with code " : "by signal ")
                                                 << ending->code << ": " << FileText(errors_);
        }
        return ::testing::AssertionSuccess();
    }

    int Scale() const { return GetParam().scale; }

    // A pixel of the program's window in device pixels, logical (x, y) from its top-left.
    std::uint32_t WindowPixel(const Screenshot& shot, int deviceX, int deviceY) const
    {
        return shot.At(window_.x * Scale() + deviceX, window_.y * Scale() + deviceY);
    }

    std::optional<CompositorSession> compositor_;
    std::optional<ChildProcess> plasma_;
    std::string errors_;
    Toplevel window_;
};

TEST_P(PlasmaOnWayland, ShowsItsCaptionAndPictureAndTheMenuFollowsTheKeys)
{
    Start(true);
    ASSERT_TRUE(TitleBecomes("256x200"));
    EXPECT_EQ(window_.appId, "plasma");
    EXPECT_EQ(window_.width, 256);
    EXPECT_EQ(window_.height, 200 + kMenuStrip);
    // The program named its window "HelloWords" before its first caption.
    const std::string sent = FileText(errors_);
    const std::size_t first = sent.find("set_title(\"HelloWords\")");
    EXPECT_NE(first, std::string::npos);
    EXPECT_LT(first, sent.find("set_title(\"Plasma 256x200"));

    // The picture at device pixels: at scale 2 every field pixel is a 2x2 block of one colour.
    Screenshot shot = compositor_->Capture();
    ASSERT_GT(shot.width, 0);
    const int strip = kMenuStrip * Scale();
    int uniform = 0;
    int blocks = 0;
    for (int y = strip; y + Scale() <= window_.height * Scale(); y += Scale()) {
        for (int x = 0; x + Scale() <= window_.width * Scale(); x += Scale()) {
            const std::uint32_t colour = WindowPixel(shot, x, y);
            bool same = true;
            for (int dy = 0; dy < Scale(); ++dy) {
                for (int dx = 0; dx < Scale(); ++dx) {
                    same = same && WindowPixel(shot, x + dx, y + dy) == colour;
                }
            }
            uniform += same ? 1 : 0;
            ++blocks;
        }
    }
    EXPECT_EQ(uniform, blocks) << "field pixels that are not one block of the device's";

    // The bar's text at device pixels: at scale 2 most of its inked 2x2 blocks are not one colour
    // (text drawn at 24 px, not 12 px text doubled).
    int inked = 0;
    int detailed = 0;
    int top = strip;
    int bottom = -1;
    for (int y = 0; y + 1 < strip; y += 2) {
        for (int x = 0; x + 1 < window_.width * Scale(); x += 2) {
            const std::uint32_t a = WindowPixel(shot, x, y);
            const std::uint32_t b = WindowPixel(shot, x + 1, y);
            const std::uint32_t c = WindowPixel(shot, x, y + 1);
            const std::uint32_t d = WindowPixel(shot, x + 1, y + 1);
            if (Near(a, look::kBar) && Near(b, look::kBar) && Near(c, look::kBar) && Near(d, look::kBar)) {
                continue;
            }
            ++inked;
            detailed += a == b && b == c && c == d ? 0 : 1;
        }
    }
    for (int y = 0; y < strip; ++y) {
        for (int x = 0; x < window_.width * Scale(); ++x) {
            if (!Near(WindowPixel(shot, x, y), look::kBar)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GT(inked, 0) << "no text in the bar";
    if (Scale() == 2) {
        EXPECT_GT(detailed * 2, inked) << detailed << " of " << inked << " inked blocks have detail";
    }
    // The text's height in device pixels: 12 px text is about 9 px from its ascenders to its
    // descenders; at scale 2, twice that.
    const int textHeight = bottom - top + 1;
    EXPECT_GE(textHeight, 8 * Scale()) << textHeight;
    EXPECT_LE(textHeight, 13 * Scale()) << textHeight;

    // F10 highlights "Options"; Down opens its pop-up; Escape closes it, a second Escape leaves
    // the menu, a third closes the window.
    const int optionsX = 10 * Scale();
    const int optionsY = 2 * Scale();
    compositor_->Key("F10");
    ASSERT_TRUE(WaitFor([&] { return Near(WindowPixel(compositor_->Capture(), optionsX, optionsY), look::kBarHotFill); }));
    compositor_->Key("Down");
    ASSERT_TRUE(WaitFor([&] { return Near(WindowPixel(compositor_->Capture(), optionsX, optionsY), look::kBarOpenFill); }))
        << "the entry shows " << std::hex << WindowPixel(compositor_->Capture(), optionsX, optionsY);
    compositor_->Key("Escape");
    ASSERT_TRUE(WaitFor([&] { return Near(WindowPixel(compositor_->Capture(), optionsX, optionsY), look::kBarHotFill); }));
    compositor_->Key("Escape");
    ASSERT_TRUE(WaitFor([&] { return Near(WindowPixel(compositor_->Capture(), optionsX, optionsY), look::kBar); }));
    compositor_->Key("Escape");
    EXPECT_TRUE(EndsWith(0));
}

INSTANTIATE_TEST_SUITE_P(Compositors, PlasmaOnWayland,
                         ::testing::Values(Setup{CompositorKind::Weston, 1}, Setup{CompositorKind::Weston, 2},
                                           Setup{CompositorKind::Sway, 1}, Setup{CompositorKind::Sway, 2}),
                         NameOf);

}  // namespace
}  // namespace wayland_tests
