// The messages a window gets, and in which order, as it is created, shown, moved, minimised,
// closed and destroyed; and what the default procedure does with them.
#include <windows.h>

#include "message_sequence.h"
#include "user32/input.h"
#include "user32/menu_constants.h"
#include "user32/windows_internal.h"

namespace {

using namespace layer_test;

// CreateWindowExA of an overlapped window without WS_VISIBLE: no WM_SIZE yet.
const std::vector<Expected> kCreation = {
    {WM_GETMINMAXINFO, sent},
    {WM_NCCREATE, sent},
    {WM_NCCALCSIZE, sent | wparam, FALSE},
    {WM_CREATE, sent},
};

// The first ShowWindow of a hidden window of 264 x 226 at (30, 30), the first active one.
// (Win32 sends the WM_SIZE and WM_MOVE from DefWindowProcA's WM_WINDOWPOSCHANGED; the layer
// sends them itself after the first showing, without the default procedure.)
const std::vector<Expected> kFirstShow = {
    {WM_SHOWWINDOW, sent | wparam, TRUE},
    {WM_WINDOWPOSCHANGING, sent},
    {WM_ACTIVATEAPP, sent | wparam, TRUE},
    {WM_NCACTIVATE, sent | wparam, TRUE},
    {WM_ACTIVATE, sent | wparam, WA_ACTIVE},
    {WM_SETFOCUS, sent | defwinproc},
    {WM_WINDOWPOSCHANGED, sent},
    {WM_SIZE, sent | wparam, SIZE_RESTORED},
    {WM_MOVE, sent},
};

// The tests share one log: Log().Take() returns what was recorded and empties it, so a Take()
// whose result is dropped marks the point from which messages count.
class WindowMessages : public ::testing::Test {
protected:
    void SetUp() override { RegisterRecordingClass(); }
};

TEST_F(WindowMessages, CreationSendsTheCreationMessagesInOrderAndNoSize)
{
    HWND window = CreateRecordedWindow();
    ASSERT_NE(window, nullptr);
    const auto log = Log().Take();
    EXPECT_SEQUENCE(log, kCreation);

    // The returned length leaves out the terminating null, so "Title" gives 5 although six bytes
    // are written.
    char title[32];
    EXPECT_EQ(GetWindowTextA(window, title, sizeof title), 5);
    EXPECT_STREQ(title, "Title");
}

TEST_F(WindowMessages, OuterSizeMapsToClientSizeThroughTheMetrics)
{
    const int frame = GetSystemMetrics(SM_CXFRAME);
    // The literal sizes used throughout these tests rest on these metrics: 2 * 4 = 8 pixels of
    // frame across, and 2 * 4 + 18 = 26 pixels of frame and caption down.
    EXPECT_EQ(frame, 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 18);
    EXPECT_EQ(GetSystemMetrics(SM_CYMENU), 19);

    HWND window = CreateRecordedWindow(30, 30, 300, 240);
    RECT outer;
    RECT client;
    ASSERT_TRUE(GetWindowRect(window, &outer));
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.top, 30);
    // The outer rectangle holds screen edges, not sizes: 30 + 300 = 330 and 30 + 240 = 270.
    EXPECT_EQ(outer.right, 330);
    EXPECT_EQ(outer.bottom, 270);
    // No menu: frame on every side and the caption on top.
    EXPECT_EQ(client.right, 300 - 2 * 4);
    // A client rectangle starts at (0, 0), so its right and bottom are the client size, here 292 x
    // 214.
    EXPECT_EQ(client.bottom, 240 - 2 * 4 - 18);
}

TEST_F(WindowMessages, FirstShowActivatesThenReportsSizeAndPosition)
{
    HWND window = CreateRecordedWindow();
    Log().Take();
    EXPECT_FALSE(ShowWindow(window, SW_SHOWNORMAL));  // it was hidden
    const auto log = Log().Take();
    EXPECT_SEQUENCE(log, kFirstShow);
    const Logged* size = Find(log, WM_SIZE);
    ASSERT_NE(size, nullptr);
    // WM_SIZE packs the client width in the low word and the height in the high word: 264 - 8 =
    // 256 and 226 - 26 = 200.
    EXPECT_EQ(LOWORD(size->lParam), 264 - 8);
    EXPECT_EQ(HIWORD(size->lParam), 226 - 8 - 18);

    // Showing it again changes nothing and says it was visible.
    EXPECT_TRUE(ShowWindow(window, SW_SHOWNORMAL));
    EXPECT_EQ(Find(Log().Take(), WM_SIZE), nullptr);
}

