// What the core makes of a display's report of the client area (a driver saw the window moved,
// sized or maximised by the user or a window manager): the Win32 frame put around it by the
// classic metrics, and the messages Win32 sends for the same change.
#include <windows.h>

#include "message_log.h"
#include "user32/input.h"

namespace {

using namespace layer_test;
using winlayer::input::ClientAreaSeen;

// Whether `expected` occurs in `log` in this order; the other messages a change brings (the
// size limits asked, the frame computed, painting) are not this test's concern.
::testing::AssertionResult ContainsInOrder(const std::vector<Logged>& log, const std::vector<UINT>& expected)
{
    std::size_t next = 0;
    for (const Logged& entry : log) {
        if (next < expected.size() && entry.message == expected[next]) {
            ++next;
        }
    }
    if (next == expected.size()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "message " << expected[next] << " (position " << next << ") missing";
}

// The recorded window has no menu: its client area lies 4 pixels inside the frame at the
// sides and bottom, 4 + 18 below its top.
constexpr int kSide = 4;
constexpr int kTop = 4 + 18;

class DisplayReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRecordingClass();
        window_ = CreateRecordedWindow(30, 30, 264, 226);  // client 256 x 200 at (34, 52)
        ASSERT_NE(window_, nullptr);
        ShowWindow(window_, SW_SHOWNORMAL);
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

    HWND window_ = nullptr;
};

TEST_F(DisplayReports, AMoveOrASizeBecomesTheFrameAroundTheClientArea)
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
        EXPECT_EQ(Find(log, WM_MOVE) != nullptr, c.moves);
        EXPECT_EQ(Find(log, WM_SIZE) != nullptr, c.sizes);
        if (!c.moves && !c.sizes) {
            EXPECT_EQ(Find(log, WM_WINDOWPOSCHANGED), nullptr);
            continue;
        }
        // As when the user drags the frame on Win32: inside the size-move loop, WM_MOVE and
        // WM_SIZE from WM_WINDOWPOSCHANGED.
        EXPECT_TRUE(ContainsInOrder(log, {WM_ENTERSIZEMOVE, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                                          c.moves ? UINT{WM_MOVE} : UINT{WM_SIZE}, WM_EXITSIZEMOVE}));
        if (c.moves) {
            const Logged* move = Find(log, WM_MOVE);
            EXPECT_EQ(static_cast<short>(LOWORD(move->lParam)), frame.left + kSide);
            EXPECT_EQ(static_cast<short>(HIWORD(move->lParam)), frame.top + kTop);
        }
        if (c.sizes) {
            const Logged* size = Find(log, WM_SIZE);
            EXPECT_EQ(size->wParam, WPARAM{SIZE_RESTORED});
            EXPECT_EQ(LOWORD(size->lParam), frame.right - frame.left - 2 * kSide);
            EXPECT_EQ(HIWORD(size->lParam), frame.bottom - frame.top - kTop - kSide);
        }
    }
}

TEST_F(DisplayReports, MaximisingByTheDisplayGivesTheMaximisedSizeAndUndoingItTheRestoredOne)
{
    auto log = Report(ClientAreaSeen{POINT{1, 40}, SIZE{1278, 960}, true});
    const Logged* size = Find(log, WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->wParam, WPARAM{SIZE_MAXIMIZED});
    EXPECT_EQ(LOWORD(size->lParam), 1278);
    EXPECT_EQ(HIWORD(size->lParam), 960);
    EXPECT_EQ(Find(log, WM_ENTERSIZEMOVE), nullptr) << "maximising is no drag";

    log = Report(ClientAreaSeen{POINT{34, 52}, SIZE{256, 200}, false});
    size = Find(log, WM_SIZE);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->wParam, WPARAM{SIZE_RESTORED});
    EXPECT_EQ(LOWORD(size->lParam), 256);
    EXPECT_EQ(HIWORD(size->lParam), 200);
    EXPECT_EQ(Frame().left, 30);
    EXPECT_EQ(Frame().top, 30);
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
