// The program left running on the headless display, its resident memory, the allocator's bytes
// in use and the heap blocks alive sampled every second: after start-up all of them stay flat.
// 20 seconds in the test suite; PLASMA_LONG_RUN_SECONDS sets another length
// (scripts/long-run.sh runs it for 10 minutes).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "allocation_counter.h"
#include "common/program_window.h"
#include "process_figures.h"
#include "program_state.h"
#include "testing/testing.h"

namespace plasma_stress {
namespace {

using namespace plasma_tests;
using namespace winlayer::testing;
using namespace std::chrono_literals;

struct Sample {
    int second = 0;
    std::size_t resident = 0;
    std::size_t heap = 0;
    AllocationFigures allocations;
    std::uint64_t programAllocations = 0;
    char caption[64] = "";  // in place: the samples themselves must not hold heap blocks
};

Sample Take(int second, HWND window)
{
    Sample sample{second, ResidentBytes(), HeapInUse(), Allocations()};
    // What the program's threads allocated, leaving out this thread's own (its readings).
    sample.programAllocations = sample.allocations.allocations - AllocationsOfThisThread();
    // The window's text rather than the screen's copy of the window, which would copy its
    // pixels too: under AddressSanitizer every freed copy stays resident for a while.
    GetWindowTextA(window, sample.caption, sizeof sample.caption);
    return sample;
}

void Print(const Sample& sample)
{
    std::printf("%6d s %10zu KiB %10zu KiB %8lld %12llu   %s\n", sample.second, sample.resident / 1024,
                sample.heap / 1024, static_cast<long long>(sample.allocations.liveBlocks),
                static_cast<unsigned long long>(sample.programAllocations), sample.caption);
}

// Waits for two caption updates: a caption with a rate, then another one.
bool CaptionUpdatedTwice(HWND window)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::string first;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string caption = Caption(window);
        if (first.empty() && caption.ends_with(" FPS")) {
            first = caption;
        } else if (!first.empty() && caption != first) {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

int RunSeconds()
{
    const char* given = std::getenv("PLASMA_LONG_RUN_SECONDS");
    return given != nullptr ? std::max(5, std::atoi(given)) : 20;
}

TEST(LongRun, MemoryAndHeapStayFlatAfterStartUp)
{
    const int seconds = RunSeconds();
    ResetProgramState();
    ProgramRun run(WinMain, ProgramRun::Ticks::Clock);
    HWND window = WaitForWindow(kClassName);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitUntilIdle(window));

    // Start-up is over once the caption has been updated twice: every record of the layer
    // that a caption or a frame uses exists by then.
    ASSERT_TRUE(CaptionUpdatedTwice(window)) << Caption(window);
    const auto started = std::chrono::steady_clock::now();

    std::printf("%8s %14s %14s %8s %12s   %s\n", "time", "resident", "heap in use", "blocks", "allocations",
                "caption");
    std::vector<Sample> samples;
    samples.reserve(static_cast<std::size_t>(seconds) + 1);
    samples.push_back(Take(0, window));
    Print(samples.front());
    // Every second for a short run, every ten for a long one.
    const int printEvery = seconds <= 60 ? 1 : 10;
    for (int second = 1; second <= seconds; ++second) {
        std::this_thread::sleep_until(started + std::chrono::seconds(second));
        samples.push_back(Take(second, window));
        if (second % printEvery == 0 || second == seconds) {
            Print(samples.back());
        }
    }
    EXPECT_EQ(run.WaitForExit(0ms), std::nullopt) << "the program ended by itself";

    const Sample& first = samples.front();
    const Sample& last = samples.back();
    std::size_t peakResident = 0;
    for (const Sample& sample : samples) {
        peakResident = std::max(peakResident, sample.resident);
    }
    const double captionsPerSecond = 1000.0 / 500.0;
    const double allocationsPerSecond =
        static_cast<double>(last.programAllocations - first.programAllocations) / seconds;
    std::printf("over %d s: resident %zu -> %zu KiB (peak %zu), heap %zu -> %zu KiB, blocks %lld -> %lld, "
                "the program's threads made %.1f allocations a second (%.1f a caption update)\n",
                seconds, first.resident / 1024, last.resident / 1024, peakResident / 1024, first.heap / 1024,
                last.heap / 1024, static_cast<long long>(first.allocations.liveBlocks),
                static_cast<long long>(last.allocations.liveBlocks), allocationsPerSecond,
                allocationsPerSecond / captionsPerSecond);

    // Flat: what a caption update holds at once, no more, whatever the length of the run.
    EXPECT_LE(last.allocations.liveBlocks - first.allocations.liveBlocks, 8);
    EXPECT_LE(last.heap, first.heap + 64 * 1024);
    EXPECT_LE(peakResident, first.resident + 2 * 1024 * 1024);
    // The frames allocate nothing (ProgramAllocations proves it frame by frame): what is
    // allocated at all comes with the caption updates, about two a second.
    EXPECT_LE(allocationsPerSecond, 3 * captionsPerSecond);
}

}  // namespace
}  // namespace plasma_stress
