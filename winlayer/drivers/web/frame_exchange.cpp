#include "drivers/web/frame_exchange.h"

namespace winlayer {

void FrameExchange::Publish(const Surface& surface, int x, int y)
{
    PageFrame& frame = frames_[back_];
    frame.width = surface.width;
    frame.height = surface.height;
    frame.x = x;
    frame.y = y;
    frame.bytes.resize(surface.pixels.size() * 4);
    std::uint8_t* out = frame.bytes.data();
    // BGRX words to the canvas's R, G, B, A bytes, opaque.
    for (const std::uint32_t word : surface.pixels) {
        out[0] = static_cast<std::uint8_t>(word >> 16);
        out[1] = static_cast<std::uint8_t>(word >> 8);
        out[2] = static_cast<std::uint8_t>(word);
        out[3] = 0xFF;
        out += 4;
    }
    frame.rgba = frame.bytes.data();
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & ~kFresh;
}

const PageFrame* FrameExchange::TakeNewest()
{
    if ((middle_.load(std::memory_order_relaxed) & kFresh) == 0) {
        return nullptr;
    }
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & ~kFresh;
    return &frames_[front_];
}

}  // namespace winlayer
