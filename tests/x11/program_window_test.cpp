// The real program on the X11 driver: its window as an X client sees it, and the ways a user
// or a window manager acts on it.
#include <X11/keysym.h>
#include <unistd.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <cctype>
#include <string>

#include "drivers/x11/x11_driver.h"
#include "resources/command_ids.h"
#include "testing/testing.h"
#include "x11_observer.h"

namespace x11_tests {
namespace {

using winlayer::testing::ProgramRun;

constexpr const char* kClassName = "ZorvaClass";
constexpr int kClientWidth = 256;
constexpr int kClientHeight = 200;
// The bar lies inside the X window above the client area, so the whole window is 256x219 and
// client row 0 is window row 19.
constexpr int kMenuStrip = 19;
constexpr int kMenuGrey = 0xC0C0C0;

// "Plasma 256x200  N FPS", N being any count.
bool IsFrameRateCaption(const std::string& title)
{
    const std::string prefix = "Plasma 256x200  ";
    const std::string suffix = " FPS";
    // Prefix and suffix take 16 and 4 characters, so a title needs at least 21. Without the length
    // test an empty count would pass, since all_of is true for an empty range.
    if (title.size() <= prefix.size() + suffix.size() || title.compare(0, prefix.size(), prefix) != 0 ||
        title.compare(title.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    // For "Plasma 256x200  63 FPS", 22 characters long, this cuts 2 characters from position 16:
    // "63".
    const std::string count = title.substr(prefix.size(), title.size() - prefix.size() - suffix.size());
    return std::all_of(count.begin(), count.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Runs the program's WinMain inside the test process, so a test can look at one window from both
// sides: through handle_ with Win32 calls, and through window_ as another X client sees it. A
// fatal failure or skip in SetUp keeps the test body from running, so the bodies can rely on both
// being set.
class ProgramOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            GTEST_SKIP() << "no X display; scripts/test.sh runs these under Xvfb";
        }
        auto driver = winlayer::X11Driver::Open();
        ASSERT_TRUE(driver) << "cannot open the X display with a 24-bit TrueColor visual";
        // Taken before the move below, which leaves the local pointer empty.
        driver_ = driver.get();
        run_.emplace(WinMain, std::move(driver));
        ASSERT_TRUE(observer_.Connected());
        handle_ = winlayer::testing::WaitForWindow(kClassName, kPatience);
        ASSERT_NE(handle_, nullptr) << "the program made no window";
        // The program shares this process, so the test's own pid finds its window. The lambda
        // stores each answer in window_, and 0 means to keep waiting.
        ASSERT_TRUE(WaitFor([&] { return (window_ = observer_.TopLevelOfProcess(getpid())) != 0; }))
            << "no mapped top-level X window of this process";
    }

    // Clicks the middle of a rectangle of the window.
    void ClickIn(Window window, const RECT& r)
    {
        // The rectangle must be in the coordinates of the window passed: a bar entry goes with the
        // top-level window, a pop-up entry with the pop-up.
        observer_.ClickAt(window, static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
    }

    UINT MenuFlags(UINT command) const
    {
        // The mask lets callers compare with equality: 0 is enabled and unchecked, and MF_CHECKED
        // alone is checked and enabled.
        return GetMenuState(GetMenu(handle_), command, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
    }

    XObserver observer_;
    winlayer::X11Driver* driver_ = nullptr;  // owned by the layer once installed
    // Optional because the run can only be constructed once SetUp has opened the driver to hand
    // over.
    std::optional<ProgramRun> run_;
    HWND handle_ = nullptr;
    Window window_ = 0;
};

TEST_F(ProgramOnX11, WindowCoversMenuStripAndClientAreaAndShowsTheFrameRateInItsTitle)
{
    EXPECT_EQ(observer_.Size(window_), std::make_pair(kClientWidth, kClientHeight + kMenuStrip));
    std::string title;
    EXPECT_TRUE(WaitFor([&] {
        title = observer_.Utf8Title(window_);
        return IsFrameRateCaption(title);
    })) << "title is \"" << title << "\"";
    // The two titles are read at different moments and their counts may differ, so only the form
    // is compared.
    EXPECT_TRUE(IsFrameRateCaption(observer_.Name(window_))) << "WM_NAME is \"" << observer_.Name(window_)
                                                                      << "\"";
}

TEST_F(ProgramOnX11, DrawsTheMenuBarAndPresentsThePicture)
{
    // The strip right of the last bar entry is plain menu grey.
    const std::optional<RECT> exit = driver_->MenuBarEntryRect(handle_, 1);
    ASSERT_TRUE(exit.has_value());
    // The sample below covers columns right + 2 and right + 3, and this keeps both inside the
    // window.
    ASSERT_LT(exit->right + 4, kClientWidth);
    EXPECT_TRUE(WaitFor([&] {
        const auto strip = observer_.Pixels(window_, static_cast<int>(exit->right) + 2, 2, 2, 2);
        // An empty read must count as a failure, because all_of would accept it.
        return !strip.empty() && std::all_of(strip.begin(), strip.end(), [](auto p) { return p == kMenuGrey; });
    }));
    // The bar shows text: some pixels of the first entry are not grey.
    const std::optional<RECT> options = driver_->MenuBarEntryRect(handle_, 0);
    ASSERT_TRUE(options.has_value());
    const auto label = observer_.Pixels(window_, static_cast<int>(options->left), 0,
                                        static_cast<int>(options->right - options->left), kMenuStrip);
    EXPECT_TRUE(std::any_of(label.begin(), label.end(), [](auto p) { return p != kMenuGrey; }));

    // The effect puts colour in the top of the picture; the window's background is black.
    std::size_t coloured = 0;
    EXPECT_TRUE(WaitFor([&] {
        // Reading starts below the strip, as the bar's grey is not 0 and would be counted as
        // picture.
        const auto picture = observer_.Pixels(window_, 0, kMenuStrip, kClientWidth, kClientHeight);
        coloured = static_cast<std::size_t>(std::count_if(picture.begin(), picture.end(), [](auto p) { return p != 0; }));
        return coloured > 100;
    })) << coloured << " coloured pixels in the client area";
}

TEST_F(ProgramOnX11, ResizingTheXWindowResizesTheClientAreaAndOptimalSizeRestoresIt)
{
    // The starting state has to be seen first, or the later change to unchecked would prove
    // nothing.
    ASSERT_TRUE(WaitFor([&] { return MenuFlags(IDM_OPTIMAL_SIZE) == MF_CHECKED; }));
    // The X height includes the bar: 259 rows give a client area of 240.
    observer_.ResizeTo(window_, 320, 240 + kMenuStrip);
    EXPECT_TRUE(WaitFor([&] {
        RECT client{};
        return GetClientRect(handle_, &client) && client.right == 320 && client.bottom == 240;
    })) << "the client area did not follow the X window";
    EXPECT_TRUE(WaitFor([&] { return MenuFlags(IDM_OPTIMAL_SIZE) == 0; }));
    EXPECT_EQ(observer_.Size(window_), std::make_pair(320, 240 + kMenuStrip));

    // Options > Optimal Size, with the mouse.
    const std::optional<RECT> options = driver_->MenuBarEntryRect(handle_, 0);
    // Both rectangles are fetched before any click, so asking for an entry's place does not need
    // the pop-up to be open.
    const std::optional<RECT> optimalSize = driver_->PopupEntryRect(handle_, 0, 5);
    ASSERT_TRUE(options && optimalSize);
    ClickIn(window_, *options);
    Window popup = 0;
    // The pop-up is an X window of its own, and the next click needs its id.
    ASSERT_TRUE(WaitFor([&] { return (popup = observer_.MappedPopup()) != 0; })) << "no pop-up appeared";
    ClickIn(popup, *optimalSize);
    EXPECT_TRUE(WaitFor([&] {
        return observer_.Size(window_) == std::make_pair(kClientWidth, kClientHeight + kMenuStrip);
    })) << "the X window did not return to the optimal size";
    EXPECT_TRUE(WaitFor([&] { return MenuFlags(IDM_OPTIMAL_SIZE) == MF_CHECKED; }));
    EXPECT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "the pop-up stayed open";
}

TEST_F(ProgramOnX11, AClickOutsideAnOpenPopupClosesItAndChoosesNothing)
{
    const std::optional<RECT> options = driver_->MenuBarEntryRect(handle_, 0);
    ASSERT_TRUE(options);
    ClickIn(window_, *options);
    ASSERT_TRUE(WaitFor([&] { return observer_.MappedPopup() != 0; })) << "no pop-up appeared";
    // This is (246, 209), inside the client area and ten pixels from its lower right corner.
    observer_.ClickAt(window_, kClientWidth - 10, kMenuStrip + kClientHeight - 10);
    EXPECT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "the pop-up stayed open";
    // A chosen Exit would end the run, so the program must still be going after 300 ms. A passing
    // test spends that whole time here.
    EXPECT_FALSE(run_->WaitForExit(std::chrono::milliseconds(300)).has_value());
    EXPECT_EQ(MenuFlags(IDM_OPTIMAL_SIZE), static_cast<UINT>(MF_CHECKED));
}

TEST_F(ProgramOnX11, UnmappingTheWindowMinimizesItAndMappingItRestoresIt)
{
    observer_.Unmap(window_);
    EXPECT_TRUE(WaitFor([&] { return IsIconic(handle_) != FALSE; })) << "the window was not minimized";
    observer_.Map(window_);
    EXPECT_TRUE(WaitFor([&] { return IsIconic(handle_) == FALSE; })) << "the window was not restored";
    // Declared outside the lambda so that the failure message can show the last size read.
    RECT client{};
    EXPECT_TRUE(WaitFor([&] {
        return GetClientRect(handle_, &client) && client.right == kClientWidth && client.bottom == kClientHeight;
    })) << "client area " << client.right << "x" << client.bottom << " after restoring";
    EXPECT_EQ(observer_.Size(window_), std::make_pair(kClientWidth, kClientHeight + kMenuStrip));
}

// Every way of closing the window from the X side ends the program with code 0.
enum class Closing { DeleteWindowMessage, EscapeKey, AltF4, ExitMenuItem };

// Adds the parameter to the fixture above, whose SetUp starts a new run of the program for each
// way of closing.
class ClosingOnX11 : public ProgramOnX11, public ::testing::WithParamInterface<Closing> {};

TEST_P(ClosingOnX11, EndsTheProgramWithCodeZero)
{
    switch (GetParam()) {
    case Closing::DeleteWindowMessage: observer_.SendDeleteWindow(window_); break;
    case Closing::EscapeKey: observer_.SendKeyPress(window_, XK_Escape, 0); break;
    case Closing::AltF4: observer_.SendKeyPress(window_, XK_F4, kAltModifier); break;
    case Closing::ExitMenuItem: {
        const std::optional<RECT> exit = driver_->MenuBarEntryRect(handle_, 1);
        ASSERT_TRUE(exit);
        // Exit sits on the bar itself, so one click is enough and no pop-up has to be awaited.
        ClickIn(window_, *exit);
        break;
    }
    }
    // A time-out gives an empty optional, which differs from 0, so this fails both for a program
    // that stays and for another exit code.
    EXPECT_EQ(run_->WaitForExit(kPatience), std::optional<UINT>(0));
    // The test process lives on after WinMain returns, so the window has to go through the
    // program's own closing and not through its connection dying with the process.
    EXPECT_TRUE(WaitFor([&] { return observer_.TopLevelOfProcess(getpid()) == 0; })) << "the X window stayed";
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingOnX11,
                         ::testing::Values(Closing::DeleteWindowMessage, Closing::EscapeKey, Closing::AltF4,
                                           Closing::ExitMenuItem),
                         [](const ::testing::TestParamInfo<Closing>& info) {
                             // These strings end the test names, as in
                             // Ways/ClosingOnX11.EndsTheProgramWithCodeZero/AltF4, so they must be
                             // unique and free of spaces.
                             switch (info.param) {
                             case Closing::DeleteWindowMessage: return "DeleteWindowMessage";
                             case Closing::EscapeKey: return "EscapeKey";
                             case Closing::AltF4: return "AltF4";
                             case Closing::ExitMenuItem: return "ExitMenuItem";
                             }
                             // Reached only by a value outside the enumeration; it gives every
                             // path through the lambda a result.
                             return "Unknown";
                         });

}  // namespace
}  // namespace x11_tests
