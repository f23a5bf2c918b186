// The real `plasma` under a window manager and without one (the test command runs the X11
// tests on a bare Xvfb and again with openbox): where the window lands, that the user's moves
// and the manager's maximising reach the program, that moving it there and back or minimising
// and restoring it however often leaves it where it was, and what the window tells task bars
// about itself. Everything is read from the server through a second connection.
#include <X11/keysym.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "child_process.h"
#include "common/cannot_run.h"
#include "common/program_caption.h"
#include "drivers/x11/menu_view.h"
#include "menu_reading.h"
#include "png_file.h"
#include "x11_observer.h"

namespace x11_tests {
namespace {

constexpr int kMenuStrip = 19;
// Where the program places its window's outer frame, at start and on "Optimal Size".
constexpr int kFrameX = 30;
constexpr int kFrameY = 30;
// Where the client area (the X window, menu strip included) lands with no window manager:
// inside the classic frame (4 pixels) and caption (18).
constexpr int kBareX = kFrameX + 4;
constexpr int kBareY = kFrameY + 4 + 18;

using Placement = XObserver::Placement;

// Moves there and back, and minimisings and restorings, in a row.
constexpr int kCycles = 200;
// How often the cycles look whether the change they made has come: each waits for its own.
constexpr std::chrono::milliseconds kOften{2};

class PlasmaWindowPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr) {
            CANNOT_RUN("no X display; the test command runs these under Xvfb");
        }
        ASSERT_TRUE(observer_.Connected());
        managed_ = observer_.WindowManagerRunning();
        plasma_.emplace(PLASMA_BINARY, std::vector<std::string>{"WINLAYER_DRIVER=x11"});
        ASSERT_TRUE(plasma_->Started()) << "cannot start " << PLASMA_BINARY;
        ASSERT_TRUE(WaitFor([&] { return (window_ = observer_.TopLevelOfProcess(plasma_->Pid())) != 0; }))
            << "the program mapped no window";
        ASSERT_TRUE(CaptionBecomes(256, 200));
    }

    ::testing::AssertionResult CaptionBecomes(int width, int height)
    {
        const std::string size = plasma_tests::CaptionSize(width, height);
        std::string title;
        if (WaitFor([&] {
                const auto caption = plasma_tests::ParseCaption(title = observer_.Utf8Title(window_));
                return caption && caption->size == size;
            })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the title is \"" << title << "\", not a caption of " << size;
    }

    // Where the window manager's frame starts: the X window's place less the frame extents it
    // announces; with no manager, the X window's own place.
    std::optional<std::pair<int, int>> FrameCorner()
    {
        const std::optional<Placement> placement = observer_.PlacementOf(window_);
        if (!placement) {
            return std::nullopt;
        }
        if (!managed_) {
            return std::make_pair(placement->x, placement->y);
        }
        const std::vector<long> extents = observer_.FrameExtents(window_);
        if (extents.size() != 4) {
            return std::nullopt;
        }
        return std::make_pair(placement->x - static_cast<int>(extents[0]), placement->y - static_cast<int>(extents[2]));
    }

    // Where the window is at start and after "Optimal Size": under a manager its frame at the
    // program's place, as Windows puts it; without one the client area inside a classic frame.
    std::pair<int, int> Home() const
    {
        return managed_ ? std::make_pair(kFrameX, kFrameY) : std::make_pair(kBareX, kBareY);
    }

    ::testing::AssertionResult FrameComesTo(std::pair<int, int> corner,
                                            std::chrono::milliseconds interval = std::chrono::milliseconds(20))
    {
        std::optional<std::pair<int, int>> seen;
        if (WaitFor([&] { return (seen = FrameCorner()) == corner; }, kPatience, interval)) {
            return ::testing::AssertionSuccess();
        }
        auto text = [](const std::optional<std::pair<int, int>>& at) {
            return at ? std::to_string(at->first) + "," + std::to_string(at->second) : std::string("nowhere");
        };
        return ::testing::AssertionFailure() << "the " << (managed_ ? "frame" : "window") << " is at " << text(seen)
                                             << ", not " << text(corner);
    }

    // Clicks "Options" on the menu bar.
    void ClickOptions()
    {
        std::vector<Span> labels;
        ASSERT_TRUE(WaitFor([&] {
            const int width = observer_.Size(window_).first;
            labels = BarLabels(observer_.Pixels(window_, 0, 0, width, kMenuStrip), width, kMenuStrip);
            return labels.size() == 2;
        })) << "the bar does not show \"Options\" and \"Exit\"";
        observer_.ClickAt(window_, labels[0].Middle(), kMenuStrip / 2);
    }

    // Opens the Options pop-up and closes it with a click on the picture: once it has closed,
    // the program has taken every report made before, and the driver has carried out its answers.
    void OpenAndCloseTheMenu()
    {
        ClickOptions();
        ASSERT_TRUE(WaitFor([&] { return observer_.MappedPopup() != 0; })) << "the Options pop-up did not open";
        observer_.ClickAt(window_, 100, kMenuStrip + 100);
        ASSERT_TRUE(WaitFor([&] { return observer_.MappedPopup() == 0; })) << "the Options pop-up stayed open";
    }

    void ChooseOptimalSize()
    {
        ClickOptions();
        Window popup = 0;
        PopupLook look;
        ASSERT_TRUE(WaitFor([&] {
            if ((popup = observer_.MappedPopup()) == 0) {
                return false;
            }
            const auto [width, height] = observer_.Size(popup);
            look = ReadPopup(observer_.Pixels(popup, 0, 0, width, height), width, height,
                             winlayer::menu_look::kPopupBorderWidth + winlayer::menu_look::kPopupPadding,
                         winlayer::menu_look::kPopupCheckColumn);
            return look.items.size() == 5;
        })) << "the Options pop-up did not open";
        observer_.ClickAt(popup, observer_.Size(popup).first / 2, look.items.back().rows.Middle());
    }

    XObserver observer_;
    bool managed_ = false;
    std::optional<ChildProcess> plasma_;
    Window window_ = 0;
};

