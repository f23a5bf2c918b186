// The menu loop as the window procedure sees it: the exact messages, in order, for the ways a
// user works the program's menu with the keyboard and the mouse, and what the display is told
// to show meanwhile.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "command_ids.h"
#include "message_sequence.h"
#include "testing/testing.h"
#include "user32/input.h"
#include "user32/menu_loop.h"

namespace {

using namespace layer_test;
namespace user = winlayer::testing;

constexpr WPARAM kHilite = MF_HILITE;
// Bit 29 of a key message's lParam is the context code, set while Alt is held. F10 arrives as a
// system key without it, which is why F10Opens leaves it out.
constexpr LPARAM kAltDown = LPARAM{1} << 29;
// Bits 30 and 31 together, the key was down before and is now going up, which is how a release
// looks in lParam.
constexpr LPARAM kRelease = LPARAM{3} << 30;

// Each test queues input through the user:: helpers, lets Pump run it through the window
// procedure, then compares the recorded messages with a list put together from the helpers below.
// The menu loop runs inside Pump: it starts while F10's or Alt's release or a press on the bar is
// being handled, and takes the following input itself, so those keys leave no key messages in the
// log.
class MenuLoop : public ::testing::Test {
protected:
    // The display is chosen before any window exists, and the class brings the menu, so GetMenu
    // has something to return once the window is created. Both checks are fatal because the tests
    // below use these handles without looking at them again.
    void SetUp() override
    {
        user::UseHeadlessDisplay();
        RegisterRecordingClass(IDR_MAINMENU);
        window = CreateRecordedWindow(30, 30, 264, 245);
        ASSERT_NE(window, nullptr);
        ShowWindow(window, SW_SHOWNORMAL);
        bar = GetMenu(window);
        options = GetSubMenu(bar, 0);
        ASSERT_NE(options, nullptr);
        // As the program's start-up leaves it.
        CheckMenuItem(bar, IDM_CPU, MF_BYCOMMAND | MF_CHECKED);
        // Disabled but not grayed, unlike the three items below. The two states give different
        // WM_MENUSELECT flags: MF_CHECKED | MF_DISABLED here, MF_GRAYED | MF_DISABLED for
        // IDM_CPU_OPTIMIZED.
        EnableMenuItem(bar, IDM_CPU, MF_BYCOMMAND | MF_DISABLED);
        EnableMenuItem(bar, IDM_CPU_OPTIMIZED, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        EnableMenuItem(bar, IDM_MMX_OPTIMIZED, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        EnableMenuItem(bar, IDM_MMX, MF_BYCOMMAND | MF_DISABLED | MF_GRAYED);
        Pump();
        // Throws away what creating and showing the window logged, after Pump has delivered what
        // was still queued. Without this, each expected list would have to begin with those
        // messages.
        Log().Take();
    }

    // Queues a press and a release for each key and returns; nothing is handled until Pump. Once
    // the menu loop runs it reads the rest of the keys, so a key shows up in the log again only
    // from the release of the one that ended the loop.
    void Keys(std::initializer_list<UINT> keys)
    {
        for (UINT key : keys) {
            user::PressKey(window, key);
        }
    }

    // WM_MENUSELECT carries the menu handle in lParam, WM_INITMENU and WM_INITMENUPOPUP in wParam,
    // hence the further cast to WPARAM where these are used there.
    LPARAM Bar() const { return reinterpret_cast<LPARAM>(bar); }
    LPARAM Options() const { return reinterpret_cast<LPARAM>(options); }

    // The keyboard's way in: F10 pressed and released, "Options" highlighted.
    std::vector<Expected> F10Opens() const
    {
        // The low word of 0x00440001 is the repeat count, 1, and bits 16 to 23 are the scan code,
        // 0x44. It is the release that makes the default procedure send SC_KEYMENU, so both key
        // messages come before the loop. The highlight carries position 0 and MF_POPUP, because a
        // pop-up is named by its position in the bar and not by a command.
        return {
            {WM_SYSKEYDOWN, posted | wparam | lparam, VK_F10, 0x00440001},
            {WM_SYSKEYUP, posted | wparam | lparam, VK_F10, 0x00440001 | kRelease},
            {WM_SYSCOMMAND, sent | defwinproc | wparam | lparam, SC_KEYMENU, 0},
            {WM_ENTERMENULOOP, sent | defwinproc | wparam | lparam, FALSE, 0},
            {WM_INITMENU, sent | defwinproc | wparam | lparam, static_cast<WPARAM>(Bar()), 0},
            {WM_MENUSELECT, sent | defwinproc | wparam | lparam, MAKEWPARAM(0, MF_POPUP | kHilite), Bar()},
        };
    }
    Expected OptionsPopupOpens() const
    {
        // The low word of lParam is the pop-up's position in the bar, 0 for "Options"; the high
        // word, FALSE, says it is not the window's system menu.
        return {WM_INITMENUPOPUP, sent | defwinproc | wparam | lparam, static_cast<WPARAM>(Options()),
                MAKELPARAM(0, FALSE)};
    }
    Expected OptionsPopupCloses() const
    {
        return {WM_UNINITMENUPOPUP, sent | defwinproc | wparam | lparam, static_cast<WPARAM>(Options()), 0};
    }
    // low is a command id for an ordinary item but a position for a pop-up, which also needs
    // MF_POPUP in flags. menu is the menu holding the item, so "Options" itself goes with Bar()
    // and its items with Options().
    Expected Selects(UINT low, UINT flags, LPARAM menu) const
    {
        return {WM_MENUSELECT, sent | defwinproc | wparam | lparam, MAKEWPARAM(low, flags), menu};
    }
    static std::vector<Expected> MenuCloses()
    {
        // Flags of 0xFFFF with a null menu are how WM_MENUSELECT reports that the menu has closed.
        // An open pop-up is not covered here: OptionsPopupCloses has to be listed before this.
        return {
            {WM_MENUSELECT, sent | defwinproc | wparam | lparam, MAKEWPARAM(0, 0xFFFF), 0},
            {WM_EXITMENULOOP, sent | defwinproc | wparam | lparam, FALSE, 0},
        };
    }
    // The command is posted, not sent, so it reaches the window after WM_EXITMENULOOP and belongs
    // after MenuCloses in a list. A zero high word and a zero lParam mark it as coming from a
    // menu.
    static Expected Command(UINT id) { return {WM_COMMAND, posted | wparam | lparam, MAKEWPARAM(id, 0), 0}; }
    // Losing activation to another program: a tracked menu is cancelled first, in the loop...
    static Expected CancelsMode() { return {WM_CANCELMODE, sent | defwinproc | wparam | lparam, 0, 0}; }
    // ...then the window is deactivated, no window of this program becoming active.
    static std::vector<Expected> Deactivated()
    {
        return {
            {WM_NCACTIVATE, sent | wparam | lparam, FALSE, 0},
            {WM_ACTIVATE, sent | wparam | lparam, WA_INACTIVE, 0},
            {WM_ACTIVATEAPP, sent | wparam, FALSE},
            {WM_KILLFOCUS, sent | wparam, 0},
        };
    }
    static Expected KeyUp(UINT key) { return {WM_KEYUP, posted | wparam, key}; }

    // Strings the parts together in the order given. Single messages have to be wrapped in braces
    // to make a part of their own.
    static std::vector<Expected> Join(std::initializer_list<std::vector<Expected>> parts)
    {
        std::vector<Expected> all;
        for (const auto& part : parts) {
            all.insert(all.end(), part.begin(), part.end());
        }
        return all;
    }

    // A copy of what the display was last told, so it stays as it was while the menu moves on. It
    // reads through user::Shown without checking for an empty result, so call it only while the
    // window is on display.
    winlayer::MenuTracking Tracking() const { return user::Shown(window)->menu; }

    HWND window = nullptr;
    HMENU bar = nullptr;
    HMENU options = nullptr;
};

TEST_F(MenuLoop, F10RightEnterChoosesExit)
{
    // Right moves the highlight from "Options" to "Exit" without dropping anything, since no
    // pop-up was open. The loop swallows Enter's press, but its release is still queued when the
    // loop ends and goes to the window behind the command.
    Keys({VK_F10, VK_RIGHT, VK_RETURN});
    Pump();
    EXPECT_SEQUENCE(Log().Take(), Join({F10Opens(),
                                        {Selects(IDM_EXIT, kHilite, Bar())},
                                        MenuCloses(),
                                        {Command(IDM_EXIT), KeyUp(VK_RETURN)}}));
    EXPECT_FALSE(Tracking().active);
}

TEST_F(MenuLoop, F10DownUpEnterChoosesOptimalSizeThroughTheWrap)
{
    // Down on "Options" drops the pop-up and highlights its first item at once. SetUp does not
    // check IDM_OPTIMAL_SIZE, so the MF_CHECKED expected for it has to be in the menu already.
    Keys({VK_F10, VK_DOWN, VK_UP, VK_RETURN});
    Pump();
    EXPECT_SEQUENCE(Log().Take(), Join({F10Opens(),
                                        {OptionsPopupOpens(),
                                         Selects(IDM_CPU, MF_CHECKED | MF_DISABLED | kHilite, Options()),
                                         // Up from the first item wraps past the separator.
                                         Selects(IDM_OPTIMAL_SIZE, MF_CHECKED | kHilite, Options()),
                                         OptionsPopupCloses()},
                                        MenuCloses(),
                                        {Command(IDM_OPTIMAL_SIZE), KeyUp(VK_RETURN)}}));
}

TEST_F(MenuLoop, LeftAndRightWrapAlongTheBarAndKeepThePopUpDropped)
{
    // Right from the open pop-up to "Exit", which has none; Right again wraps to "Options",
    // whose pop-up opens again with its first item.
    Keys({VK_F10, VK_RETURN, VK_RIGHT, VK_RIGHT, VK_LEFT, VK_ESCAPE});
    Pump();
    EXPECT_SEQUENCE(Log().Take(), Join({F10Opens(),
                                        {OptionsPopupOpens(),
                                         Selects(IDM_CPU, MF_CHECKED | MF_DISABLED | kHilite, Options()),
                                         OptionsPopupCloses(), Selects(IDM_EXIT, kHilite, Bar()),
                                         Selects(0, MF_POPUP | kHilite, Bar()), OptionsPopupOpens(),
                                         Selects(IDM_CPU, MF_CHECKED | MF_DISABLED | kHilite, Options()),
                                         OptionsPopupCloses(), Selects(IDM_EXIT, kHilite, Bar())},
                                        MenuCloses(),
                                        {KeyUp(VK_ESCAPE)}}));
}

TEST_F(MenuLoop, EnterOnAGrayedOrDisabledItemDoesNothing)
{
    // CPU is disabled, CPU Optimized grayed: Enter on either leaves the pop-up open.
    Keys({VK_F10, VK_DOWN, VK_RETURN, VK_DOWN, VK_RETURN, VK_ESCAPE, VK_ESCAPE});
    Pump();
    EXPECT_SEQUENCE(Log().Take(), Join({F10Opens(),
                                        {OptionsPopupOpens(),
                                         Selects(IDM_CPU, MF_CHECKED | MF_DISABLED | kHilite, Options()),
                                         Selects(IDM_CPU_OPTIMIZED, MF_GRAYED | MF_DISABLED | kHilite, Options()),
                                         OptionsPopupCloses()},
                                        MenuCloses(),
                                        {KeyUp(VK_ESCAPE)}}));
}

TEST_F(MenuLoop, DownAndUpOnExitInTheBarDoNothingAndEnterChoosesIt)
{
    // Left wraps from "Options" at position 0 to "Exit". Down and Up have no pop-up to open there
    // and add nothing to the log, not even a repeated highlight.
    Keys({VK_F10, VK_LEFT, VK_DOWN, VK_UP, VK_RETURN});
    Pump();
    EXPECT_SEQUENCE(Log().Take(), Join({F10Opens(),
                                        {Selects(IDM_EXIT, kHilite, Bar())},
                                        MenuCloses(),
                                        {Command(IDM_EXIT), KeyUp(VK_RETURN)}}));
}

TEST_F(MenuLoop, AltAloneEntersAndAltAgainLeaves)
{
    // The first press and release both reach the window, and the release opens the menu. The
    // second press is read by the loop and ends it, so the window then sees a release whose press
    // it never got, and must not take that for another Alt alone.
    Keys({VK_MENU, VK_MENU});
    Pump();
    EXPECT_SEQUENCE(Log().Take(),
                    {
                        {WM_SYSKEYDOWN, posted | wparam | lparam, VK_MENU, 0x00380001 | kAltDown},
                        {WM_SYSKEYUP, posted | wparam | lparam, VK_MENU, 0x00380001 | kRelease},
                        {WM_SYSCOMMAND, sent | defwinproc | wparam | lparam, SC_KEYMENU, 0},
                        {WM_ENTERMENULOOP, sent | defwinproc | wparam, FALSE},
                        {WM_INITMENU, sent | defwinproc | wparam, static_cast<WPARAM>(Bar())},
                        Selects(0, MF_POPUP | kHilite, Bar()),
                        {WM_MENUSELECT, sent | defwinproc | wparam | lparam, MAKEWPARAM(0, 0xFFFF), 0},
                        {WM_EXITMENULOOP, sent | defwinproc | wparam, FALSE},
                        // The loop took the second press: its release opens nothing.
                        {WM_SYSKEYUP, posted | wparam, VK_MENU},
                    });
}

// A press of another key while Alt is down makes the later release of Alt an ordinary one: no
// WM_SYSCOMMAND may follow it.
TEST_F(MenuLoop, AltWithAnotherKeyBetweenOpensNothing)
{
    const LPARAM down = 0x00380001 | kAltDown;
    // Sent by hand because Keys pairs each press with its own release and could not put X between
    // Alt's two messages. SendMessageA returns once the window has handled the message, so no Pump
    // is needed, and since nothing passes through TranslateMessage there is no WM_SYSCHAR for X.
    SendMessageA(window, WM_SYSKEYDOWN, VK_MENU, down);
    SendMessageA(window, WM_SYSKEYDOWN, 'X', 0x002D0001 | kAltDown);
    SendMessageA(window, WM_SYSKEYUP, 'X', 0x002D0001 | kAltDown | kRelease);
    SendMessageA(window, WM_SYSKEYUP, VK_MENU, 0x00380001 | kRelease);
    EXPECT_SEQUENCE(Log().Take(), {
                                      {WM_SYSKEYDOWN, sent | wparam, VK_MENU},
                                      {WM_SYSKEYDOWN, sent | wparam, 'X'},
                                      {WM_SYSKEYUP, sent | wparam, 'X'},
                                      {WM_SYSKEYUP, sent | wparam, VK_MENU},
                                  });
}

TEST_F(MenuLoop, EscapeAfterAMouseOpenBacksOutOneLevelAtATime)
{
    // The press already opens the pop-up, and the release over the same item leaves it open.
    // Unlike the keyboard, the mouse opens it with no item highlighted, so no item of Options() is
    // reported. The hit-test code is added into the low bits of SC_MOUSEMENU.
    user::PressOnMenuBar(window, 0);
    user::ReleaseOnMenuBar(window, 0);
    Keys({VK_ESCAPE, VK_ESCAPE, VK_ESCAPE});
    Pump();
    EXPECT_SEQUENCE(Log().Take(),
                    Join({{{WM_NCLBUTTONDOWN, posted | wparam, HTMENU},
                           {WM_SYSCOMMAND, sent | defwinproc | wparam, SC_MOUSEMENU + HTMENU},
                           {WM_ENTERMENULOOP, sent | defwinproc | wparam, FALSE},
                           {WM_INITMENU, sent | defwinproc | wparam, static_cast<WPARAM>(Bar())},
                           Selects(0, MF_POPUP | kHilite | MF_MOUSESELECT, Bar()), OptionsPopupOpens(),
                           // The first Escape closes the pop-up; "Options" stays highlighted.
                           OptionsPopupCloses()},
                          // The second leaves the menu.
                          MenuCloses(),
                          // The third reaches the window.
                          {KeyUp(VK_ESCAPE),
                           {WM_KEYDOWN, posted | wparam, VK_ESCAPE},
                           {WM_CHAR, posted | wparam, 0x1B},
                           KeyUp(VK_ESCAPE)}}));
}

TEST_F(MenuLoop, HotTrackingHighlightsItemsAndSwitchesPopUps)
{
    std::vector<winlayer::MenuTracking> shown;  // what the display showed at each highlight
    // Takes a snapshot while each WM_MENUSELECT is being handled and returns false, so the message
    // still gets its usual handling. It shows what the display knew at that very moment, which the
    // message log alone cannot tell.
    Override() = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_MENUSELECT) {
            shown.push_back(Tracking());
        }
        return false;
    };
    user::PressOnMenuBar(window, 0);
    user::ReleaseOnMenuBar(window, 0);
    user::MoveOverPopup(window, 0);
    user::MoveOverPopup(window, 0);  // no change, no message
    // Position 5 in the pop-up is IDM_OPTIMAL_SIZE; the jump from 0 reports only the item arrived
    // at, none of those between.
    user::MoveOverPopup(window, 5);
    user::MoveOutsideMenu(window);  // off the items: "Options" is the highlight again
    user::MoveOverMenuBar(window, 1);
    user::MoveOverMenuBar(window, 0);  // the pop-ups stay dropped: "Options" opens again
    // Closes the pop-up and then the whole menu. The loop takes the press, so the window gets no
    // message for it.
    user::PressOutsideMenu(window);
    Pump();
    // The hook refers to the local vector shown, so it has to be removed before this test returns.
    Override() = nullptr;
    const WPARAM mouse = kHilite | MF_MOUSESELECT;
    EXPECT_SEQUENCE(Log().Take(), Join({{{WM_NCLBUTTONDOWN, posted | wparam, HTMENU},
                                         {WM_SYSCOMMAND, sent | defwinproc | wparam, SC_MOUSEMENU + HTMENU},
                                         {WM_ENTERMENULOOP, sent | defwinproc},
                                         {WM_INITMENU, sent | defwinproc},
                                         Selects(0, MF_POPUP | mouse, Bar()), OptionsPopupOpens(),
                                         Selects(IDM_CPU, MF_CHECKED | MF_DISABLED | mouse, Options()),
                                         Selects(IDM_OPTIMAL_SIZE, MF_CHECKED | mouse, Options()),
                                         Selects(0, MF_POPUP | mouse, Bar()),
                                         OptionsPopupCloses(), Selects(IDM_EXIT, mouse, Bar()),
                                         Selects(0, MF_POPUP | mouse, Bar()), OptionsPopupOpens(),
                                         OptionsPopupCloses()},
                                        MenuCloses()}));
    using winlayer::MenuTracking;
    // One entry for each of the seven highlights: whether the menu is active, the position in the
    // bar, whether the pop-up is open, and the position in it, -1 for none. The first and sixth
    // still show the pop-up closed, because the highlight is reported before it opens. The last is
    // the closing WM_MENUSELECT, by which time the state is already cleared.
    const std::vector<MenuTracking> expected = {
        MenuTracking{true, 0, false, -1}, MenuTracking{true, 0, true, 0}, MenuTracking{true, 0, true, 5},
        MenuTracking{true, 0, true, -1},  MenuTracking{true, 1, false, -1}, MenuTracking{true, 0, false, -1}, MenuTracking{}};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(Tracking().active);
}

TEST_F(MenuLoop, AClickOnExitChoosesItAndAReleaseOnAGrayedItemDoesNothing)
{
    user::PressOnMenuBar(window, 0);
    // Press on the bar, drag, release on an item: this would choose an enabled one. Here the item
    // is highlighted and nothing else happens.
    user::ReleaseOnPopup(window, 1);  // CPU Optimized, grayed: the pop-up stays open
    // The loop is still running and takes this press, so there is no second WM_NCLBUTTONDOWN. The
    // press closes the pop-up and highlights "Exit"; the release below chooses it.
    user::PressOnMenuBar(window, 1);
    user::ReleaseOnMenuBar(window, 1);
    Pump();
    const WPARAM mouse = kHilite | MF_MOUSESELECT;
    EXPECT_SEQUENCE(Log().Take(), Join({{{WM_NCLBUTTONDOWN, posted | wparam, HTMENU},
                                         {WM_SYSCOMMAND, sent | defwinproc | wparam, SC_MOUSEMENU + HTMENU},
                                         {WM_ENTERMENULOOP, sent | defwinproc},
                                         {WM_INITMENU, sent | defwinproc},
                                         Selects(0, MF_POPUP | mouse, Bar()), OptionsPopupOpens(),
                                         Selects(IDM_CPU_OPTIMIZED, MF_GRAYED | MF_DISABLED | mouse, Options()),
                                         OptionsPopupCloses(), Selects(IDM_EXIT, mouse, Bar())},
                                        MenuCloses(),
                                        {Command(IDM_EXIT)}}));
}

TEST_F(MenuLoop, MessagesSentFromAnotherThreadAreHandledWhileTheMenuIsOpen)
{
    // The render thread sets the caption while the user has the menu open.
    std::atomic<bool> captionSet{false};
    // Captures by reference, so the thread has to be joined before captionSet and the fixture's
    // window go away.
    std::thread other([&] {
        auto open = [&] {
            // Shown may give nothing, so this checks before it reads, where Tracking would not.
            auto shown = user::Shown(window);
            return shown && shown->menu.active;
        };
        while (!open()) {
            std::this_thread::yield();
        }
        // SendMessageA blocks until the window's own thread has handled the message, and that
        // thread is inside the menu loop. If the loop did not deal with sent messages, this call
        // would not return, Escape would never be pressed and the test would hang.
        SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Plasma 256x200  60 FPS"));
        captionSet = true;
        user::PressKey(window, VK_ESCAPE);
    });
    Keys({VK_F10});
    Pump();  // returns once the other thread's Escape has ended the menu loop
    other.join();
    Pump();  // the Escape's release, which the other thread may have queued after Pump looked
    EXPECT_TRUE(captionSet);
    EXPECT_EQ(user::Shown(window)->title, "Plasma 256x200  60 FPS");
    EXPECT_SEQUENCE(Log().Take(), Join({F10Opens(),
                                        {{WM_SETTEXT, sent | defwinproc}},
                                        MenuCloses(),
                                        {KeyUp(VK_ESCAPE)}}));
}

TEST_F(MenuLoop, TheLoopEndsWhenTheWindowGoes)
{
    // The close request is posted as the loop starts, so the loop finds it in the queue. Its
    // default handling destroys the window while the menu is still being tracked.
    Override() = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_ENTERMENULOOP) {
            PostMessageA(window, WM_CLOSE, 0, 0);  // the loop dispatches it
        }
        return false;
    };
    Keys({VK_F10});
    // No Escape is queued, so returning from here already shows that the loop noticed the window
    // was gone.
    Pump();
    Override() = nullptr;
    EXPECT_FALSE(IsWindow(window));
    const auto log = Log().Take();
    ASSERT_FALSE(log.empty());
    // WM_NCDESTROY is the last message a window gets. Tracking is not used in this test, since the
    // window it reads has been destroyed.
    EXPECT_EQ(log.back().message, UINT{WM_NCDESTROY});
    EXPECT_EQ(Find(log, WM_EXITMENULOOP), nullptr);  // nothing more is sent to a window that is gone
}

