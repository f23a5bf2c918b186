#include "drivers/web/page_frames.h"

#include <algorithm>

namespace winlayer {

void PageFrames::Show(const std::shared_ptr<FrameMailbox>& frames)
{
    if (frames && std::find(given_.begin(), given_.end(), frames) == given_.end()) {
        given_.push_back(frames);
    }
    shown_.store(frames.get(), std::memory_order_release);
}

const PageFrame* PageFrames::TakeNewest()
{
    FrameMailbox* frames = shown_.load(std::memory_order_acquire);
    const Frame* newest = frames == nullptr ? nullptr : frames->TakeNewest();
    if (newest == nullptr) {
        return nullptr;
    }
    frame_.width = newest->width;
    frame_.height = newest->height;
    frame_.x = static_cast<std::int32_t>(newest->origin.x);
    frame_.y = static_cast<std::int32_t>(newest->origin.y);
    // BGRX words to the canvas's R, G, B, A bytes, opaque: in a little-endian word, red goes to
    // the low byte and blue to the third. Word operations, so that the loop is vectorised.
    frame_.words.resize(newest->pixels.size());
    std::transform(newest->pixels.begin(), newest->pixels.end(), frame_.words.begin(), [](std::uint32_t word) {
        return 0xFF000000u | (word & 0xFFu) << 16 | (word & 0xFF00u) | (word >> 16 & 0xFFu);
    });
    frame_.rgba = reinterpret_cast<const std::uint8_t*>(frame_.words.data());
    return &frame_;
}

}  // namespace winlayer