TEST_F(WindowMessages, StyleVisibleShowsInsideCreation)
{
    HWND window = CreateWindowExA(0, kClassName, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Showing is part of the creation call, so the whole first-show sequence must follow WM_CREATE
    // before the handle is returned. kFirstShow checks only the wParam of WM_SIZE, which is why it
    // also fits this 200 x 200 window.
    std::vector<Expected> created = kCreation;
    created.insert(created.end(), kFirstShow.begin(), kFirstShow.end());
    EXPECT_SEQUENCE(Log().Take(), created);
}

TEST_F(WindowMessages, MoveWindowReportsOnlyWhatChanged)
{
    HWND window = CreateRecordedWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    Log().Take();

    // The cases depend on their order, since each one starts from the rectangle the one before it
    // left. The window begins as 264 x 226 at (30, 30), so "bigger" changes the size alone,
    // "elsewhere" moves it by 20 and 30, "both" returns it to the start and "the same" asks for
    // what it already has.
    struct Case {
        const char* what;
        int x, y, width, height;
        bool moves, sizes;
    } const cases[] = {
        {"bigger", 30, 30, 408, 326, false, true},
        {"elsewhere", 50, 60, 408, 326, true, false},
        {"both", 30, 30, 264, 226, true, true},
        {"the same", 30, 30, 264, 226, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(MoveWindow(window, c.x, c.y, c.width, c.height, TRUE));
        const auto log = Log().Take();
        // These four are expected in each case, even when the rectangle stays the same; only
        // WM_MOVE and WM_SIZE depend on what changed.
        std::vector<Expected> table = {
            {WM_WINDOWPOSCHANGING, sent},
            {WM_GETMINMAXINFO, sent | defwinproc},
            {WM_NCCALCSIZE, sent | wparam, TRUE},
            {WM_WINDOWPOSCHANGED, sent},
        };
        // The default procedure sends WM_MOVE and WM_SIZE while it handles WM_WINDOWPOSCHANGED, so
        // they come after it, with the move first when both apply.
        if (c.moves) {
            table.push_back({WM_MOVE, sent | defwinproc});
        }
        if (c.sizes) {
            // The lParam is the new client size: for 408 x 326 outside it is 400 x 300.
            table.push_back({WM_SIZE, sent | defwinproc | wparam | lparam, SIZE_RESTORED,
                             MAKELPARAM(c.width - 8, c.height - 26)});
        }
        EXPECT_SEQUENCE(log, table);
        RECT outer;
        GetWindowRect(window, &outer);
        EXPECT_EQ(outer.left, c.x);
        EXPECT_EQ(outer.right - outer.left, c.width);
    }
}

TEST_F(WindowMessages, SetWindowPosClampsToTheCoordinateRange)
{
    HWND window = CreateRecordedWindow();
    // Position and size are limited separately, each before the edges are worked out. The left
    // edge goes from -40000 to -32768 and the width from 70000 to 32767. The bottom edge then lies
    // at 32767 + 32767 = 65534, so the sums themselves are not held to the 16-bit range.
    SetWindowPos(window, nullptr, -40000, 40000, 70000, 70000, SWP_NOZORDER | SWP_NOACTIVATE);
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, -32768);
    EXPECT_EQ(outer.top, 32767);
    EXPECT_EQ(outer.right - outer.left, 32767);
    EXPECT_EQ(outer.bottom - outer.top, 32767);
}

TEST_F(WindowMessages, MinimisingReportsZeroSizeAndRestoringBringsTheSizeBack)
{
    HWND window = CreateRecordedWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    Log().Take();

    ShowWindow(window, SW_MINIMIZE);
    auto log = Log().Take();
    // Minimising is reported as SIZE_MINIMIZED with a client size of 0 x 0, and the client
    // rectangle read below must agree with it.
    EXPECT_SEQUENCE(log, {
                             {WM_WINDOWPOSCHANGING, sent},
                             {WM_NCCALCSIZE, sent | wparam, TRUE},
                             {WM_WINDOWPOSCHANGED, sent},
                             {WM_MOVE, sent | defwinproc},
                             {WM_SIZE, sent | defwinproc | wparam | lparam, SIZE_MINIMIZED, 0},
                         });
    EXPECT_TRUE(IsIconic(window));
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 0);
    EXPECT_EQ(client.bottom, 0);

    ShowWindow(window, SW_RESTORE);
    log = Log().Take();
    EXPECT_EQ(Find(log, WM_SIZE)->wParam, WPARAM{SIZE_RESTORED});
    // The restored client size is that of the window before it was minimised, 264 - 8 by 226 - 26,
    // and the outer position must be back at (30, 30) too.
    EXPECT_EQ(LOWORD(Find(log, WM_SIZE)->lParam), 256);
    EXPECT_EQ(HIWORD(Find(log, WM_SIZE)->lParam), 200);
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, 30);
    EXPECT_EQ(outer.top, 30);
    EXPECT_FALSE(IsIconic(window));
}