TEST_F(PlasmaWindowPlacement, StartsWhereWindowsPlacesIt)
{
    EXPECT_TRUE(FrameComesTo(Home()));
    EXPECT_EQ(observer_.Size(window_), std::make_pair(256, 200 + kMenuStrip));
    RecordProperty("window_manager", managed_ ? "yes" : "no");
}

TEST_F(PlasmaWindowPlacement, AfterTheUserMovesItOptimalSizePutsItBack)
{
    ASSERT_TRUE(FrameComesTo(Home()));
    observer_.MoveFrameTo(window_, 300, 200);
    ASSERT_TRUE(FrameComesTo({300, 200}));
    // Already at its optimal size, the window goes back to its place all the same.
    ChooseOptimalSize();
    EXPECT_TRUE(FrameComesTo(Home()));
    EXPECT_EQ(observer_.Size(window_), std::make_pair(256, 200 + kMenuStrip));
    EXPECT_TRUE(CaptionBecomes(256, 200));
}

// The last column and row of the client area, as far as they are on the screen, show the
// picture, not the black of pixels the program was never given. Read from the screen (the root
// window): the server gives no pixels of a window that reaches off it.
::testing::AssertionResult EdgesArePainted(XObserver& observer, Window window)
{
    auto painted = [](const std::vector<std::uint32_t>& line) {
        const auto lit = std::count_if(line.begin(), line.end(), [](std::uint32_t p) { return p != 0; });
        return !line.empty() && 2 * static_cast<std::size_t>(lit) > line.size();
    };
    const std::optional<XObserver::Placement> at = observer.PlacementOf(window);
    if (!at) {
        return ::testing::AssertionFailure() << "the window is gone";
    }
    const auto [screenWidth, screenHeight] = observer.ScreenSize();
    const int left = std::max(at->x, 0);
    const int top = std::max(at->y + kMenuStrip, 0);
    const int right = std::min(at->x + at->width, screenWidth);
    const int bottom = std::min(at->y + at->height, screenHeight);
    if (right <= left || bottom <= top || right != at->x + at->width || bottom != at->y + at->height) {
        return ::testing::AssertionFailure() << "the client area's right or bottom edge is off the screen";
    }
    std::vector<std::uint32_t> column;
    std::vector<std::uint32_t> row;
    if (WaitFor([&] {
            column = observer.Pixels(observer.Root(), right - 1, top, 1, bottom - top);
            row = observer.Pixels(observer.Root(), left, bottom - 1, right - left, 1);
            return painted(column) && painted(row);
        })) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "the right column is " << (painted(column) ? "" : "not ")
                                         << "painted, the bottom row " << (painted(row) ? "is" : "is not");
}