TEST_F(MenuLoop, TheQuitMessageEndsTheLoopAndIsLeftForTheProgramsLoop)
{
    Override() = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
        if (message == WM_ENTERMENULOOP) {
            PostQuitMessage(3);
        }
        return false;
    };
    Keys({VK_F10});
    MSG message;
    // A loop written out here, since the test has to see WM_QUIT itself. GetMessageA returns 0 for
    // it and leaves the exit code, 3, in wParam. Were the menu loop to keep WM_QUIT for itself,
    // this would wait forever.
    while (GetMessageA(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        Dispatch(message);
    }
    Override() = nullptr;
    EXPECT_EQ(message.wParam, WPARAM{3});
    EXPECT_EQ(Count(Log().Take(), WM_EXITMENULOOP), 1);
    EXPECT_FALSE(Tracking().active);
}

TEST_F(MenuLoop, DeactivationAndActivationAtRestAreWin32sMessagesOnceEach)
{
    // The repeated calls must add nothing, so each list below holds one set of messages for two
    // calls. WM_SETFOCUS is the one message here that comes out of the default handling, of
    // WM_ACTIVATE; its wParam of 0 says no window lost the focus.
    winlayer::input::WindowDeactivated(window);
    winlayer::input::WindowDeactivated(window);  // not active any more: nothing
    Pump();
    EXPECT_SEQUENCE(Log().Take(), Deactivated());
    winlayer::input::WindowActivated(window);
    winlayer::input::WindowActivated(window);  // active already: nothing
    Pump();
    EXPECT_SEQUENCE(Log().Take(), {
                                      {WM_ACTIVATEAPP, sent | wparam, TRUE},
                                      {WM_NCACTIVATE, sent | wparam, TRUE},
                                      {WM_ACTIVATE, sent | wparam | lparam, WA_ACTIVE, 0},
                                      {WM_SETFOCUS, sent | defwinproc | wparam, 0},
                                  });
}

