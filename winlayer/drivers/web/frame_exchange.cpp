#include "drivers/web/frame_exchange.h"

#include <algorithm>

namespace winlayer {

void FrameExchange::Publish(const Surface& surface, int x, int y)
{
    // A plain copy: the render thread presents thousands of frames a second and the page shows
    // sixty, so the conversion for the canvas waits until the page takes a frame.
    PageFrame& frame = frames_[back_];
    frame.width = surface.width;
    frame.height = surface.height;
    frame.x = x;
    frame.y = y;
    frame.words.assign(surface.pixels.begin(), surface.pixels.end());
    frame.rgba = reinterpret_cast<const std::uint8_t*>(frame.words.data());
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & ~kFresh;
}

const PageFrame* FrameExchange::TakeNewest()
{
    if ((middle_.load(std::memory_order_relaxed) & kFresh) == 0) {
        return nullptr;
    }
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & ~kFresh;
    PageFrame& frame = frames_[front_];
    // BGRX words to the canvas's R, G, B, A bytes, opaque: in a little-endian word, red goes to
    // the low byte and blue to the third. Word operations, so that the loop is vectorised.
    std::transform(frame.words.begin(), frame.words.end(), frame.words.begin(), [](std::uint32_t word) {
        return 0xFF000000u | (word & 0xFFu) << 16 | (word & 0xFF00u) | (word >> 16 & 0xFFu);
    });
    return &frame;
}

}  // namespace winlayer