TEST_F(WindowMessages, CloseDestroysWithDestroyThenNcDestroy)
{
    HWND window = CreateRecordedWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    Log().Take();

    // The default procedure answers WM_CLOSE by destroying the window, so everything after the
    // first entry is nested inside this call and carries the defwinproc flag. The window is hidden
    // first, then loses activation and focus, and only then gets WM_DESTROY. When the call returns
    // the handle is already dead.
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    const auto log = Log().Take();
    EXPECT_SEQUENCE(log, {
                             {WM_CLOSE, sent},
                             {WM_WINDOWPOSCHANGING, sent | defwinproc},
                             {WM_WINDOWPOSCHANGED, sent | defwinproc},
                             {WM_NCACTIVATE, sent | defwinproc | wparam, FALSE},
                             {WM_ACTIVATE, sent | defwinproc | wparam, WA_INACTIVE},
                             {WM_ACTIVATEAPP, sent | defwinproc | wparam, FALSE},
                             {WM_KILLFOCUS, sent | defwinproc},
                             {WM_DESTROY, sent | defwinproc},
                             {WM_NCDESTROY, sent | defwinproc},
                         });
    EXPECT_EQ(Count(log, WM_DESTROY), 1);
    EXPECT_EQ(log.back().message, UINT{WM_NCDESTROY});
    EXPECT_FALSE(IsWindow(window));
    // Nothing reaches a destroyed window.
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(window, WM_USER, 0, 0));
    EXPECT_TRUE(Log().Take().empty());
}