TEST_F(MenuLoop, LosingActivationEndsTheMenuBeforeTheWindowIsDeactivated)
{
    struct Case {
        const char* what;
        // Refers to its elements without owning them. They live as long as cases because the
        // braces initialise it in place; a Case built elsewhere and copied in would be left
        // pointing at nothing.
        std::initializer_list<UINT> keys;
        std::vector<Expected> whileTracked;  // after F10 opened the menu
    } const cases[] = {
        {"with Options highlighted", {VK_F10}, {CancelsMode()}},
        {"with its pop-up open",
         {VK_F10, VK_DOWN},
         {OptionsPopupOpens(), Selects(IDM_CPU, MF_CHECKED | MF_DISABLED | kHilite, Options()), CancelsMode(),
          OptionsPopupCloses()}},
    };
    // Two Escapes, the user's next keys, follow: they reach the window once the loop has ended
    // (and, were it still running, would end it instead of leaving the test waiting).
    const std::vector<Expected> escapes = {{WM_KEYDOWN, posted | wparam, VK_ESCAPE}, {WM_CHAR, posted | wparam, 0x1B},
                                           KeyUp(VK_ESCAPE), {WM_KEYDOWN, posted | wparam, VK_ESCAPE},
                                           {WM_CHAR, posted | wparam, 0x1B}, KeyUp(VK_ESCAPE)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keys(c.keys);
        // Called before Pump, so it has to wait its turn behind the keys: the menu opens first and
        // is then cancelled. In the second case WM_CANCELMODE comes before the pop-up closes.
        winlayer::input::WindowDeactivated(window);
        Keys({VK_ESCAPE, VK_ESCAPE});
        Pump();
        EXPECT_SEQUENCE(Log().Take(), Join({F10Opens(), c.whileTracked, MenuCloses(), Deactivated(), escapes}));
        EXPECT_FALSE(Tracking().active);
        // Makes the window active again for the next case; deactivating a window that is not
        // active does nothing. The messages this gives are dropped below.
        winlayer::input::WindowActivated(window);
        Pump();
        Log().Take();
    }
}

