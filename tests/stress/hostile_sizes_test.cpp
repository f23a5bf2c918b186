// A storm of hostile sizes while the program renders: thousands of WM_SIZE values from 0 to
// 65535 each way posted to the window, and frame drags to random sizes. Nothing may crash or
// write out of bounds (the AddressSanitizer build checks that), the memory in use stays
// bounded by the real window, and afterwards the caption and the "Optimal Size" mark agree
// with the window's final size.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

#include "allocation_counter.h"
#include "common/program_caption.h"
#include "common/program_window.h"
#include "process_figures.h"
#include "program_state.h"
#include "resources/command_ids.h"
#include "shell/shell_state.h"
#include "testing/testing.h"

namespace plasma_stress {
namespace {

using namespace plasma_tests;
using namespace winlayer::testing;
using namespace std::chrono_literals;

#if defined(__SANITIZE_THREAD__)
// Frames of a large window take a good part of a second under ThreadSanitizer; the storm is
// smaller there, its mixture the same.
constexpr int kPostedSizes = 2000;
constexpr int kDrags = 100;
#else
constexpr int kPostedSizes = 6000;
constexpr int kDrags = 300;
#endif

// 0 to 65535, with the edges (0, 1, 256/200, 65535) more often than chance gives them.
WORD HostileValue(std::mt19937& random, WORD optimal)
{
    switch (std::uniform_int_distribution<int>(0, 15)(random)) {
    case 0:
    case 1:
        return 0;
    case 2:
        return 1;
    case 3:
        return 65535;
    case 4:
        return optimal;
    case 5:
        return static_cast<WORD>(std::uniform_int_distribution<int>(32768, 65535)(random));
    default:
        return static_cast<WORD>(std::uniform_int_distribution<int>(0, 65535)(random));
    }
}

bool OptimalSizeChecked(HWND window)
{
    return (GetMenuState(GetMenu(window), IDM_OPTIMAL_SIZE, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

SIZE ClientSize(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

// Waits for a caption that reports `size`, the next update after the size was set.
::testing::AssertionResult CaptionReports(HWND window, SIZE size)
{
    // The rate may show no digits: frames of a large window are slow under the sanitizers.
    const std::string expected = CaptionSize(size.cx, size.cy);
    std::string caption;
    // Two caption intervals at the most; more under the slower sanitizer builds.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        caption = Caption(window);
        const auto parts = ParseCaption(caption);
        if (parts && parts->size == expected) {
            return ::testing::AssertionSuccess();
        }
        std::this_thread::sleep_for(20ms);
    }
    return ::testing::AssertionFailure() << "caption \"" << caption << "\", expected one of size " << expected;
}

class HostileSizes : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = WaitForWindow(kClassName);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(WaitUntilIdle(window));
    }

    // Posts the sizes and drags the frame, in random order, while the render thread draws.
    void Storm(std::mt19937& random)
    {
        const std::size_t screenBytes = static_cast<std::size_t>(GetSystemMetrics(SM_CXSCREEN)) *
                                        static_cast<std::size_t>(GetSystemMetrics(SM_CYSCREEN)) * 4;
        const AllocationFigures before = Allocations();
        const std::size_t heapBefore = HeapInUse();
        ResetPeak();
        int zeroWide = 0;
        int zeroHigh = 0;
        int posted = 0;
        int dragged = 0;
        while (posted < kPostedSizes || dragged < kDrags) {
            const bool drag = dragged < kDrags && (posted == kPostedSizes ||
                                                   std::uniform_int_distribution<int>(0, kPostedSizes / kDrags)(random) == 0);
            const WORD width = HostileValue(random, 256);
            const WORD height = HostileValue(random, 200);
            zeroWide += width == 0;
            zeroHigh += height == 0;
            if (drag) {
                DragFrameTo(window, width, height);
                ++dragged;
            } else {
                PostMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
                ++posted;
            }
            // Now and then the queue drains, so that the render thread draws at what was sent.
            if ((posted + dragged) % 64 == 0) {
                ASSERT_TRUE(WaitUntilIdle(window));
                std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 500)(random)));
            }
        }
        ASSERT_TRUE(WaitUntilIdle(window));
        const AllocationFigures after = Allocations();
        const long long peakGrowth = after.peakLiveBytes - before.liveBytes;
        std::printf("%d posted sizes and %d drags (%d of width 0, %d of height 0); live heap %lld KiB before, "
                    "peak %lld KiB above it; allocator in use %zu KiB before, %zu KiB after\n",
                    posted, dragged, zeroWide, zeroHigh, static_cast<long long>(before.liveBytes / 1024),
                    peakGrowth / 1024, heapBefore / 1024, HeapInUse() / 1024);
        // The window's surface, the display's copy of it and one more while a surface is
        // replaced: all bounded by the screen, whatever size the program is told.
        EXPECT_LE(peakGrowth, static_cast<long long>(3 * screenBytes + (1 << 20)));
        EXPECT_LE(HeapInUse(), heapBefore + 3 * screenBytes + (1 << 20));
        const auto shown = Shown(window);
        ASSERT_TRUE(shown);
        EXPECT_LE(shown->picture.width, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_LE(shown->picture.height, GetSystemMetrics(SM_CYSCREEN));
    }

