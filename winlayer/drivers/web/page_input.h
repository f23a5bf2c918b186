// What the page saw the user do, from the browser's main thread to the driver's input thread:
// a lock-free ring the page writes and a futex that wakes the reader. The main thread never
// waits: when the ring is full, the report is dropped.
#pragma once

#include <atomic>
#include <cstdint>

namespace winlayer {

// What the page reports; the numbers are the page's (page/plasma-page.js).
struct PageReport {
    enum Kind : std::int32_t {
        FrameSize = 1, Minimize, Restore, Close, MenuPointer, Key, FrameMoved, Deactivated, Activated
    };
    std::int32_t kind = 0;
    // FrameSize: width, height. FrameMoved: the frame's new left and top edge. Key: virtual key,
    // 1 with Alt held. MenuPointer: the action
    // (0 press, 1 release, 2 motion), where (0 bar, 1 pop-up, 2 elsewhere), the bar entry or
    // pop-up item, and the bar entry whose pop-up the item is in.
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::int32_t third = 0;
    std::int32_t fourth = 0;
};

class PageInput {
public:
    // The page's side (the main thread only).
    void Put(const PageReport& report);
    // The reader's side: waits until a report or Stop comes; false once stopped.
    bool Take(PageReport& report);
    void Stop();

private:
    static constexpr std::uint32_t kSize = 256;
    PageReport ring_[kSize];
    std::atomic<std::uint32_t> written_{0};  // the futex word: changes with every report
    std::atomic<std::uint32_t> read_{0};
    std::atomic<bool> stopped_{false};
};

}  // namespace winlayer
