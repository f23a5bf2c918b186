/*
 * Steps the render thread by handing it one tick at a time and compares the window's pixels with
 * the effect's field. SetUp has to find the window and the waiting render thread before Start
 * feeds the first tick, and Pass then feeds one for each frame. Start and Pass both wait for the
 * render thread to ask for another tick before they let the window thread go idle, so ShowsField
 * looks at a finished frame.
 */
#include "running_program.h"

#include <algorithm>
#include <cstdio>

#include "effect/pixel_field.h"

namespace plasma_e2e {

using namespace winlayer::testing;

UINT MenuFlags(HWND window, UINT command)
{
    const UINT state = GetMenuState(GetMenu(window), command, MF_BYCOMMAND);
    // GetMenuState answers -1 for an item that does not exist. It is passed on unmasked so that it
    // cannot equal an expected set of flags.
    return state == static_cast<UINT>(-1) ? state : state & (MF_CHECKED | MF_DISABLED | MF_GRAYED);
}

std::uint32_t FieldPixelAt(int column, int lineFromTop)
{
    const int width = static_cast<int>(FieldWidth);
    const int height = static_cast<int>(FieldHeight);
    // Flips the line: in a field of 256 by 200, column 248 of the top line is 199 * 256 + 248 =
    // 51192.
    const int index = (height - 1 - lineFromTop) * width + column;
    return static_cast<std::uint32_t>(PixelField[index]) & 0x00FFFFFFu;
}

::testing::AssertionResult ShowsField(HWND window, int clientWidth, int clientHeight)
{
    const auto shown = Shown(window);
    if (!shown) {
        return ::testing::AssertionFailure() << "the window is not shown";
    }
    const RECT& client = shown->client;  // on the screen
    if (client.right - client.left != clientWidth || client.bottom - client.top != clientHeight) {
        return ::testing::AssertionFailure() << "client area " << client.right - client.left << "x"
                                             << client.bottom - client.top << ", expected " << clientWidth << "x"
                                             << clientHeight;
    }
    // Cuts off only what lies past the right and bottom edges, which is why the client area has to
    // start on the screen.
    const int visibleWidth = std::min<int>(clientWidth, GetSystemMetrics(SM_CXSCREEN) - client.left);
    const int visibleHeight = std::min<int>(clientHeight, GetSystemMetrics(SM_CYSCREEN) - client.top);
    const winlayer::Frame& picture = shown->picture;
    if (picture.width != visibleWidth || picture.height != visibleHeight || picture.origin.x != 0 ||
        picture.origin.y != 0) {
        return ::testing::AssertionFailure()
               << "picture " << picture.width << "x" << picture.height << " at (" << picture.origin.x << ", "
               << picture.origin.y << "), expected " << visibleWidth << "x" << visibleHeight << " at (0, 0)";
    }
    const std::int64_t fieldWidth = FieldWidth;
    const std::int64_t fieldHeight = FieldHeight;
    int mismatches = 0;
    char first[128] = "";
    for (int y = 0; y < picture.height; ++y) {
        const int line = static_cast<int>((2 * y + 1) * fieldHeight / (2 * std::int64_t{clientHeight}));
        for (int x = 0; x < picture.width; ++x) {
            const int column = static_cast<int>((2 * x + 1) * fieldWidth / (2 * std::int64_t{clientWidth}));
            const std::uint32_t expected = FieldPixelAt(column, line);
            const std::uint32_t actual = picture.At(x, y);
            if (actual != expected) {
                // Only the first mismatch is described; the rest are counted, so a wholly wrong
                // picture still gives a short message.
                if (mismatches == 0) {
                    std::snprintf(first, sizeof first, "first at (%d, %d): shown 0x%08X, field (%d, %d) 0x%08X", x, y,
                                  static_cast<unsigned>(actual), column, line, static_cast<unsigned>(expected));
                }
                ++mismatches;
            }
        }
    }
    if (mismatches != 0) {
        return ::testing::AssertionFailure() << mismatches << " pixels differ from the field; " << first;
    }
    return ::testing::AssertionSuccess();
}

void ScriptedProgram::SetUp()
{
    window = WaitForWindow(kClassName);
    ASSERT_NE(window, nullptr) << "no window of class " << kClassName;
    ASSERT_TRUE(winlayer::WaitForTickWaiter(kPatience)) << "the render thread never asked for its start tick";
    ASSERT_TRUE(WaitUntilIdle(window)) << "start-up never reached an idle message loop";
}

::testing::AssertionResult ScriptedProgram::Start(DWORD startTick)
{
    winlayer::QueueTicks({startTick});
    // A request for another tick shows that the start tick has been used up.
    if (!winlayer::WaitForTickWaiter(kPatience)) {
        return ::testing::AssertionFailure() << "the render thread did not reach its first pass";
    }
    return Idle();
}

::testing::AssertionResult ScriptedProgram::Pass(DWORD tick)
{
    winlayer::QueueTicks({tick});
    if (!winlayer::WaitForTickWaiter(kPatience)) {
        return ::testing::AssertionFailure() << "the pass at tick " << tick << " did not come back for the next tick";
    }
    return Idle();
}

::testing::AssertionResult ScriptedProgram::Idle()
{
    if (!WaitUntilIdle(window)) {
        return ::testing::AssertionFailure() << "the window thread did not go idle (is the window still there?)";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace plasma_e2e
