#include "user32/frame_mailbox.h"

#include <utility>

namespace winlayer {

void FrameMailbox::Publish(int width, int height, POINT origin, double scale, std::vector<std::uint32_t>& pixels)
{
    Frame& frame = frames_[back_];
    // The storage that comes back allocates only when the size grows past it; sized before the
    // trade, so that without memory for it the caller's pixels stay as they were.
    frame.pixels.resize(pixels.size());
    frame.width = width;
    frame.height = height;
    frame.origin = origin;
    frame.scale = scale;
    std::swap(frame.pixels, pixels);
    published_ = back_;
    back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & ~kFresh;
}

const Frame* FrameMailbox::TakeNewest()
{
    if ((middle_.load(std::memory_order_acquire) & kFresh) == 0) {
        return nullptr;
    }
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & ~kFresh;
    return &frames_[front_];
}

}  // namespace winlayer
