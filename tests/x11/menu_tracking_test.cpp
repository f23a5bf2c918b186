// The real `plasma`'s menu while it is tracked, bare and under a window manager: it ends when
// another window takes the focus and when the window moves or changes size, as on Windows; it
// holds the keyboard where the focus follows the pointer, so that no key goes astray, and lets a
// window manager's own keys through; Down on "Exit" chooses nothing; and the pop-up is drawn
// before the server shows it.
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "plasma_on_x11.h"

namespace x11_tests {
namespace {

class MenuTracking : public PlasmaOnX11 {
protected:
    // Opens "Options" with F10 Down; the pop-up, or 0.
    Window OpenOptionsByKeyboard()
    {
        observer_.TypeKey(window_, XK_F10);
        observer_.TypeKey(window_, XK_Down);
        Window popup = 0;
        WaitFor([&] { return (popup = observer_.MappedPopup()) != 0; });
        return popup;
    }

    // Whether the bar entry `label` shows highlighted, its pop-up open or not.
    bool BarEntryLit(const Span& label)
    {
        const auto pixels = observer_.Pixels(window_, label.first, 0, label.last - label.first + 1, kMenuStrip);
        return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) {
            return p == menu_colours::kBarOpenFill || p == menu_colours::kBarHotFill;
        });
    }

    // One Escape ends the program: the menu has ended, not only closed its pop-up.
    void ExpectOneEscapeCloses()
    {
        observer_.TypeKey(window_, XK_Escape);
        const std::optional<ChildProcess::Ending> ending = plasma_->WaitForEnd(kPatience);
        ASSERT_TRUE(ending.has_value()) << "the first Escape did not close the window: the menu was still tracked";
        EXPECT_EQ(ending->code, 0);
    }
};

TEST_F(MenuTracking, AnotherWindowTakingTheFocusEndsTheMenu)
{
    const std::vector<Span> labels = ReadBarLabels();
    ASSERT_EQ(labels.size(), 2u);
    ASSERT_NE(OpenOptionsByKeyboard(), 0u) << "F10 Down opened no pop-up";
    const Window other = observer_.OpenOtherWindow();
    ASSERT_NE(other, 0u);
    observer_.Activate(other);
    EXPECT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "the pop-up stayed over the inactive window";
    EXPECT_TRUE(WaitFor([&] { return !BarEntryLit(labels[0]); })) << "\"Options\" stayed highlighted";
    // Coming back, the window has no menu tracked.
    observer_.Activate(window_);
    ExpectOneEscapeCloses();
}

// Under a window manager, which keeps the focus on the window: the manager's own keys.
class ManagedMenuTracking : public MenuTracking {};

TEST_F(ManagedMenuTracking, TheWindowManagersAltTabStillSwitchesWindows)
{
    const Window other = observer_.OpenOtherWindow();
    ASSERT_NE(other, 0u);
    observer_.Activate(other);
    ASSERT_TRUE(WaitFor([&] { return observer_.ActiveWindow() == other; }));
    observer_.Activate(window_);
    ASSERT_TRUE(WaitFor([&] { return observer_.ActiveWindow() == window_; }));
    ASSERT_NE(OpenOptionsByKeyboard(), 0u) << "F10 Down opened no pop-up";
    // Typed again should the manager let one pass (openbox now and then does, beside a program
    // slowed by a sanitizer); a keyboard the menu held would keep every one from it.
    bool switched = false;
    for (int attempt = 0; attempt < 5 && !switched; ++attempt) {
        observer_.TypeKeyAsFocused(XK_Tab, true);
        switched = WaitFor([&] { return observer_.ActiveWindow() == other; }, std::chrono::milliseconds(2000));
    }
    EXPECT_TRUE(switched) << "Alt+Tab did not reach the window manager while the menu was open";
    EXPECT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "the pop-up stayed over the inactive window";
    observer_.Activate(window_);
    ExpectOneEscapeCloses();
}

enum class Change { Move, Resize };

class MenuTrackingAcrossAChange : public MenuTracking, public ::testing::WithParamInterface<Change> {};

TEST_P(MenuTrackingAcrossAChange, EndsTheMenu)
{
    ASSERT_NE(OpenOptionsByKeyboard(), 0u) << "F10 Down opened no pop-up";
    if (GetParam() == Change::Move) {
        observer_.MoveFrameTo(window_, 300, 200);
    } else {
        observer_.ResizeTo(window_, 400, 300 + kMenuStrip);
        EXPECT_TRUE(TitleBecomes("400x300"));
    }
    EXPECT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "the pop-up outlived its place";
    ExpectOneEscapeCloses();
}

