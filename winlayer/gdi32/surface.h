// A window's client-area pixels.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace winlayer {

// 32-bit BGRX words (blue in the low byte), rows top first, `width` words a row.
//
// Like every window state, a surface is used with the layer lock held only.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // as drawn

    // New size, every pixel black. Should there be no memory for it, the surface stays as it
    // was (the pixels first, then the size), so that nothing drawn meanwhile lands outside them.
    void Resize(int newWidth, int newHeight)
    {
        pixels.assign(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight), 0);
        width = newWidth;
        height = newHeight;
        kept_.drawnSince = false;
    }
    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    // A display may show a surface by reference instead of copying every frame it is given:
    // it calls KeepPresented() as it takes a frame and reads Presented() when it shows it.
    // The first draw after that keeps the frame aside before changing a pixel (BeforeDrawing),
    // so Presented() stays the frame as given until the next one.
    void KeepPresented() const
    {
        kept_.wanted = true;
        kept_.drawnSince = false;
    }
    const std::vector<std::uint32_t>& Presented() const { return kept_.drawnSince ? kept_.pixels : pixels; }

    // Called before pixels change other than just before a presentation. `everyPixel` when
    // the drawing rewrites them all: then the two buffers simply trade places, and nothing is
    // copied. True when they did: the pixels drawn on are then the frame before last, which
    // no display reads before the next presentation.
    bool BeforeDrawing(bool everyPixel)
    {
        if (!kept_.wanted || kept_.drawnSince) {
            return false;
        }
        // Marked once the copy is made: without memory for it, the frame is still `pixels`.
        if (everyPixel) {
            kept_.pixels.resize(pixels.size());  // allocates only the first time and on resizing
            std::swap(pixels, kept_.pixels);
            kept_.drawnSince = true;
            return true;
        }
        kept_.pixels.assign(pixels.begin(), pixels.end());
        kept_.drawnSince = true;
        return false;
    }

private:
    struct Kept {
        bool wanted = false;      // a display shows this surface by reference
        bool drawnSince = false;  // drawn on since the display took it: `pixels` holds the frame taken
        std::vector<std::uint32_t> pixels;
    };
    // The display's frame is its state, not the picture's: a display that only reads the
    // surface marks it.
    mutable Kept kept_;
};

}  // namespace winlayer