// Maximising and minimising are the window manager's: these run only where one does (the test
// command leaves them out of its run on a bare server).
class ManagedPlasmaWindow : public PlasmaWindowPlacement {
protected:
    void SetUp() override
    {
        PlasmaWindowPlacement::SetUp();
        if (!HasFatalFailure() && !IsSkipped() && !managed_) {
            CANNOT_RUN("no window manager runs on this display; maximising and minimising are its");
        }
    }
};

TEST_F(ManagedPlasmaWindow, MaximisedItShowsTheWholeClientAreaAndRestoredItsFormerOne)
{
    // The effect pours its colour down from the top, over frames: once it has reached the
    // bottom, the picture, stretched to any size, reaches every edge.
    ASSERT_TRUE(EdgesArePainted(observer_, window_));
    observer_.Maximize(window_);
    std::pair<int, int> size;
    ASSERT_TRUE(WaitFor([&] {
        size = observer_.Size(window_);
        return size.first > 256 && size.second > 200 + kMenuStrip;
    })) << "the window stayed " << size.first << " x " << size.second;
    const int width = size.first;
    const int height = size.second - kMenuStrip;
    EXPECT_TRUE(CaptionBecomes(width, height));
    EXPECT_TRUE(EdgesArePainted(observer_, window_));
    RecordProperty("maximised_client", std::to_string(width) + "x" + std::to_string(height));

    // Restored by the manager: back to the size and place it had.
    observer_.Maximize(window_, false);
    EXPECT_TRUE(CaptionBecomes(256, 200));
    EXPECT_TRUE(FrameComesTo(Home()));
}

TEST_F(ManagedPlasmaWindow, OptimalSizeOfAMaximisedWindowGivesItThatSizeAndPlace)
{
    observer_.MoveFrameTo(window_, 300, 200);
    ASSERT_TRUE(FrameComesTo({300, 200}));
    observer_.Maximize(window_);
    ASSERT_TRUE(WaitFor([&] { return observer_.Size(window_).first > 256; })) << "not maximised";
    ChooseOptimalSize();
    EXPECT_TRUE(FrameComesTo(Home()));
    EXPECT_EQ(observer_.Size(window_), std::make_pair(256, 200 + kMenuStrip));
    EXPECT_TRUE(CaptionBecomes(256, 200));
}