INSTANTIATE_TEST_SUITE_P(Changes, MenuTrackingAcrossAChange, ::testing::Values(Change::Move, Change::Resize),
                         [](const ::testing::TestParamInfo<Change>& info) {
                             return info.param == Change::Move ? "Move" : "Resize";
                         });

TEST_F(MenuTracking, KeysReachTheMenuWithThePointerOverThePopup)
{
    // Without a window manager the keyboard's focus follows the pointer, as a bare server starts;
    // under one the window has the focus it gave it.
    if (observer_.WindowManagerRunning()) {
        observer_.Activate(window_);
    } else {
        observer_.FocusFollowsPointer();
    }
    const std::vector<Span> labels = ReadBarLabels();
    ASSERT_EQ(labels.size(), 2u);
    observer_.MovePointerTo(window_, labels[1].last + 20, kMenuStrip / 2);
    observer_.TypeKeyAsFocused(XK_F10);
    observer_.TypeKeyAsFocused(XK_Down);
    Window popup = 0;
    ASSERT_TRUE(WaitFor([&] { return (popup = observer_.MappedPopup()) != 0; })) << "F10 Down opened no pop-up";
    const auto [width, height] = observer_.Size(popup);
    observer_.MovePointerTo(popup, width / 2, height / 2);
    observer_.TypeKeyAsFocused(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "Escape was lost: the pop-up stayed open";
    EXPECT_TRUE(StillRunning());
}

TEST_F(MenuTracking, DownAndUpOnExitChooseNothing)
{
    const std::vector<Span> labels = ReadBarLabels();
    ASSERT_EQ(labels.size(), 2u);
    for (const unsigned long key : {XK_F10, XK_Right, XK_Down, XK_Up, XK_Left}) {
        observer_.TypeKey(window_, key);
    }
    // Left came after them and was taken: "Options" is highlighted again.
    EXPECT_TRUE(WaitFor([&] { return BarEntryLit(labels[0]) && !BarEntryLit(labels[1]); }))
        << "the menu did not take the keys after Down";
    EXPECT_TRUE(StillRunning()) << "Down on \"Exit\" chose it";
    EXPECT_EQ(observer_.MappedPopup(), 0u);
}

TEST_F(MenuTracking, ThePopupHangsUnderItsBarEntryWhereverTheWindowIs)
{
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{300, 200}}) {
        SCOPED_TRACE("frame moved to " + std::to_string(x) + "," + std::to_string(y));
        if (x != 0) {
            observer_.MoveFrameTo(window_, x, y);
            ASSERT_TRUE(WaitFor([&] { return observer_.PlacementOf(window_)->x > 250; })) << "not moved";
        }
        const std::optional<XObserver::Placement> at = observer_.PlacementOf(window_);
        ASSERT_TRUE(at.has_value());
        const Window popup = OpenOptions().first;
        ASSERT_NE(popup, 0u) << "no pop-up opened";
        const std::optional<XObserver::Placement> popupAt = observer_.PlacementOf(popup);
        ASSERT_TRUE(popupAt.has_value());
        EXPECT_EQ(popupAt->x, at->x);  // "Options" starts at the bar's left end
        EXPECT_EQ(popupAt->y, at->y + kMenuStrip);
        observer_.TypeKey(window_, XK_Escape);
        observer_.TypeKey(window_, XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; }));
    }
}

TEST_F(MenuTracking, ThePopupIsDrawnBeforeTheServerShowsIt)
{
    const auto [popup, look] = OpenOptions();
    ASSERT_NE(popup, 0u) << "no pop-up opened";
    const auto [width, height] = observer_.Size(popup);
    const std::vector<std::uint32_t> drawn = observer_.Pixels(popup, 0, 0, width, height);
    // What the server shows of the pop-up by itself, as it does the moment the pop-up is mapped:
    // the pop-up as drawn, not a plain colour.
    const std::vector<std::uint32_t> shown = observer_.PixelsUncovered(popup);
    ASSERT_EQ(shown.size(), drawn.size());
    const auto differing = std::inner_product(shown.begin(), shown.end(), drawn.begin(), std::size_t{0},
                                              std::plus<>(), std::not_equal_to<>());
    EXPECT_EQ(differing, 0u) << "of " << drawn.size() << " pixels, before the program draws again";
}

}  // namespace
}  // namespace x11_tests
