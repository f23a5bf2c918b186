// A window's menu bar from its class's menu resource: the handle, the state calls through it,
// the room it takes, and what choosing an item sends.
#include <windows.h>

#include "command_ids.h"
#include "message_sequence.h"
#include "testing/testing.h"
#include "user32/windows_internal.h"

namespace {

using namespace layer_test;

// Gives each test its own window whose menu bar comes from the class resource. The menu handle
// belongs to that window, so it is valid only while the window exists.
class WindowMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRecordingClass(IDR_MAINMENU);
        window = CreateRecordedWindow(30, 30, 264, 245);
        ASSERT_NE(window, nullptr);
        menu = GetMenu(window);
        ASSERT_NE(menu, nullptr);
    }

    HWND window = nullptr;
    HMENU menu = nullptr;
};

TEST_F(WindowMenu, TheBarComesFromTheClassAndTakesOneLine)
{
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    HMENU options = GetSubMenu(menu, 0);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(GetMenuItemCount(options), 6);
    EXPECT_EQ(GetMenuItemID(menu, 1), UINT{IDM_EXIT});
    EXPECT_EQ(GetMenuItemID(menu, 0), UINT(-1));  // a pop-up has no command
    char text[32];
    // The lookup starts at the bar but finds an item inside the pop-up, because MF_BYCOMMAND
    // searches submenus too. The result counts characters without the terminating null.
    EXPECT_EQ(GetMenuStringA(menu, IDM_MMX_OPTIMIZED, text, sizeof text, MF_BYCOMMAND), 13);
    EXPECT_STREQ(text, "MMX Optimized");

    RECT client;
    GetClientRect(window, &client);
    // The client size is the outer size less the frame, caption and bar: 264 - 2*4 = 256 wide, and
    // 245 - 4 - 18 - 19 - 4 = 200 high.
    EXPECT_EQ(client.right, 256);
    EXPECT_EQ(client.bottom, 200);
}

TEST_F(WindowMenu, TheDisplayIsToldToShowTheBarAboveTheClientArea)
{
    winlayer::Placement placement;
    {
        // The record is read only under the layer lock. The placement is copied out, so the checks
        // below run after the lock is released.
        auto lock = winlayer::LockLayer();
        const winlayer::Window* record = winlayer::FindWindowRecord(lock, window);
        ASSERT_NE(record, nullptr);
        placement = winlayer::PlacementOf(*record, 0);
    }
    // The client area starts at 71 and the shown area at 52; the 19 between them is the bar.
    EXPECT_EQ(placement.client.top, 30 + 4 + 18 + 19);
    EXPECT_EQ(placement.shown.top, 30 + 4 + 18);
    EXPECT_EQ(placement.MenuBarHeight(), GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(placement.shown.left, placement.client.left);
    EXPECT_EQ(placement.shown.bottom, placement.client.bottom);
}

TEST_F(WindowMenu, StateCallsReturnThePreviousStateOrMinusOne)
{
    // The template starts this item checked. The second call reports unchecked, which proves that
    // the first one took effect.
    EXPECT_EQ(CheckMenuItem(menu, IDM_OPTIMAL_SIZE, MF_BYCOMMAND | MF_UNCHECKED), DWORD{MF_CHECKED});
    EXPECT_EQ(CheckMenuItem(menu, IDM_OPTIMAL_SIZE, MF_BYCOMMAND | MF_UNCHECKED), DWORD{MF_UNCHECKED});
    EXPECT_EQ(GetMenuState(menu, IDM_OPTIMAL_SIZE, MF_BYCOMMAND) & MF_CHECKED, 0u);

    EXPECT_EQ(EnableMenuItem(menu, IDM_CPU, MF_BYCOMMAND | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, IDM_CPU, MF_BYCOMMAND | MF_GRAYED), MF_DISABLED);
    // Graying replaces the disabled flag instead of adding to it, so only MF_GRAYED remains under
    // this mask.
    EXPECT_EQ(GetMenuState(menu, IDM_CPU, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED), UINT{MF_GRAYED});
    // The check mark from the template is still there.
    EXPECT_NE(GetMenuState(menu, IDM_CPU, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // No such item, or no menu at all: -1 and nothing changes.
    EXPECT_EQ(CheckMenuItem(menu, 12345, MF_BYCOMMAND | MF_CHECKED), DWORD(-1));
    EXPECT_EQ(EnableMenuItem(menu, 12345, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(CheckMenuItem(nullptr, IDM_OPTIMAL_SIZE, MF_BYCOMMAND | MF_CHECKED), DWORD(-1));
    EXPECT_EQ(EnableMenuItem(nullptr, IDM_OPTIMAL_SIZE, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_EQ(GetMenuState(menu, IDM_OPTIMAL_SIZE, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(WindowMenu, ChoosingAnItemPostsItsCommandUnlessItIsDisabledOrGrayed)
{
    EnableMenuItem(menu, IDM_CPU, MF_BYCOMMAND | MF_DISABLED);
    EnableMenuItem(menu, IDM_MMX, MF_BYCOMMAND | MF_GRAYED);
    struct Case {
        UINT command;
        bool sent;
    } const cases[] = {{IDM_EXIT, true}, {IDM_OPTIMAL_SIZE, true}, {IDM_CPU, false}, {IDM_MMX, false}, {777, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Empties the log so that each case sees only its own messages.
        Log().Take();
        winlayer::testing::ChooseMenuItem(window, c.command);
        // The command is posted, not sent, so it reaches the window procedure only once the queue
        // is pumped.
        Pump();
        std::vector<Expected> table;
        if (c.sent) {
            table.push_back({WM_COMMAND, posted | wparam | lparam, MAKEWPARAM(c.command, 0), 0});
        }
        // For a refused command the table is still empty, so any logged message fails the case.
        EXPECT_SEQUENCE(Log().Take(), table);
    }
}

TEST_F(WindowMenu, TheMenuGoesWithTheWindow)
{
    DestroyWindow(window);
    // The handle saved in SetUp is now stale, and calls through it report -1.
    EXPECT_EQ(GetMenuItemCount(menu), -1);
    EXPECT_EQ(CheckMenuItem(menu, IDM_OPTIMAL_SIZE, MF_BYCOMMAND), DWORD(-1));
}

}  // namespace