TEST_F(WindowMessages, DestroyWindowOfAHiddenWindowSendsOnlyTheDestroyMessages)
{
    HWND window = CreateRecordedWindow();
    Log().Take();
    EXPECT_TRUE(DestroyWindow(window));
    // A window that was never shown has nothing to hide and no activation or focus to give up, so
    // the position and activation messages seen when a visible window closes are absent. The
    // second DestroyWindow gets a stale handle and must fail.
    EXPECT_EQ(Messages(Log().Take()), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(WindowMessages, ClosingPathsOfTheDefaultProcedure)
{
    struct Case {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool closes;
    } const cases[] = {
        {"system menu Close", WM_SYSCOMMAND, SC_CLOSE, 0, true},
        {"SC_CLOSE with the low bits set", WM_SYSCOMMAND, SC_CLOSE | 0x2, 0, true},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, LPARAM{1} << 29 | 0x3E << 16 | 1, true},
        {"F4 without Alt", WM_SYSKEYDOWN, VK_F4, 0x3E << 16 | 1, false},
        {"Alt+Escape", WM_SYSKEYDOWN, VK_ESCAPE, LPARAM{1} << 29 | 1 << 16 | 1, false},
        {"Escape", WM_KEYDOWN, VK_ESCAPE, 1 << 16 | 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND window = CreateRecordedWindow();
        Log().Take();
        SendMessageA(window, c.message, c.wParam, c.lParam);
        Pump();  // Alt+F4 posts its SC_CLOSE
        EXPECT_EQ(!IsWindow(window), c.closes);
        const auto log = Log().Take();
        EXPECT_EQ(Find(log, WM_CLOSE) != nullptr, c.closes);
        // Cases that do not close leave their window behind, and this removes it; for the others
        // the call just fails on the dead handle. What it logs is dropped by the Take() at the
        // start of the next round.
        DestroyWindow(window);
    }
}

// The close button and the system menu's Close take Win32's two roads to WM_CLOSE.
TEST_F(WindowMessages, TheCloseButtonSendsSysCommandCloseFromTheNonClientClick)
{
    HWND window = CreateRecordedWindow(100, 50, 264, 226);
    Log().Take();
    winlayer::input::CloseClicked(window);
    Pump();
    EXPECT_FALSE(IsWindow(window));
    // The window's right edge is at 100 + 264 = 364, so the point is (351, 63). The 9 is half the
    // caption height of 18, and the 4 is the frame.
    const LPARAM point = MAKELPARAM(100 + 264 - 4 - 9, 50 + 4 + 9);  // the middle of the close button
    // The click arrives through the queue, but the default procedure sends WM_SYSCOMMAND directly
    // and passes the click's point on as its lParam. The window was never shown, so no hiding or
    // deactivation comes before WM_DESTROY.
    EXPECT_SEQUENCE(Log().Take(), {
                                      {WM_NCLBUTTONDOWN, posted | wparam | lparam, winlayer::kHitCloseButton, point},
                                      {WM_SYSCOMMAND, sent | defwinproc | wparam | lparam, SC_CLOSE, point},
                                      {WM_CLOSE, sent | defwinproc},
                                      {WM_DESTROY, sent | defwinproc},
                                      {WM_NCDESTROY, sent | defwinproc},
                                  });
}

TEST_F(WindowMessages, TheSystemMenusCloseRunsTheMenuLoopThenPostsSysCommandClose)
{
    HWND window = CreateRecordedWindow();
    Log().Take();
    winlayer::input::SystemMenuCloseChosen(window);
    Pump();
    EXPECT_FALSE(IsWindow(window));
    // Unlike the close button, the menu posts its command, with an lParam of 0, and only after the
    // menu loop has been left. The default procedure comes in when that posted command is
    // dispatched, which gives the WM_CLOSE.
    EXPECT_SEQUENCE(Log().Take(), {
                                      {WM_ENTERMENULOOP, sent | wparam, FALSE},
                                      {WM_EXITMENULOOP, sent | wparam, FALSE},
                                      {WM_SYSCOMMAND, posted | wparam | lparam, SC_CLOSE, 0},
                                      {WM_CLOSE, sent | defwinproc},
                                      {WM_DESTROY, sent | defwinproc},
                                      {WM_NCDESTROY, sent | defwinproc},
                                  });
}

TEST_F(WindowMessages, SetTextSetsTheCaptionAndReturnsTrue)
{
    HWND window = CreateRecordedWindow();
    EXPECT_EQ(SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Plasma 256x200  63 FPS")), TRUE);
    char text[64];
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 22);
    EXPECT_STREQ(text, "Plasma 256x200  63 FPS");
    EXPECT_EQ(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0), 22);
    // A short buffer gets the start of the text, terminated.
    EXPECT_EQ(GetWindowTextA(window, text, 7), 6);
    EXPECT_STREQ(text, "Plasma");
}

TEST_F(WindowMessages, PaintComesWhileInvalidAndTheDefaultHandlingValidates)
{
    HWND window = CreateRecordedWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    Log().Take();
    UpdateWindow(window);
    auto log = Log().Take();
    // UpdateWindow sends WM_PAINT straight to the window procedure instead of queueing it. The
    // default handling erases the background and validates the window, so the second UpdateWindow
    // and the pump have nothing left to paint.
    EXPECT_SEQUENCE(log, {{WM_PAINT, sent}, {WM_ERASEBKGND, sent | defwinproc}});
    UpdateWindow(window);
    Pump();
    EXPECT_EQ(Find(Log().Take(), WM_PAINT), nullptr);

    InvalidateRect(window, nullptr, FALSE);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT{WM_PAINT});
    EXPECT_EQ(message.hwnd, window);
    // Taking WM_PAINT with PM_REMOVE does not make the window valid; handling it does. Without
    // this dispatch the next peek would return the same paint again.
    DispatchMessageA(&message);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessages, CreateReturningMinusOneFailsTheCreation)
{
    // The result is set for each message, but true is returned for WM_CREATE alone, which confines
    // the -1 to that message and lets WM_NCCREATE succeed.
    Override() = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
        result = -1;
        return message == WM_CREATE;
    };
    EXPECT_EQ(CreateRecordedWindow(), nullptr);
    const auto log = Log().Take();
    std::vector<Expected> failed = kCreation;
    // The window already exists when WM_CREATE refuses it, so it still gets both destroy messages.
    // They come from the creation call itself and not through the default procedure.
    failed.push_back({WM_DESTROY, sent});
    failed.push_back({WM_NCDESTROY, sent});
    EXPECT_SEQUENCE(log, failed);
    // The override is shared state, so it is cleared to let windows created later succeed.
    Override() = nullptr;
}

