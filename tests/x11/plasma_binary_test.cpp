// The real `plasma` program, started as a user starts it, on the X server of $DISPLAY (Xvfb
// under the test command): what its window shows, read through a second X connection, and
// what the user and the window manager do to it, through XTest and plain X requests.
#include <X11/keysym.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "child_process.h"
#include "common/child_limits.h"
#include "common/process_memory.h"
#include "common/program_caption.h"
#include "menu_reading.h"
#include "plasma_on_x11.h"
#include "x11_observer.h"

namespace x11_tests {
namespace {

TEST_F(PlasmaOnX11, TheTitleShowsTheClientSizeAndFrameRateInBothNameProperties)
{
    EXPECT_EQ(observer_.Size(window_), std::make_pair(kClientWidth, kClientHeight + kMenuStrip));
    std::string name;
    EXPECT_TRUE(WaitFor([&] { return IsCaption(name = observer_.Name(window_), kOptimalSize); }))
        << "WM_NAME is \"" << name << "\"";
    // Every WM_SETTEXT reaches the title: the frame rate changes twice a second.
    const std::string first = observer_.Utf8Title(window_);
    EXPECT_TRUE(WaitFor([&] {
        const std::string now = observer_.Utf8Title(window_);
        return now != first && IsCaption(now, kOptimalSize);
    })) << "the title stayed \"" << first << "\"";
}

class PlasmaPresenting : public PlasmaOnX11, public ::testing::WithParamInterface<Presentation> {
protected:
    Presentation Path() const override { return GetParam(); }
};

TEST_P(PlasmaPresenting, ShowsTheMenuBarAndAChangingPictureBelowIt)
{
    std::vector<Span> labels;
    EXPECT_TRUE(WaitFor([&] { return (labels = ReadBarLabels()).size() == 2; }))
        << labels.size() << " labels in the bar";
    const auto strip = observer_.Pixels(window_, kClientWidth - 8, 0, 8, kMenuStrip);
    EXPECT_TRUE(std::all_of(strip.begin(), strip.end(), [](auto p) { return p == menu_colours::kBar; }))
        << "the bar's right end is not the bar's plain light colour";

    // The effect pours colour down from the top; the window's own background is black.
    auto picture = [&] { return observer_.Pixels(window_, 0, kMenuStrip, kClientWidth, kClientHeight); };
    std::vector<std::uint32_t> first;
    std::size_t coloured = 0;
    EXPECT_TRUE(WaitFor([&] {
        first = picture();
        coloured = static_cast<std::size_t>(std::count_if(first.begin(), first.end(), [](auto p) { return p != 0; }));
        return coloured > 1000;
    })) << coloured << " pixels of the picture are not black";
    EXPECT_TRUE(WaitFor([&] { return picture() != first; })) << "the picture does not change";
}

INSTANTIATE_TEST_SUITE_P(Paths, PlasmaPresenting, ::testing::Values(Presentation::SharedMemory, Presentation::PutImage),
                         [](const ::testing::TestParamInfo<Presentation>& info) {
                             return info.param == Presentation::SharedMemory ? "SharedMemory" : "PutImage";
                         });

TEST_F(PlasmaOnX11, ResizingChangesTheTitleAndOptimalSizeRestoresTheWindow)
{
    observer_.ResizeTo(window_, 400, 300 + kMenuStrip);
    EXPECT_TRUE(TitleBecomes("400x300"));

    const auto [popup, look] = OpenOptions();
    ASSERT_NE(popup, 0u) << "no pop-up opened";
    ASSERT_EQ(look.items.size(), 5u);
    ClickItem(popup, look.items.back());  // "Optimal Size"
    EXPECT_TRUE(TitleBecomes(kOptimalSize));
    EXPECT_EQ(observer_.Size(window_), std::make_pair(kClientWidth, kClientHeight + kMenuStrip));
    EXPECT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "the pop-up stayed open";
}

TEST_F(PlasmaOnX11, ThePopupShowsCheckMarksAndGrayedItemsAndIgnoresClicksOnDisabledOnes)
{
    const std::vector<Span> labels = ReadBarLabels();
    const auto [popup, look] = OpenOptions();
    ASSERT_NE(popup, 0u) << "no pop-up opened";
    // The bar marks "Options", whose pop-up is open, in the accent's light blue; "Exit" not.
    ASSERT_EQ(labels.size(), 2u);
    auto highlighted = [&](const Span& label) {
        const auto pixels = observer_.Pixels(window_, label.first, 0, label.last - label.first + 1, kMenuStrip);
        return std::count(pixels.begin(), pixels.end(), menu_colours::kBarOpenFill);
    };
    EXPECT_TRUE(WaitFor([&] { return highlighted(labels[0]) > 20; })) << "the open entry is not highlighted";
    EXPECT_EQ(highlighted(labels[1]), 0);
    // CPU (checked, disabled but drawn normally), three grayed variants, the separator,
    // Optimal Size (checked at this size).
    ASSERT_EQ(look.items.size(), 5u);
    EXPECT_EQ(look.separatorsAfterItem, std::vector<int>{3});
    struct Expected {
        bool checkMark;
        bool grayed;
    };
    const Expected expected[] = {{true, false}, {false, true}, {false, true}, {false, true}, {true, false}};
    for (std::size_t i = 0; i < look.items.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(look.items[i].checkMark, expected[i].checkMark);
        EXPECT_EQ(look.items[i].blackText, !expected[i].grayed);
        EXPECT_EQ(look.items[i].grayText, expected[i].grayed);
    }

    // Neither the disabled "CPU" nor a grayed item can be chosen: the pop-up stays open. The
    // menu has taken both clicks once it highlights the item the pointer moves to after them.
    ClickItem(popup, look.items[0]);
    ClickItem(popup, look.items[1]);
    observer_.MovePointerTo(popup, observer_.Size(popup).first / 2, look.items[4].rows.Middle());
    EXPECT_TRUE(WaitFor([&, popup = popup, look = look] { return ItemLit(popup, look.items[4]); }))
        << "\"Optimal Size\" is not highlighted under the pointer";
    EXPECT_EQ(observer_.MappedPopup(), popup) << "a click on a disabled item closed the pop-up";
    EXPECT_TRUE(StillRunning());

    // A resize (which ends the menu) takes the check mark off "Optimal Size": the pop-up shows
    // that when it opens again.
    observer_.MovePointerTo(window_, kClientWidth - 10, kMenuStrip + kClientHeight - 10);
    ASSERT_TRUE(Handled(300, 250));
    ASSERT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "the resize left the pop-up open";
    const auto [reopened, now] = OpenOptions();
    ASSERT_NE(reopened, 0u) << "no pop-up opened again";
    ASSERT_EQ(now.items.size(), 5u);
    EXPECT_TRUE(now.items[0].checkMark);
    EXPECT_FALSE(now.items[4].checkMark) << "the pop-up shows the old check marks";
}

TEST_F(PlasmaOnX11, F10DownUpEnterChoosesOptimalSizeAfterAResize)
{
    observer_.ResizeTo(window_, 400, 300 + kMenuStrip);
    ASSERT_TRUE(TitleBecomes("400x300"));
    for (const unsigned long key : {XK_F10, XK_Down, XK_Up, XK_Return}) {
        observer_.TypeKey(window_, key);
    }
    EXPECT_TRUE(TitleBecomes(kOptimalSize));
    EXPECT_EQ(observer_.Size(window_), std::make_pair(kClientWidth, kClientHeight + kMenuStrip));
    EXPECT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "the pop-up stayed open";
}

TEST_F(PlasmaOnX11, EscapeBacksOutOfAMouseOpenedMenuOneLevelAtATime)
{
    const std::vector<Span> labels = ReadBarLabels();
    ASSERT_EQ(labels.size(), 2u);
    auto selected = [&] {  // "Options" marked as selected, its pop-up not open
        const auto pixels =
            observer_.Pixels(window_, labels[0].first, 0, labels[0].last - labels[0].first + 1, kMenuStrip);
        return std::count(pixels.begin(), pixels.end(), menu_colours::kBarHotFill) > 20;
    };
    ASSERT_NE(OpenOptions().first, 0u) << "no pop-up opened";
    // The first Escape closes the pop-up, leaving "Options" highlighted in menu mode.
    observer_.TypeKey(window_, XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "the pop-up stayed open";
    EXPECT_TRUE(WaitFor(selected)) << "\"Options\" is not shown selected";
    EXPECT_TRUE(StillRunning());
    // The second leaves menu mode: Down opens nothing then.
    observer_.TypeKey(window_, XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return !selected(); })) << "\"Options\" is still shown selected";
    observer_.TypeKey(window_, XK_Down);
    ASSERT_TRUE(Handled(310, 250));
    EXPECT_EQ(observer_.MappedPopup(), 0u) << "menu mode did not end";
    EXPECT_TRUE(StillRunning());
    // The third reaches the window, which closes.
    observer_.TypeKey(window_, XK_Escape);
    const std::optional<ChildProcess::Ending> ending = plasma_->WaitForEnd(kPatience);
    ASSERT_TRUE(ending.has_value()) << "the program is still running";
    EXPECT_EQ(ending->code, 0);
}

TEST_F(PlasmaOnX11, HotTrackingHighlightsTheItemUnderThePointer)
{
    const auto [popup, look] = OpenOptions();
    ASSERT_NE(popup, 0u) << "no pop-up opened";
    const int width = observer_.Size(popup).first;
    const PopupItemLook& optimal = look.items.back();
    auto lit = [&, popup = popup] { return ItemLit(popup, optimal); };
    EXPECT_FALSE(lit());
    observer_.MovePointerTo(popup, width / 2, optimal.rows.Middle());
    EXPECT_TRUE(WaitFor(lit)) << "\"Optimal Size\" is not highlighted under the pointer";
    // The menu loop still handles the render thread's captions.
    const std::string first = observer_.Utf8Title(window_);
    EXPECT_TRUE(WaitFor([&] { return observer_.Utf8Title(window_) != first; }))
        << "the caption stayed \"" << first << "\" while the menu was open";
    observer_.MovePointerTo(window_, kClientWidth - 10, kMenuStrip + kClientHeight - 10);
    EXPECT_TRUE(WaitFor([&] { return !lit(); })) << "the highlight stayed once the pointer left";
    EXPECT_EQ(observer_.MappedPopup(), popup);
}

// Ways to close the pop-up that choose nothing.
enum class Dismissal { EscapeKey, ClickOnThePicture };

class PlasmaPopupDismissal : public PlasmaOnX11, public ::testing::WithParamInterface<Dismissal> {};

TEST_P(PlasmaPopupDismissal, ClosesThePopupAndNothingElse)
{
    const auto [popup, look] = OpenOptions();
    ASSERT_NE(popup, 0u) << "no pop-up opened";
    if (GetParam() == Dismissal::EscapeKey) {
        observer_.TypeKey(window_, XK_Escape);
    } else {
        observer_.ClickAt(window_, kClientWidth - 10, kMenuStrip + kClientHeight - 10);
    }
    EXPECT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "the pop-up stayed open";
    // Escape closed only the menu, not the window; the click chose no item.
    ASSERT_TRUE(Handled(300, 250));
    EXPECT_TRUE(StillRunning());
}

INSTANTIATE_TEST_SUITE_P(Ways, PlasmaPopupDismissal, ::testing::Values(Dismissal::EscapeKey, Dismissal::ClickOnThePicture),
                         [](const ::testing::TestParamInfo<Dismissal>& info) {
                             return info.param == Dismissal::EscapeKey ? "EscapeKey" : "ClickOnThePicture";
                         });

TEST_F(PlasmaOnX11, IconifyingLeavesTheSizeOutOfTheTitleAndRestoringBringsItBack)
{
    // What a window manager does to iconify and to restore: unmap and map the window.
    observer_.Unmap(window_);
    // A minimised window's client area is 0 x 0, and the caption writes 0 as no digits.
    EXPECT_TRUE(TitleBecomes("x"));
    observer_.Map(window_);
    EXPECT_TRUE(TitleBecomes(kOptimalSize));
    EXPECT_EQ(observer_.Size(window_), std::make_pair(kClientWidth, kClientHeight + kMenuStrip));
}

// A program typing at the display as fast as the server takes it: the window's queue keeps
// what a frame needs and drops the rest of the typing, so resident memory stays flat, and the
// Escape typed after the flood ends the program at once. The bound here is generous.
TEST_F(PlasmaOnX11, AFloodOfTypedKeysNeitherGrowsMemoryNorHoldsEscapeBack)
{
    const std::optional<std::size_t> before = plasma_tests::ResidentBytesOf(plasma_->Pid());
    ASSERT_TRUE(before.has_value());
    std::size_t most = *before;
    std::atomic<bool> watching{true};
    std::thread watch([&] {
        while (watching) {
            if (const std::optional<std::size_t> now = plasma_tests::ResidentBytesOf(plasma_->Pid())) {
                most = std::max(most, *now);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    observer_.FloodWithKeyThenEscape(window_, XK_a, 100'000);
    const auto escape = std::chrono::steady_clock::now();
    const std::optional<ChildProcess::Ending> ending = plasma_->WaitForEnd(kPatience);
    const auto ended = std::chrono::steady_clock::now() - escape;
    watching = false;
    watch.join();
    ASSERT_TRUE(ending.has_value()) << "the program is still running";
    EXPECT_TRUE(ending->exited && ending->code == 0);
    const long milliseconds = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(ended).count());
    RecordProperty("escape_to_end_ms", static_cast<int>(milliseconds));
    RecordProperty("resident_growth_kb", static_cast<int>((most - *before) / 1024));
    // A sanitizer build keeps freed memory aside for a while, on purpose: its growth says nothing.
    if (!plasma_tests::kSanitizerBuild) {
        EXPECT_LT(most - *before, std::size_t{10} << 20) << "resident memory grew from " << *before << " to " << most;
    }
    EXPECT_LT(milliseconds, 10000) << "Escape took effect only after " << milliseconds << " ms";
}

// The signals that ask a program to close end it by that signal, as in a terminal: its parent
// tells a kill from a normal end.
class PlasmaSignalled : public PlasmaOnX11, public ::testing::WithParamInterface<int> {};

TEST_P(PlasmaSignalled, EndsByThatSignal)
{
    kill(plasma_->Pid(), GetParam());
    const std::optional<ChildProcess::Ending> ending = plasma_->WaitForEnd(kPatience);
    ASSERT_TRUE(ending.has_value()) << "the program is still running";
    EXPECT_FALSE(ending->exited) << "exit code " << ending->code;
    EXPECT_EQ(ending->code, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Closing, PlasmaSignalled, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// Every way of closing the window ends the program with exit code 0.
enum class Closing { EscapeKey, ExitMenuItem, ExitWhilePopupOpen, WindowManagerClose, AltF4, F10RightEnter, AltAloneRightEnter };

class PlasmaClosing : public PlasmaOnX11, public ::testing::WithParamInterface<Closing> {};

TEST_P(PlasmaClosing, EndsTheProcessWithExitCodeZero)
{
    const auto start = std::chrono::steady_clock::now();
    switch (GetParam()) {
    case Closing::EscapeKey: observer_.TypeKey(window_, XK_Escape); break;
    case Closing::ExitMenuItem: ClickBarLabel(1); break;
    case Closing::ExitWhilePopupOpen:
        ASSERT_NE(OpenOptions().first, 0u) << "no pop-up opened";
        ClickBarLabel(1);
        break;
    case Closing::WindowManagerClose: observer_.SendDeleteWindow(window_); break;
    case Closing::AltF4: observer_.TypeKey(window_, XK_F4, true); break;
    case Closing::F10RightEnter:
    case Closing::AltAloneRightEnter:
        observer_.TypeKey(window_, GetParam() == Closing::F10RightEnter ? XK_F10 : XK_Alt_L);
        observer_.TypeKey(window_, XK_Right);
        observer_.TypeKey(window_, XK_Return);
        break;
    }
    const std::optional<ChildProcess::Ending> ending = plasma_->WaitForEnd(kPatience);
    ASSERT_TRUE(ending.has_value()) << "the program is still running";
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->code;
    EXPECT_EQ(ending->code, 0);
    // For the log only: how quickly it went (bench/x11_fps measures this too).
    RecordProperty("milliseconds_to_exit",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count()));
}

INSTANTIATE_TEST_SUITE_P(Ways, PlasmaClosing,
                         ::testing::Values(Closing::EscapeKey, Closing::ExitMenuItem, Closing::ExitWhilePopupOpen,
                                           Closing::WindowManagerClose, Closing::AltF4, Closing::F10RightEnter,
                                           Closing::AltAloneRightEnter),
                         [](const ::testing::TestParamInfo<Closing>& info) {
                             switch (info.param) {
                             case Closing::EscapeKey: return "EscapeKey";
                             case Closing::ExitMenuItem: return "ExitMenuItem";
                             case Closing::ExitWhilePopupOpen: return "ExitWhilePopupOpen";
                             case Closing::WindowManagerClose: return "WindowManagerClose";
                             case Closing::AltF4: return "AltF4";
                             case Closing::F10RightEnter: return "F10RightEnter";
                             case Closing::AltAloneRightEnter: return "AltAloneRightEnter";
                             }
                             return "Unknown";
                         });

}  // namespace
}  // namespace x11_tests
