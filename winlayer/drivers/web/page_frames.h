// The frames the page shows: taken from the shown window's mailbox by the browser's main thread
// on its animation frames, and turned into the canvas's RGBA there, so that only the frames the
// page shows are converted and neither side ever waits for the other.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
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
    std::vector<std::uint32_t> words;    // what rgba points into
};

class PageFrames {
public:
    // The driver's side (one call at a time): the page shows the frames of `frames` from now
    // on, or none. A mailbox the page has been given stays for the page's whole life: the page
    // may be taking from it at that moment.
    void Show(const std::shared_ptr<FrameMailbox>& frames);
    // The page's side (its main thread): the newest frame if one came since the last call, in
    // RGBA, else null. The frame stays the caller's until its next call.
    const PageFrame* TakeNewest();

private:
    std::vector<std::shared_ptr<FrameMailbox>> given_;  // the driver's side
    std::atomic<FrameMailbox*> shown_{nullptr};
    PageFrame frame_;  // the page's side
};

}  // namespace winlayer
