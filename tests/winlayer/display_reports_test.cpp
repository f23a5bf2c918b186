// What the core makes of a display's report of the client area (a driver saw the window moved,
// sized or maximised by the user or a window manager): the Win32 frame put around it by the
// classic metrics, exactly the messages Win32 sends for the same change, in its order, and the
// placement that answers the report, named by its serial.
#include <windows.h>

#include <memory>
#include <vector>

#include "message_sequence.h"
#include "user32/input.h"
#include "user32/installed_driver.h"

namespace {

using namespace layer_test;
using winlayer::input::ClientAreaSeen;

// The recorded window has no menu: its client area lies 4 pixels inside the frame at the
// sides and bottom, 4 + 18 below its top.
constexpr int kSide = 4;
constexpr int kTop = 4 + 18;

// What Win32 sends when the user drags the frame to a new place or size, as the display saw
// it: the size-move loop around one SetWindowPos, then the painting of a new size.
std::vector<Expected> Dragged(bool moves, bool sizes, LPARAM clientOrigin, LPARAM clientSize)
{
    std::vector<Expected> table = {
        {WM_GETMINMAXINFO, sent | optional},  // the loop asks for the limits as it starts
        {WM_ENTERSIZEMOVE, sent},
        {sizes ? kSizingMessage : kMovingMessage, sent | optional},
        {WM_WINDOWPOSCHANGING, sent},
    };
    if (sizes) {
        table.push_back({WM_GETMINMAXINFO, sent | defwinproc});  // the size kept within the limits
    }
    table.push_back({WM_NCCALCSIZE, sent | wparam, TRUE});
    table.push_back({WM_WINDOWPOSCHANGED, sent});
    if (moves) {
        table.push_back({WM_MOVE, sent | defwinproc | lparam, 0, clientOrigin});
    }
    if (sizes) {
        table.push_back({WM_SIZE, sent | defwinproc | wparam | lparam, SIZE_RESTORED, clientSize});
    }
    table.push_back({WM_EXITSIZEMOVE, sent});
    if (sizes) {
        // The class redraws on every size: the new size is painted once the queue is empty.
        table.push_back({WM_PAINT, posted});
        table.push_back({WM_ERASEBKGND, sent | defwinproc});
    }
    return table;
}

// What Win32 sends when the window manager maximises the window or takes that back: no
// size-move loop, the size's kind in WM_SIZE.
std::vector<Expected> StateChanged(WPARAM kind, LPARAM clientOrigin, LPARAM clientSize)
{
    return {
        {WM_GETMINMAXINFO, sent | optional},  // ShowWindow asks for the maximised place
        {WM_WINDOWPOSCHANGING, sent},
        {WM_GETMINMAXINFO, sent | defwinproc},
        {WM_NCCALCSIZE, sent | wparam, TRUE},
        {WM_WINDOWPOSCHANGED, sent},
        {WM_MOVE, sent | defwinproc | lparam, 0, clientOrigin},
        {WM_SIZE, sent | defwinproc | wparam | lparam, kind, clientSize},
        {WM_PAINT, posted},
        {WM_ERASEBKGND, sent | defwinproc},
    };
}

// A display that keeps every placement the core tells it of. The core calls it on the thread
// that moves the window, here the test's own.
class PlacementRecorder : public winlayer::Driver {
public:
    void WindowPlaced(HWND, const winlayer::Placement& placement) override { placements.push_back(placement); }
    std::vector<winlayer::Placement> placements;
};

class DisplayReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto recorder = std::make_unique<PlacementRecorder>();
        display_ = recorder.get();
        winlayer::InstallDriver(std::move(recorder));
        RegisterRecordingClass();
        window_ = CreateRecordedWindow(30, 30, 264, 226);  // client 256 x 200 at (34, 52)
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOWNORMAL);
        Pump();
        Log().Take();
    }

    std::vector<Logged> Report(const ClientAreaSeen& seen)
    {
        winlayer::input::ClientAreaChanged(window_, seen);
        Pump();
        return Log().Take();
    }

    RECT Frame()
    {
        RECT frame{};
        GetWindowRect(window_, &frame);
        return frame;
    }

    // The placement the display was told last, once the core has taken what was reported.
    winlayer::Placement LastPlacement() const { return display_->placements.back(); }

    PlacementRecorder* display_ = nullptr;
    HWND window_ = nullptr;
};