    void ExpectMarkAndCaptionFollowTheRealSize()
    {
        const SIZE client = ClientSize(window);
        EXPECT_EQ(ClientWidth.load(), static_cast<DWORD>(client.cx));
        EXPECT_EQ(ClientHeight.load(), static_cast<DWORD>(client.cy));
        EXPECT_EQ(OptimalSizeChecked(window), client.cx == 256 && client.cy == 200)
            << "client " << client.cx << "x" << client.cy;
        EXPECT_TRUE(CaptionReports(window, client));
    }

    ProgramRun run{WinMain, ProgramRun::Ticks::Clock};
    HWND window = nullptr;
};

TEST_F(HostileSizes, StormThenADragToARandomSize)
{
    std::mt19937 random(TestSeed("PLASMA_STRESS_SEED", 20240607u));
    ASSERT_NO_FATAL_FAILURE(Storm(random));
    const int width = std::uniform_int_distribution<int>(300, 1500)(random);
    const int height = std::uniform_int_distribution<int>(240, 900)(random);
    const SIZE outer = OuterSizeFor(width, height);
    DragFrameTo(window, outer.cx, outer.cy);
    ASSERT_TRUE(WaitUntilIdle(window));
    ASSERT_EQ(ClientSize(window).cx, width);
    ASSERT_EQ(ClientSize(window).cy, height);
    ExpectMarkAndCaptionFollowTheRealSize();
}

TEST_F(HostileSizes, StormThenOptimalSize)
{
    std::mt19937 random(TestSeed("PLASMA_STRESS_SEED", 20240607u) + 1);
    ASSERT_NO_FATAL_FAILURE(Storm(random));
    ChooseMenuItem(window, IDM_OPTIMAL_SIZE);
    ASSERT_TRUE(WaitUntilIdle(window));
    ASSERT_EQ(ClientSize(window).cx, 256);
    ASSERT_EQ(ClientSize(window).cy, 200);
    ExpectMarkAndCaptionFollowTheRealSize();
}

TEST_F(HostileSizes, StormThenMinimised)
{
    std::mt19937 random(TestSeed("PLASMA_STRESS_SEED", 20240607u) + 2);
    ASSERT_NO_FATAL_FAILURE(Storm(random));
    Minimize(window);
    ASSERT_TRUE(WaitUntilIdle(window));
    ASSERT_TRUE(IsIconic(window));
    ExpectMarkAndCaptionFollowTheRealSize();
}

}  // namespace
}  // namespace plasma_stress