TEST_F(WindowMessages, QuitComesAfterThePostedMessages)
{
    HWND window = CreateRecordedWindow();
    // The quit request is made first and still comes out last, because WM_QUIT is produced only
    // once the posted messages are gone. GetMessageA returns 0 for it, and its wParam carries the
    // exit code 7.
    PostQuitMessage(7);
    PostMessageA(window, WM_USER + 1, 0, 0);
    PostMessageA(window, WM_USER + 2, 0, 0);
    MSG message;
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, UINT{WM_USER + 1});
    ASSERT_TRUE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, UINT{WM_USER + 2});
    EXPECT_FALSE(GetMessageA(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, UINT{WM_QUIT});
    EXPECT_EQ(message.wParam, WPARAM{7});
}

TEST_F(WindowMessages, PeekingWithoutRemovingRunsNoUserActionAndFiltersHold)
{
    HWND window = CreateRecordedWindow();
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    Log().Take();
    winlayer::input::FrameDragged(window, 300, 250);
    winlayer::input::KeyPressed(window, VK_ESCAPE, false);

    // A look that removes nothing leaves the user's actions queued and the window as it was.
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(Log().Take().empty());
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_NE(frame.right - frame.left, 300);

    // A filtered look gives nothing outside its filter, and what the actions produced waits.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_REMOVE));
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.right - frame.left, 300);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_REMOVE));
    // A pending paint is held to the filter as well, so the next look still finds nothing.
    InvalidateRect(window, nullptr, TRUE);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE));

    // A look without a filter then gets them in order, the paint last.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, UINT{WM_KEYDOWN});
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT{WM_KEYDOWN});
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT{WM_KEYUP});
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT{WM_PAINT});
}

TEST_F(WindowMessages, TranslateMessagePostsTheCharacterOfAKey)
{
    HWND window = CreateRecordedWindow();
    const MSG escape{window, WM_KEYDOWN, VK_ESCAPE, 1 << 16 | 1, 0, {}};
    // The key message is handed over directly and never queued, so the only thing the peek can
    // find is the WM_CHAR posted here. Its wParam is the character code of Escape, 0x1B.
    EXPECT_TRUE(TranslateMessage(&escape));
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, UINT{WM_CHAR});
    EXPECT_EQ(message.wParam, WPARAM{0x1B});

    const MSG other{window, WM_USER, 0, 0, 0, {}};
    EXPECT_FALSE(TranslateMessage(&other));
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowMessages, RegisteringAClassTwiceFails)
{
    WNDCLASSEXA again{};
    again.cbSize = sizeof again;
    again.lpfnWndProc = RecordingProc;
    again.lpszClassName = "layertestclass";  // class names ignore case
    // The structure size is right here, so the name already taken is what makes this fail. Below,
    // the name is new and 40 is less than the size of the structure, so the size is what is
    // refused.
    EXPECT_EQ(RegisterClassExA(&again), 0);
    again.lpszClassName = "Another";
    again.cbSize = 40;
    EXPECT_EQ(RegisterClassExA(&again), 0);
}

TEST_F(WindowMessages, CreationFailsForAnUnknownClassOrMenu)
{
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    EXPECT_EQ(CreateWindowExA(0, kClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr,
                              reinterpret_cast<HMENU>(0x1234), nullptr, nullptr),
              nullptr);
    // Both creations are refused before the window procedure is called, so not even
    // WM_GETMINMAXINFO is logged.
    EXPECT_TRUE(Log().Take().empty());
}

}  // namespace
