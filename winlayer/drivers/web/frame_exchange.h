// The newest presented frame, handed from the thread that presents it to the page, which takes
// it on its own animation frames: a lock-free triple buffer, so that neither side ever waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "user32/driver.h"

namespace winlayer {

// One frame as the page reads it: a fixed header the page finds by address, then RGBA bytes.
struct PageFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t x = 0;  // where the frame's top-left pixel lies within the client area
    std::int32_t y = 0;
    const std::uint8_t* rgba = nullptr;  // width * height * 4 bytes, rows top first
    std::vector<std::uint32_t> words;    // what rgba points into: BGRX until the page takes it
};

class FrameExchange {
public:
    // The presenting side (one thread at a time): a copy of the surface, made the newest frame.
    void Publish(const Surface& surface, int x, int y);
    // The page's side (one thread): the newest frame if one came since the last call, in RGBA,
    // else null. The frame stays the caller's until its next call.
    const PageFrame* TakeNewest();

private:
    static constexpr unsigned kFresh = 4;  // in middle_: the frame there is not yet taken
    PageFrame frames_[3];
    unsigned back_ = 0;                // the presenting side's
    std::atomic<unsigned> middle_{1};  // exchanged by both
    unsigned front_ = 2;               // the page's
};

}  // namespace winlayer
