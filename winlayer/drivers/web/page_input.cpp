/*
 * Passes reports through a ring indexed by two running counters: Put advances written_, Take
 * advances read_, and a counter modulo the ring's size is the slot. Take sleeps on written_ while
 * the two are equal.
 */
#include "drivers/web/page_input.h"

#include <emscripten/threading.h>

#include <cmath>

namespace winlayer {

void PageInput::Put(const PageReport& report)
{
    const std::uint32_t written = written_.load(std::memory_order_relaxed);
    // Unsigned subtraction stays right when the counters wrap: written 2 and read 4294967295 make
    // 3 waiting.
    if (written - read_.load(std::memory_order_acquire) >= kSize) {
        return;
    }
    ring_[written % kSize] = report;
    // Released after the slot is filled, so a reader that sees the new count sees the whole
    // report.
    written_.store(written + 1, std::memory_order_release);
    emscripten_futex_wake(&written_, 1);
}

bool PageInput::Take(PageReport& report)
{
    for (;;) {
        // Checked before the ring, so reports still queued at Stop are not delivered.
        if (stopped_.load(std::memory_order_acquire)) {
            return false;
        }
        const std::uint32_t read = read_.load(std::memory_order_relaxed);
        const std::uint32_t written = written_.load(std::memory_order_acquire);
        if (written != read) {
            report = ring_[read % kSize];
            read_.store(read + 1, std::memory_order_release);
            return true;
        }
        // Returns at once if a report came since `written` was read.
        emscripten_futex_wait(&written_, written, INFINITY);
    }
}

void PageInput::Stop()
{
    stopped_.store(true, std::memory_order_release);
    written_.fetch_add(0x10000, std::memory_order_release);  // any change wakes the waiter
    emscripten_futex_wake(&written_, 1);
}

}  // namespace winlayer