TEST_F(DisplayReports, AMoveOrASizeBecomesTheFrameAroundTheClientAreaInTheSizeMoveLoop)
{
    struct Case {
        const char* what;
        ClientAreaSeen seen;
        RECT frame;  // what GetWindowRect says afterwards
        bool moves;
        bool sizes;
    } const cases[] = {
        {"moved", {POINT{200, 150}, std::nullopt, std::nullopt},
         RECT{200 - kSide, 150 - kTop, 200 - kSide + 264, 150 - kTop + 226}, true, false},
        {"sized", {std::nullopt, SIZE{400, 300}, std::nullopt},
         RECT{200 - kSide, 150 - kTop, 200 + 400 + kSide, 150 + 300 + kSide}, false, true},
        {"both, up and left off the screen", {POINT{-50, -20}, SIZE{256, 200}, std::nullopt},
         RECT{-50 - kSide, -20 - kTop, -50 + 256 + kSide, -20 + 200 + kSide}, true, true},
        {"where it is already", {POINT{-50, -20}, SIZE{256, 200}, std::nullopt},
         RECT{-50 - kSide, -20 - kTop, -50 + 256 + kSide, -20 + 200 + kSide}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto log = Report(c.seen);
        const RECT frame = Frame();
        EXPECT_EQ(frame.left, c.frame.left);
        EXPECT_EQ(frame.top, c.frame.top);
        EXPECT_EQ(frame.right, c.frame.right);
        EXPECT_EQ(frame.bottom, c.frame.bottom);
        if (!c.moves && !c.sizes) {
            EXPECT_SEQUENCE(log, {});  // no change, no messages
            continue;
        }
        EXPECT_SEQUENCE(log, Dragged(c.moves, c.sizes, MAKELPARAM(frame.left + kSide, frame.top + kTop),
                                     MAKELPARAM(frame.right - frame.left - 2 * kSide,
                                                frame.bottom - frame.top - kTop - kSide)));
    }
}

TEST_F(DisplayReports, ACaptionDraggedMovesTheFrameThereWithWM_MOVEInTheSizeMoveLoop)
{
    winlayer::input::CaptionDragged(window_, 200, 150);
    Pump();
    EXPECT_SEQUENCE(Log().Take(), Dragged(true, false, MAKELPARAM(200 + kSide, 150 + kTop), 0));
    const RECT frame = Frame();
    EXPECT_EQ(frame.left, 200);
    EXPECT_EQ(frame.top, 150);
    EXPECT_EQ(frame.right, 200 + 264);
    EXPECT_EQ(frame.bottom, 150 + 226);
}

TEST_F(DisplayReports, MaximisingByTheDisplayGivesTheMaximisedSizeAndUndoingItTheRestoredOne)
{
    EXPECT_SEQUENCE(Report(ClientAreaSeen{POINT{1, 40}, SIZE{1278, 960}, true}),
                    StateChanged(SIZE_MAXIMIZED, MAKELPARAM(1, 40), MAKELPARAM(1278, 960)));
    EXPECT_SEQUENCE(Report(ClientAreaSeen{POINT{34, 52}, SIZE{256, 200}, false}),
                    StateChanged(SIZE_RESTORED, MAKELPARAM(34, 52), MAKELPARAM(256, 200)));
    EXPECT_EQ(Frame().left, 30);
    EXPECT_EQ(Frame().top, 30);
}

TEST_F(DisplayReports, EachReportIsAnsweredWithThePlacementTheCoreMadeOfIt)
{
    using winlayer::input::ClientAreaChanged;
    auto expectClient = [](const RECT& client, const RECT& expected) {
        EXPECT_EQ(client.left, expected.left);
        EXPECT_EQ(client.top, expected.top);
        EXPECT_EQ(client.right, expected.right);
        EXPECT_EQ(client.bottom, expected.bottom);
    };
    // Taken as the display saw it: the answer names the report and shows what it said.
    const auto moved = ClientAreaChanged(window_, ClientAreaSeen{POINT{200, 150}, SIZE{300, 250}, std::nullopt});
    Pump();
    EXPECT_NE(moved, 0u);
    EXPECT_EQ(LastPlacement().answers, moved);
    expectClient(LastPlacement().client, RECT{200, 150, 500, 400});
    expectClient(LastPlacement().shown, RECT{200, 150, 500, 400});  // no menu bar above it
    expectClient(LastPlacement().frame, RECT{200 - kSide, 150 - kTop, 500 + kSide, 400 + kSide});

    // Nothing to change: answered all the same, with the placement the window has.
    const auto same = ClientAreaChanged(window_, ClientAreaSeen{POINT{200, 150}, SIZE{300, 250}, std::nullopt});
    Pump();
    EXPECT_GT(same, moved) << "serials rise in the order reports come";
    EXPECT_EQ(LastPlacement().answers, same);
    expectClient(LastPlacement().client, RECT{200, 150, 500, 400});

    // Smaller than the window may be: the answer is the size the core keeps.
    const auto tiny = ClientAreaChanged(window_, ClientAreaSeen{std::nullopt, SIZE{10, 5}, std::nullopt});
    Pump();
    EXPECT_EQ(LastPlacement().answers, tiny);
    EXPECT_GT(LastPlacement().client.right - LastPlacement().client.left, 10);

    // The program's own placement answers no report.
    MoveWindow(window_, 30, 30, 264, 226, TRUE);
    EXPECT_EQ(LastPlacement().answers, 0u);
    expectClient(LastPlacement().client, RECT{34, 52, 290, 252});

    // A minimised window keeps its icon, and the report is answered with it.
    ShowWindow(window_, SW_MINIMIZE);
    const auto iconic = ClientAreaChanged(window_, ClientAreaSeen{POINT{100, 100}, std::nullopt, std::nullopt});
    Pump();
    EXPECT_EQ(LastPlacement().answers, iconic);
    EXPECT_TRUE(LastPlacement().minimized);

    DestroyWindow(window_);
    EXPECT_EQ(ClientAreaChanged(window_, ClientAreaSeen{POINT{1, 1}, std::nullopt, std::nullopt}), 0u)
        << "a report of a window that is gone has no serial";
}

TEST_F(DisplayReports, AMinimisedWindowKeepsItsIcon)
{
    ShowWindow(window_, SW_MINIMIZE);
    Log().Take();
    const auto log = Report(ClientAreaSeen{POINT{100, 100}, SIZE{300, 300}, std::nullopt});
    EXPECT_EQ(Find(log, WM_WINDOWPOSCHANGED), nullptr);
    EXPECT_TRUE(IsIconic(window_));
}

}  // namespace
