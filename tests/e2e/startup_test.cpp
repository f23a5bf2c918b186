// The program right after start-up: its window, its size, its menu, its first caption.
#include <chrono>
#include <thread>

#include "common/program_caption.h"
#include "resources/command_ids.h"
#include "running_program.h"
#include "shell/main_window.h"
#include "shell/shell_state.h"

namespace plasma_e2e {
namespace {

using namespace winlayer::testing;

using StartUp = ScriptedProgram;

TEST_F(StartUp, OpensTheWindowAtThirtyThirtyWithA256By200ClientArea)
{
    // The classic metrics the expected sizes are worked out from.
    ASSERT_EQ(GetSystemMetrics(SM_CXFRAME), 4);
    ASSERT_EQ(GetSystemMetrics(SM_CYFRAME), 4);
    ASSERT_EQ(GetSystemMetrics(SM_CYCAPTION), 18);
    ASSERT_EQ(GetSystemMetrics(SM_CYMENU), 19);
    EXPECT_EQ(OptimalWidth, 264);
    EXPECT_EQ(OptimalHeight, 245);

    EXPECT_EQ(FindWindowA(kClassName, nullptr), window);
    RECT frame{};
    ASSERT_TRUE(GetWindowRect(window, &frame));
    EXPECT_EQ(frame.left, 30);
    EXPECT_EQ(frame.top, 30);
    EXPECT_EQ(frame.right, 30 + 264);
    EXPECT_EQ(frame.bottom, 30 + 245);
    RECT client{};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right - client.left, 256);
    EXPECT_EQ(client.bottom - client.top, 200);
    // The window procedure has passed the size on to the render thread.
    EXPECT_EQ(ClientWidth.load(), 256u);
    EXPECT_EQ(ClientHeight.load(), 200u);

    const auto shown = Shown(window);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->visible);
    EXPECT_FALSE(shown->minimized);
    EXPECT_EQ(shown->title, "HelloWords");

    DWORD renderExit = 0;
    ASSERT_TRUE(GetExitCodeThread(RenderThread, &renderExit));
    EXPECT_EQ(renderExit, static_cast<DWORD>(STILL_ACTIVE));
}

TEST_F(StartUp, ShowsTheClassBackgroundUntilTheFirstFrame)
{
    // COLOR_BTNSHADOW + 1 is the class brush: the first paint erases to that grey.
    const auto shown = Shown(window);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->picture.width, 256);
    ASSERT_EQ(shown->picture.height, 200);
    const std::uint32_t grey = 0x00808080u;
    int other = 0;
    for (std::uint32_t pixel : shown->picture.pixels) {
        other += pixel != grey ? 1 : 0;
    }
    EXPECT_EQ(other, 0) << "pixels that are not the background grey";
}

struct MenuItemCase {
    const char* name;
    UINT command;
    UINT flags;  // MF_CHECKED | MF_DISABLED | MF_GRAYED bits expected
};

class InitialMenu : public ScriptedProgram, public ::testing::WithParamInterface<MenuItemCase> {};

TEST_P(InitialMenu, ItemState)
{
    EXPECT_EQ(MenuFlags(window, GetParam().command), GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, InitialMenu,
    ::testing::Values(MenuItemCase{"CpuCheckedAndDisabledNotGrayed", IDM_CPU, MF_CHECKED | MF_DISABLED},
                      MenuItemCase{"CpuOptimizedGrayed", IDM_CPU_OPTIMIZED, MF_DISABLED | MF_GRAYED},
                      MenuItemCase{"MmxGrayed", IDM_MMX, MF_DISABLED | MF_GRAYED},
                      MenuItemCase{"MmxOptimizedGrayed", IDM_MMX_OPTIMIZED, MF_DISABLED | MF_GRAYED},
                      MenuItemCase{"OptimalSizeChecked", IDM_OPTIMAL_SIZE, MF_CHECKED},
                      MenuItemCase{"ExitEnabled", IDM_EXIT, 0u}),
    [](const ::testing::TestParamInfo<MenuItemCase>& info) { return std::string(info.param.name); });

// With the real clock: the caption soon reports a rate, whatever the machine's speed.
TEST(StartUpWithClock, CaptionSoonReportsAFrameRate)
{
    ProgramRun run(WinMain, ProgramRun::Ticks::Clock);
    HWND window = WaitForWindow(kClassName);
    ASSERT_NE(window, nullptr);

    std::string caption;
    int rate = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        caption = Caption(window);
        const auto parts = plasma_tests::ParseCaption(caption);
        if (parts && parts->size == "256x200" && parts->rate) {
            rate = *parts->rate;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(rate, 0) << "last caption: \"" << caption << "\"";

    // Closing while the render thread runs freely, wherever it is in its pass.
    const HANDLE renderThread = RenderThread;
    PressKey(window, VK_ESCAPE);
    EXPECT_EQ(run.WaitForExit(), std::optional<UINT>(0u));
    EXPECT_EQ(WaitForSingleObject(renderThread, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
}

}  // namespace
}  // namespace plasma_e2e
