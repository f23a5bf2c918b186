// Start-and-close cycles: every way of closing, at random moments of the render loop, some of
// them deliberately while the render thread waits for its caption message. Each cycle must
// end with exit code 0 within a second, with no thread of the program left running.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/program_window.h"
#include "kernel32/ticks.h"
#include "process_figures.h"
#include "program_state.h"
#include "resources/command_ids.h"
#include "shell/main_window.h"
#include "testing/sender_hold.h"
#include "testing/testing.h"

namespace plasma_stress {
namespace {

using namespace plasma_tests;
using namespace winlayer::testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kCyclesPerWay = 50;
constexpr Clock::duration kCloseBudget = 1s;

struct CloseWay {
    const char* name;
    void (*close)(HWND window);
    std::uint32_t seedOffset;  // each way its own random sequence
};

// Where in the program's life the close comes.
enum class Moment { DuringStartUp, WhileRendering, WhileCaptionWaits };

const char* NameOf(Moment moment)
{
    switch (moment) {
    case Moment::DuringStartUp:
        return "during start-up";
    case Moment::WhileRendering:
        return "while rendering";
    case Moment::WhileCaptionWaits:
        return "while its caption waits";
    }
    return "?";
}

// Lets the render loop run `passes` passes from `tick` on, the clock rising 0 to 80 ms a pass,
// so that about one pass in twelve sends a caption. Returns the last tick queued.
DWORD QueueRenderPasses(std::mt19937& random, DWORD tick, int passes)
{
    std::uniform_int_distribution<DWORD> step(0, 80);
    std::vector<DWORD> ticks(static_cast<std::size_t>(passes));
    for (DWORD& each : ticks) {
        tick += step(random);
        each = tick;
    }
    winlayer::QueueTicks(ticks);
    return tick;
}

// Busy-waits, so that the moment is finer than the scheduler's sleep.
void Spin(std::chrono::microseconds duration)
{
    const auto until = Clock::now() + duration;
    while (Clock::now() < until) {
    }
}

struct CycleOutcome {
    Clock::duration close{};
    bool senderWaited = false;
};

// One start and close. The close time runs from the user's action until the exit code is
// recorded and every thread the run started has ended.
void RunCycle(const CloseWay& way, Moment moment, std::mt19937& random, CycleOutcome& outcome)
{
    ResetProgramState();
    const int threadsBefore = OsThreadCount();
    ProgramRun run(WinMain, ProgramRun::Ticks::Scripted);
    HWND window = WaitForWindow(kClassName);
    ASSERT_NE(window, nullptr);

    std::optional<HoldUntilSenderWaits> hold;
    Clock::time_point closedAt;
    if (moment == Moment::DuringStartUp) {
        // The window exists, start-up may still be creating it; the close waits in the queue.
        QueueRenderPasses(random, 1000, 200);
        closedAt = Clock::now();
        way.close(window);
    } else {
        ASSERT_TRUE(winlayer::WaitForTickWaiter(kPatience)) << "the render thread never asked for a tick";
        ASSERT_TRUE(WaitUntilIdle(window));
        if (moment == Moment::WhileRendering) {
            QueueRenderPasses(random, 1000, 4000);
            Spin(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
            closedAt = Clock::now();
            way.close(window);
        } else {
            // A random stretch of the loop first, captions among it; the render thread then
            // waits at the start of its next pass.
            const DWORD last = QueueRenderPasses(random, 1000, std::uniform_int_distribution<int>(0, 40)(random));
            ASSERT_TRUE(winlayer::WaitForTickWaiter(kPatience));
            hold.emplace(window, WM_CLOSE);
            ASSERT_TRUE(hold->Installed());
            closedAt = Clock::now();
            way.close(window);
            ASSERT_TRUE(hold->WaitUntilHolding()) << "the close never reached the window procedure";
            // The window thread is busy with WM_CLOSE: the next caption the render thread sends
            // waits in SendMessageA while the window is destroyed.
            winlayer::QueueTicks({last + 1000});
        }
    }

    const auto deadline = closedAt + kCloseBudget;
    const auto left = [&] {
        return static_cast<DWORD>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    };
    EXPECT_EQ(run.WaitForExit(std::chrono::milliseconds(left())), std::optional<UINT>(0u));
    // Read once the program has ended: the window thread wrote it during creation.
    const HANDLE renderThread = RenderThread;
    ASSERT_NE(renderThread, nullptr);
    EXPECT_EQ(WaitForSingleObject(renderThread, left()), static_cast<DWORD>(WAIT_OBJECT_0)) << "render thread";
    EXPECT_EQ(WaitForSingleObject(run.WindowThread(), left()), static_cast<DWORD>(WAIT_OBJECT_0)) << "window thread";
    while (OsThreadCount() > threadsBefore && Clock::now() < deadline) {
        std::this_thread::sleep_for(50us);
    }
    outcome.close = Clock::now() - closedAt;
    EXPECT_EQ(OsThreadCount(), threadsBefore) << "threads left running";
    EXPECT_LT(outcome.close, kCloseBudget);
    if (hold) {
        outcome.senderWaited = hold->SenderWaited();
        EXPECT_TRUE(outcome.senderWaited) << "the close was handled without a caption waiting";
    }
    EXPECT_FALSE(IsWindow(window));
}

class CloseCycles : public ::testing::TestWithParam<CloseWay> {};

TEST_P(CloseCycles, EachEndsWithCodeZeroWithinASecondAndLeavesNoThread)
{
    std::mt19937 random(TestSeed("PLASMA_STRESS_SEED", 20240607u) + GetParam().seedOffset);
    SettleRuntimeThreads();
    int counts[3] = {};
    Clock::duration slowest{};
    int slowestCycle = -1;
    Moment slowestMoment = Moment::WhileRendering;
    for (int cycle = 0; cycle < kCyclesPerWay; ++cycle) {
        // Every fourth cycle closes while the caption waits; of the rest, some during start-up.
        Moment moment = Moment::WhileCaptionWaits;
        if (cycle % 4 != 3) {
            moment = std::uniform_int_distribution<int>(0, 6)(random) == 0 ? Moment::DuringStartUp
                                                                           : Moment::WhileRendering;
        }
        SCOPED_TRACE("cycle " + std::to_string(cycle) + ", closing " + NameOf(moment));
        CycleOutcome outcome;
        RunCycle(GetParam(), moment, random, outcome);
        ++counts[static_cast<int>(moment)];
        if (outcome.close > slowest) {
            slowest = outcome.close;
            slowestCycle = cycle;
            slowestMoment = moment;
        }
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
    std::printf("%s: %d cycles (%d during start-up, %d while rendering, %d while the caption waited); "
                "slowest close %.2f ms (cycle %d, %s)\n",
                GetParam().name, kCyclesPerWay, counts[0], counts[1], counts[2],
                std::chrono::duration<double, std::milli>(slowest).count(), slowestCycle, NameOf(slowestMoment));
}

INSTANTIATE_TEST_SUITE_P(
    Program, CloseCycles,
    ::testing::Values(CloseWay{"EscapeKey", [](HWND w) { PressKey(w, VK_ESCAPE); }, 0},
                      CloseWay{"ExitItem", [](HWND w) { ChooseMenuItem(w, IDM_EXIT); }, 1},
                      CloseWay{"CloseButton", [](HWND w) { ClickCloseButton(w); }, 2},
                      CloseWay{"SystemMenu", [](HWND w) { CloseFromSystemMenu(w); }, 3}),
    [](const ::testing::TestParamInfo<CloseWay>& info) { return std::string(info.param.name); });

// Runs that follow one another in one process each start fresh: no exit code, ticks or
// class is left over from the one before.
TEST(ProgramRuns, FollowOneAnotherInOneProcess)
{
    ResetProgramState();
    {
        ProgramRun first(WinMain, ProgramRun::Ticks::Scripted);
        HWND window = WaitForWindow(kClassName);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(winlayer::WaitForTickWaiter(kPatience));
        ASSERT_TRUE(WaitUntilIdle(window));
        PressKey(window, VK_ESCAPE);
        ASSERT_EQ(first.WaitForExit(), std::optional<UINT>(0u));
        // Ticks the first run never took, among them a caption pass.
        winlayer::QueueTicks({1000, 1001, 1700, 1701});
    }

    ResetProgramState();
    {
        ProgramRun second(WinMain, ProgramRun::Ticks::Scripted);
        EXPECT_FALSE(second.WaitForExit(0ms).has_value()) << "the first run's exit code is still there";
        HWND window = WaitForWindow(kClassName);
        ASSERT_NE(window, nullptr) << "the class was not registered again";
        ASSERT_TRUE(winlayer::WaitForTickWaiter(kPatience));
        ASSERT_TRUE(WaitUntilIdle(window));
        EXPECT_EQ(Caption(window), "HelloWords") << "the first run's ticks reached the second";
        ClickCloseButton(window);
        ASSERT_EQ(second.WaitForExit(), std::optional<UINT>(0u));
    }

    ResetProgramState();
    ProgramRun third(WinMain, ProgramRun::Ticks::Clock);
    // With the clock back, a tick needs no script: this returns at once.
    const DWORD before = GetTickCount();
    HWND window = WaitForWindow(kClassName);
    ASSERT_NE(window, nullptr);
    ChooseMenuItem(window, IDM_EXIT);
    ASSERT_EQ(third.WaitForExit(), std::optional<UINT>(0u));
    EXPECT_LE(GetTickCount() - before, 60000u);
}

}  // namespace
}  // namespace plasma_stress