TEST_F(MenuLoop, AMoveOrSizeOfTheWindowEndsTheMenuBeforeTheWindowChanges)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, as none of the lambdas captures anything. The first
        // two give the display's change as a position alone and as a size alone.
        void (*change)(HWND window);
    } const cases[] = {
        {"moved by the display",
         [](HWND window) { winlayer::input::ClientAreaChanged(window, {POINT{300, 200}, std::nullopt, std::nullopt}); }},
        {"sized by the display",
         [](HWND window) { winlayer::input::ClientAreaChanged(window, {std::nullopt, SIZE{400, 300}, std::nullopt}); }},
        {"its frame dragged", [](HWND window) { winlayer::input::FrameDragged(window, 420, 330); }},
        {"dragged by its caption", [](HWND window) { winlayer::input::CaptionDragged(window, 200, 150); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keys({VK_F10, VK_DOWN});
        c.change(window);
        // The user's next keys: were the loop still running, they would end it, not leave the
        // test waiting.
        Keys({VK_ESCAPE, VK_ESCAPE});
        Pump();
        const std::vector<Logged> log = Log().Take();
        // The pop-up closes, and the loop ends, before the window is told of its new place.
        const std::vector<UINT> order{WM_CANCELMODE, WM_UNINITMENUPOPUP, WM_EXITMENULOOP, WM_WINDOWPOSCHANGING};
        // Positions in the log, compared only with one another, because the messages around them
        // differ from case to case. With the pop-up open, F10Opens takes 0 to 5 and the opening
        // and first highlight 6 and 7; if the menu then ends as on deactivation, the first three
        // are at 8, 9 and 11.
        std::vector<std::ptrdiff_t> at;
        for (const UINT message : order) {
            const Logged* found = Find(log, message);
            // Fatal, because the next line subtracts from the pointer found, which would mean
            // nothing for null.
            ASSERT_NE(found, nullptr) << MessageName(message) << " is missing";
            at.push_back(found - log.data());
        }
        EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << "the menu ended after the window changed";
        EXPECT_FALSE(Tracking().active);
        EXPECT_FALSE(user::Shown(window)->menu.popupOpen);
    }
}

TEST(MenuSpot, ARoundTripThroughTheThirtyTwoBitsOfAnLParamInEveryBuild)
{
    using winlayer::input::MenuSpot;
    using Where = MenuSpot::Where;
    for (const Where where : {Where::Bar, Where::Popup, Where::Outside}) {
        // -1 has all its bits set and would spill into the neighbouring fields if it were packed
        // unmasked. The largest value, kSpotField - 1, must still come back as itself and not as
        // -1.
        for (const int position : {-1, 0, 5, int{winlayer::kSpotField} - 1}) {
            for (const int popupOf : {-1, 0, 1, int{winlayer::kSpotField} - 1}) {
                const LPARAM packed = winlayer::EncodeMenuSpot(MenuSpot{where, position, popupOf});
                // The web build's LPARAM is 32 bits wide: nothing may lie above them.
                EXPECT_EQ(static_cast<std::uint64_t>(packed) >> 32, 0u);
                const MenuSpot back = winlayer::DecodeMenuSpot(packed);
                EXPECT_EQ(back.where, where);
                EXPECT_EQ(back.position, position);
                EXPECT_EQ(back.popupOf, popupOf);
            }
        }
    }
}

}  // namespace
