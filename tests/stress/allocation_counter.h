// Counts every operator new of the test process. Linking allocation_counter.cpp into a test
// replaces the global operator new and delete with counting ones that forward to malloc.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plasma_stress {

struct AllocationFigures {
    std::uint64_t allocations = 0;  // operator new calls since the process started
    std::int64_t liveBlocks = 0;    // allocated and not yet deleted
    std::int64_t liveBytes = 0;
    std::int64_t peakLiveBytes = 0;  // the most live at once since the last ResetPeak
};

AllocationFigures Allocations();

// Starts the peak over from what is live now.
void ResetPeak();

// operator new calls made so far by the calling thread.
std::uint64_t AllocationsOfThisThread();

}  // namespace plasma_stress