TEST_F(ManagedPlasmaWindow, MinimisedAndRestoredTwoHundredTimesItEndsWhereItStarted)
{
    ASSERT_TRUE(FrameComesTo(Home()));
    const std::pair<int, int> size = observer_.Size(window_);
    constexpr long kNormal = 1;
    constexpr long kIconic = 3;
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        // As the user does it: the frame's iconify button, which openbox's title has third from
        // the right (icon, title, iconify, maximise, close), then the task bar's entry.
        std::vector<Window> buttons;
        ASSERT_TRUE(WaitFor([&] { return (buttons = observer_.FrameButtons(window_)).size() >= 3; }, kPatience, kOften))
            << "the frame shows no buttons, cycle " << cycle;
        const Window iconify = buttons[buttons.size() - 3];
        const auto [width, height] = observer_.Size(iconify);
        observer_.ClickAt(iconify, width / 2, height / 2);
        ASSERT_TRUE(WaitFor([&] { return observer_.WmState(window_) == kIconic; }, kPatience, kOften))
            << "not minimised, cycle " << cycle;
        observer_.RestoreAsTaskBarDoes(window_);
        ASSERT_TRUE(WaitFor([&] { return observer_.WmState(window_) == kNormal; }, kPatience, kOften))
            << "not restored, cycle " << cycle;
        ASSERT_TRUE(FrameComesTo(Home(), kOften)) << "restored, cycle " << cycle;
    }
    OpenAndCloseTheMenu();
    EXPECT_TRUE(FrameComesTo(Home()));
    EXPECT_EQ(observer_.Size(window_), size);
    EXPECT_TRUE(CaptionBecomes(256, 200));
}

TEST_F(PlasmaWindowPlacement, MovedUpAndLeftItIsPaintedToItsEdges)
{
    // Sized to reach past the screen's right and bottom edges, then moved up and left until
    // they are on it: the whole client area is drawn for its new place, and the part off the
    // screen at the top left is left out.
    ASSERT_TRUE(EdgesArePainted(observer_, window_));
    observer_.ResizeTo(window_, 1260, 1000 + kMenuStrip);
    ASSERT_TRUE(CaptionBecomes(1260, 1000));
    observer_.MoveFrameTo(window_, -100, -60);
    ASSERT_TRUE(FrameComesTo({-100, -60}));
    EXPECT_TRUE(EdgesArePainted(observer_, window_));
}

TEST_F(PlasmaWindowPlacement, MovedThereAndBackTwoHundredTimesItEndsWhereItStarted)
{
    ASSERT_TRUE(FrameComesTo(Home()));
    const std::pair<int, int> size = observer_.Size(window_);
    const std::pair<int, int> there{300, 200};
    for (int cycle = 1; cycle <= kCycles; ++cycle) {
        observer_.MoveFrameTo(window_, there.first, there.second);
        ASSERT_TRUE(FrameComesTo(there, kOften)) << "moving there, cycle " << cycle;
        observer_.MoveFrameTo(window_, Home().first, Home().second);
        ASSERT_TRUE(FrameComesTo(Home(), kOften)) << "moving back, cycle " << cycle;
    }
    OpenAndCloseTheMenu();
    EXPECT_TRUE(FrameComesTo(Home()));
    EXPECT_EQ(observer_.Size(window_), size);
    EXPECT_TRUE(CaptionBecomes(256, 200));
}

TEST_F(PlasmaWindowPlacement, NamesItselfForTaskBarsAndWindowSwitchers)
{
    EXPECT_EQ(observer_.ClassHint(window_), std::make_pair(std::string("plasma"), std::string("Plasma")));
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    EXPECT_EQ(observer_.ClientMachine(window_), host);
    EXPECT_EQ(observer_.Pid(window_), static_cast<long>(plasma_->Pid()));

    // The program's icon, pixel for pixel as it is installed for the desktop.
    const std::vector<XObserver::Icon> icons = observer_.Icons(window_);
    std::vector<std::pair<int, int>> sizes;
    for (const XObserver::Icon& icon : icons) {
        sizes.emplace_back(icon.width, icon.height);
        const std::string file = std::string(PLASMA_SOURCE_DIR) + "/packaging/icons/" + std::to_string(icon.width) +
                                 "x" + std::to_string(icon.height) + "/plasma.png";
        const std::optional<Picture> installed = ReadPng(file);
        ASSERT_TRUE(installed.has_value()) << "cannot read " << file;
        EXPECT_EQ(icon.pixels, installed->pixels) << "the " << icon.width << "-pixel icon is not " << file;
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{16, 16}, {32, 32}, {48, 48}}));
}

}  // namespace
}  // namespace x11_tests
