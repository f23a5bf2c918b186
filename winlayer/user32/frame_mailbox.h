// How a window's pixels reach its display: ReleaseDC publishes the visible part of the client
// area into the window's frame mailbox, the driver is told that a frame is there, and takes the
// newest whenever it is ready to show one. Neither side waits for the other or takes a lock:
// three frames trade places, so publishing a frame hands its storage over rather than copying
// it, and frames the display has no time for are simply replaced.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace winlayer {

// What a display shows of a client area: its visible part, in 32-bit BGRX words (blue in the
// low byte), rows top first, `width` words a row, in the display's device pixels (`scale` of
// them to a logical pixel, as the display reported it: input::ScaleChanged).
struct Frame {
    int width = 0;
    int height = 0;
    POINT origin{};  // where the frame's top-left pixel lies within the client area, in device pixels
    std::vector<std::uint32_t> pixels;
    double scale = 1;

    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class FrameMailbox {
public:
    // The publishing side, one thread at a time. `pixels` (width x height words) becomes the
    // newest frame; it is given back holding the storage of an older frame, sized alike, its
    // words unknown. Without memory for that, throws std::bad_alloc: `pixels` may then be
    // published already, and be given back smaller than before.
    void Publish(int width, int height, POINT origin, double scale, std::vector<std::uint32_t>& pixels);
    // The frame published last, which stays as it is until the publisher publishes again.
    const Frame& Published() const { return frames_[published_]; }

    // The display's side, one thread at a time: the newest frame if one was published since
    // the last take, else null. The frame stays the caller's, unchanged, until its next take.
    const Frame* TakeNewest();

private:
    static constexpr unsigned kFresh = 4;  // in middle_: the frame there is not yet taken
    Frame frames_[3];
    unsigned back_ = 0;       // the publisher's: the next frame to publish
    unsigned published_ = 0;  // the publisher's: the last one published
    std::atomic<unsigned> middle_{1};
    unsigned front_ = 2;  // the display's: the frame last taken
};

}  // namespace winlayer
