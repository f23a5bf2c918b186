// The real `plasma` on Wayland compositors of the tests' own, weston and sway, at output scales
// 1 and 2: what the compositor shows of its window (title, app id, size, the pixels), and what
// a user does to it (keys, the pointer, the compositor's resizing and closing). One program run
// per compositor and scale carries most checks; each way of closing needs a run of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "common/program_caption.h"
#include "compositor_session.h"
#include "drivers/menu_look.h"
#include "drivers/pixel_menu/pixel_menu_painter.h"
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

// Whether two colours 0xRRGGBB are alike: each channel within 8 (a compositor may blend a
// window's pixels a little).
bool Near(std::uint32_t a, std::uint32_t b)
{
    for (int shift = 0; shift <= 16; shift += 8) {
        const int da = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (da > 8 || da < -8) {
            return false;
        }
    }
    return true;
}

// The height, from the highest inked row to the lowest, of the bar's labels as the menu's drawing
// renders them at `scale` into pixels of its own.
int BarTextHeight(double scale)
{
    std::string whyNot;
    const auto painter = winlayer::PixelMenuPainter::Open(whyNot);
    if (!painter) {
        ADD_FAILURE() << whyNot;
        return 0;
    }
    winlayer::PixelMenuBar bar(2);
    bar[0].label = "Options";
    bar[1].label = "Exit";
    painter->LayOutBar(bar);
    const int width = winlayer::ToDevicePixels(256, scale);
    const int height = winlayer::ToDevicePixels(kMenuStrip, scale);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    painter->DrawBar(winlayer::PixelView{pixels.data(), width, height, width}, scale, bar, -1, false);
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!Near(pixels[static_cast<std::size_t>(y) * width + x], winlayer::menu_look::kBar)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return bottom - top + 1;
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

    void TearDown() override
    {
        plasma_.reset();
        if (!errors_.empty()) {
            std::remove(errors_.c_str());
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
        // The same place twice running: a window just shown may pass through another.
        std::optional<Toplevel> found;
        std::optional<Toplevel> before;
        const auto settled = [&] {
            before = found;
            found = compositor_->FindPlasma();
            return found && IsCaption(found->title, size) && before && before->x == found->x && before->y == found->y &&
                   before->width == found->width && before->height == found->height;
        };
        if (WaitFor(settled)) {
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

    // Whether "Optimal Size", the pop-up's last item, shows its check mark: ink in its check
    // column. The pop-up drops from the bar's left end, below the bar.
    bool OptimalSizeMarked()
    {
        namespace look = winlayer::menu_look;
        const int inset = look::kPopupBorderWidth + look::kPopupPadding;
        const int top = kMenuStrip + inset + 4 * look::kPopupItemHeight + look::kPopupSeparatorHeight;
        const Screenshot shot = compositor_->Capture();
        for (int y = (top + 4) * Scale(); y < (top + look::kPopupItemHeight - 4) * Scale(); ++y) {
            for (int x = (inset + 4) * Scale(); x < (inset + look::kPopupCheckColumn - 4) * Scale(); ++x) {
                if (WindowPixel(shot, x, y) < 0x404040) {
                    return true;
                }
            }
        }
        return false;
    }

    bool PopupShown()
    {
        namespace look = winlayer::menu_look;
        // The pop-up's border down its left edge, below the bar's left end, and its background
        // just inside.
        const Screenshot shot = compositor_->Capture();
        for (int y = kMenuStrip + 10; y < kMenuStrip + 100; y += 10) {
            if (!Near(WindowPixel(shot, 0, y * Scale()), look::kPopupBorder) ||
                !Near(WindowPixel(shot, 2 * Scale(), y * Scale()), look::kPopup)) {
                return false;
            }
        }
        return true;
    }

    // The size the caption should show now that the compositor has sized the window.
    std::string ShownSize()
    {
        const std::optional<Toplevel> now = compositor_->FindPlasma();
        return now ? plasma_tests::CaptionSize(now->width, now->height - kMenuStrip) : "";
    }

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
    // The pointer out of the way first: weston draws it into the screen.
    compositor_->MovePointer(1, kOutputHeight - 1);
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
    // The text's height in device pixels: as the menu's own drawing makes it at this scale, and
    // at scale 2 twice what it is at scale 1.
    const int textHeight = bottom - top + 1;
    EXPECT_NEAR(textHeight, BarTextHeight(Scale()), 1);
    EXPECT_NEAR(textHeight, Scale() * BarTextHeight(1), Scale());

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

    // The compositor sizes the window: the caption follows and "Optimal Size" loses its mark;
    // F10 Down Up Enter chooses it again.
    const Toplevel before = window_;
    const auto sizeByCompositor = [&](int width, int height) {
        compositor_->Resize(window_, width, height);
        // Until the caption shows the size the compositor shows, and the compositor has held
        // that size for a moment: a drag passes through others, and the compositor may still be
        // taking the last of it (a size that comes once the menu is open ends the menu, as
        // sizing a window does on Win32).
        std::string size;
        std::optional<Toplevel> found;
        SIZE held{};
        auto heldSince = std::chrono::steady_clock::now();
        EXPECT_TRUE(WaitFor([&] {
            size = ShownSize();
            found = compositor_->FindPlasma();
            const auto now = std::chrono::steady_clock::now();
            if (size.empty() || size == "256x200" || !found || !IsCaption(found->title, size)) {
                held = SIZE{};
                return false;
            }
            if (found->width != held.cx || found->height != held.cy) {
                held = SIZE{found->width, found->height};
                heldSince = now;
            }
            return now - heldSince >= std::chrono::milliseconds(300);
        })) << "the compositor shows " << size << ", the caption is " << (found ? found->title : "");
        window_ = found.value_or(window_);
    };
    sizeByCompositor(400, 300);
    compositor_->Key("F10");
    compositor_->Key("Down");
    ASSERT_TRUE(WaitFor([&] { return PopupShown(); }));
    EXPECT_FALSE(OptimalSizeMarked());
    compositor_->Key("Up");
    compositor_->Key("Return");
    EXPECT_TRUE(TitleBecomes("256x200"));
    EXPECT_EQ(window_.width, before.width);
    EXPECT_EQ(window_.height, before.height);

    // The mouse: a click on "Options" opens the pop-up, with the mark back; a click away closes
    // it and leaves the menu; after another resize, a click on "Optimal Size" chooses it.
    compositor_->Click(window_.x + 10, window_.y + 9);
    ASSERT_TRUE(WaitFor([&] { return PopupShown(); }));
    EXPECT_TRUE(OptimalSizeMarked());
    compositor_->Click(window_.x + 200, window_.y + 150);
    EXPECT_TRUE(WaitFor([&] {
        return !PopupShown() && Near(WindowPixel(compositor_->Capture(), optionsX, optionsY), look::kBar);
    }));
    sizeByCompositor(420, 310);
    compositor_->Click(window_.x + 10, window_.y + 9);
    ASSERT_TRUE(WaitFor([&] { return PopupShown(); }));
    compositor_->Click(window_.x + 40, window_.y + kMenuStrip + 3 + 4 * 22 + 9 + 11);
    EXPECT_TRUE(TitleBecomes("256x200"));

    compositor_->Key("Escape");
    EXPECT_TRUE(EndsWith(0));
}

// On sway, which makes a window fullscreen and can make a second output of another scale and put
// the window on it: "Optimal Size" takes the window out of fullscreen, and the window is drawn at
// the scale of the output it is on.
class OutputsOfSway : public PlasmaOnWayland {
protected:
    // The height of the bar's text on `output` (its left edge at `outputX`, logical), of `scale`.
    int TextHeightOn(const std::string& output, int outputX, int scale)
    {
        const Screenshot shot = compositor_->Capture(output);
        const std::optional<Toplevel> now = compositor_->FindPlasma();
        if (shot.width == 0 || !now) {
            return 0;
        }
        int top = kMenuStrip * scale;
        int bottom = -1;
        for (int y = 0; y < kMenuStrip * scale; ++y) {
            for (int x = 0; x < now->width * scale; ++x) {
                const int atX = (now->x - outputX) * scale + x;
                const int atY = now->y * scale + y;
                if (atX >= 0 && atX < shot.width && atY < shot.height && !Near(shot.At(atX, atY), look::kBar)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return bottom - top + 1;
    }
};

TEST_P(OutputsOfSway, FullscreenIsLeftForOptimalSizeAndAWindowMovedToAnOutputOfAnotherScaleIsDrawnAtIt)
{
    Start();
    ASSERT_TRUE(TitleBecomes("256x200"));
    compositor_->SwayCommand("[app_id=\"plasma\"] fullscreen enable");
    ASSERT_TRUE(TitleBecomes(plasma_tests::CaptionSize(kOutputWidth, kOutputHeight - kMenuStrip)));
    compositor_->Key("F10");
    compositor_->Key("Down");
    compositor_->Key("Up");
    compositor_->Key("Return");
    EXPECT_TRUE(TitleBecomes("256x200"));
    EXPECT_EQ(window_.width, 256);

    // A second output, of scale 1, right of the first: the window moved there is drawn at 1;
    // that output's scale set to 2, at 2.
    compositor_->SwayCommand("create_output");
    compositor_->SwayCommand("output HEADLESS-2 resolution 1280x960 position 640 0 scale 1");
    compositor_->SwayCommand("[app_id=\"plasma\"] move to output HEADLESS-2");
    compositor_->SwayCommand("[app_id=\"plasma\"] move position center");
    EXPECT_TRUE(WaitFor([&] { return std::abs(TextHeightOn("HEADLESS-2", 640, 1) - BarTextHeight(1)) <= 1; }))
        << TextHeightOn("HEADLESS-2", 640, 1) << " rows, not " << BarTextHeight(1);
    compositor_->SwayCommand("output HEADLESS-2 scale 2");
    compositor_->SwayCommand("[app_id=\"plasma\"] move position center");
    EXPECT_TRUE(WaitFor([&] { return std::abs(TextHeightOn("HEADLESS-2", 640, 2) - BarTextHeight(2)) <= 1; }))
        << TextHeightOn("HEADLESS-2", 640, 2) << " rows, not " << BarTextHeight(2);
    // The keyboard's again: moved to another output, the window was left unfocused.
    compositor_->SwayCommand("[app_id=\"plasma\"] focus");
    compositor_->Key("Escape");
    EXPECT_TRUE(EndsWith(0));
}

// On sway, which takes the keyboard from the window when another workspace is shown: a menu
// tracked from the keyboard ends, as Win32's deactivation ends it (an open pop-up the compositor
// closes itself, for its grab), and back on the window one Escape closes it.
class FocusOnSway : public PlasmaOnWayland {};

TEST_P(FocusOnSway, TheWindowLosingTheKeyboardEndsItsMenu)
{
    Start();
    ASSERT_TRUE(TitleBecomes("256x200"));
    const auto optionsFill = [&] { return WindowPixel(compositor_->Capture(), 10 * Scale(), 2 * Scale()); };
    compositor_->Key("F10");
    ASSERT_TRUE(WaitFor([&] { return Near(optionsFill(), look::kBarHotFill); }));
    compositor_->SwayCommand("workspace 2");
    // The configure of the window's workspace hidden, before the next shows it again: nothing
    // on the screen tells when the program has it.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    compositor_->SwayCommand("workspace 1");
    EXPECT_TRUE(WaitFor([&] { return Near(optionsFill(), look::kBar); })) << "\"Options\" stayed highlighted";
    compositor_->Key("Escape");
    EXPECT_TRUE(EndsWith(0)) << "the first Escape did not close the window: the menu was still tracked";
}

// Each way the window is closed ends the program with exit code 0.
enum class CloseRoad { AltF4, MenuExit, Compositor };

class ClosingOnWayland : public PlasmaOnWayland {};

TEST_P(ClosingOnWayland, EachWayOfClosingEndsWithCodeZero)
{
    for (const CloseRoad road : {CloseRoad::MenuExit, CloseRoad::Compositor, CloseRoad::AltF4}) {
        SCOPED_TRACE(static_cast<int>(road));
        Start(true);
        ASSERT_TRUE(TitleBecomes("256x200"));
        switch (road) {
        case CloseRoad::AltF4: compositor_->Key("F4", true); break;
        case CloseRoad::MenuExit: compositor_->Click(window_.x + 72, window_.y + 9); break;
        case CloseRoad::Compositor: compositor_->Close(window_); break;
        }
        ASSERT_TRUE(EndsWith(0));
    }
}

// The compositor gone, the program ends, saying so in one line, with exit code 1.
TEST_P(ClosingOnWayland, TheCompositorGoneEndsTheProgramWithCodeOne)
{
    Start();
    ASSERT_TRUE(TitleBecomes("256x200"));
    compositor_->Kill();
    EXPECT_TRUE(EndsWith(1));
    const std::string said = FileText(errors_);
    EXPECT_NE(said.find("lost the Wayland compositor"), std::string::npos) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

const auto kSetups = ::testing::Values(Setup{CompositorKind::Weston, 1}, Setup{CompositorKind::Weston, 2},
                                       Setup{CompositorKind::Sway, 1}, Setup{CompositorKind::Sway, 2});
INSTANTIATE_TEST_SUITE_P(Compositors, PlasmaOnWayland, kSetups, NameOf);
INSTANTIATE_TEST_SUITE_P(Compositors, ClosingOnWayland, kSetups, NameOf);
INSTANTIATE_TEST_SUITE_P(Compositors, OutputsOfSway, ::testing::Values(Setup{CompositorKind::Sway, 2}), NameOf);
INSTANTIATE_TEST_SUITE_P(Compositors, FocusOnSway, ::testing::Values(Setup{CompositorKind::Sway, 1}), NameOf);

}  // namespace
}  // namespace wayland_tests
