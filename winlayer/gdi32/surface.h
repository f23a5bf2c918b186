// A window's client-area pixels, as gdi32 draws on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace winlayer {

// 32-bit BGRX words (blue in the low byte), rows top first, `width` words a row.
//
// Like every window state, a surface is used with the layer lock held only.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // as drawn, unless handed over

    // New size, every pixel black. Should there be no memory for it, the surface stays as it
    // was (the pixels first, then the size), so that nothing drawn meanwhile lands outside them.
    void Resize(int newWidth, int newHeight)
    {
        pixels.assign(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight), 0);
        width = newWidth;
        height = newHeight;
        handedOver_ = nullptr;
    }
    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    // The pixels were handed over to be shown, and `pixels` holds older storage of the same
    // size instead: what the surface shows is `shown` until something draws on it.
    void HandedOver(const std::vector<std::uint32_t>& shown) { handedOver_ = &shown; }
    // Whether nothing has been drawn since the pixels were handed over.
    bool Undrawn() const { return handedOver_ != nullptr; }

    // Called before pixels change. `everyPixel` when the drawing rewrites them all: the storage
    // handed back is then drawn on as it is; otherwise the pixels shown come back into it
    // first. True when the storage drawn on was handed back, a frame or two old, and so is out
    // of the caches.
    bool BeforeDrawing(bool everyPixel)
    {
        if (handedOver_ == nullptr) {
            return false;
        }
        if (!everyPixel) {
            pixels.assign(handedOver_->begin(), handedOver_->end());
        }
        handedOver_ = nullptr;
        return everyPixel;
    }

private:
    const std::vector<std::uint32_t>* handedOver_ = nullptr;  // what the surface shows, while undrawn
};

}  // namespace winlayer
