// The screen's pixel layout and the conversion of a frame's BGRX words into it. The driver
// takes TrueColor visuals of 32 bits a pixel (depth 24, or 30 with 10 bits a channel) and of
// 16 bits a pixel (depth 15 or 16); anything else (8-bit PseudoColor, say) it refuses.
#pragma once

#include <X11/Xlib.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace winlayer {

class PixelFormat {
public:
    // The format of the default visual of `screen`, or nothing with the reason in `whyNot`
    // ("the X display's default visual is 8-bit PseudoColor ...").
    static std::optional<PixelFormat> OfScreen(Display* display, int screen, std::string* whyNot);
    // A format from its numbers; nothing unless `bitsPerPixel` is 16 or 32 and each mask is
    // one run of 1 to 16 bits.
    static std::optional<PixelFormat> FromMasks(int depth, int bitsPerPixel, unsigned long red, unsigned long green,
                                                unsigned long blue);

    int Depth() const { return depth_; }
    int BitsPerPixel() const { return bitsPerPixel_; }
    int BytesPerPixel() const { return bitsPerPixel_ / 8; }
    unsigned long RedMask() const { return red_.mask; }
    unsigned long GreenMask() const { return green_.mask; }
    unsigned long BlueMask() const { return blue_.mask; }
    // Whether a BGRX word is already the screen's pixel (depth 24, red 0xFF0000): frames then
    // go to the server as they are.
    bool IsBgrx() const { return bgrx_; }

    // The screen's pixel for the colour 0xRRGGBB.
    unsigned long PixelOf(std::uint32_t rgb) const;
    // `count` BGRX words into `count` pixels at `out`, in this machine's byte order.
    void ConvertRow(const std::uint32_t* bgrx, std::size_t count, void* out) const;

private:
    struct Channel {
        unsigned long mask = 0;
        int shift = 0;  // of the mask's lowest bit
        int bits = 0;
        // An 8-bit channel value widened or narrowed to `bits`, placed under the mask.
        std::uint32_t Place(std::uint32_t value8) const;
    };
    static std::optional<Channel> ChannelOf(unsigned long mask);
    std::uint32_t Pixel(std::uint32_t bgrx) const
    {
        return redOf_[(bgrx >> 16) & 0xFF] | greenOf_[(bgrx >> 8) & 0xFF] | blueOf_[bgrx & 0xFF];
    }

    int depth_ = 0;
    int bitsPerPixel_ = 0;
    Channel red_, green_, blue_;
    bool bgrx_ = false;
    bool rgb565_ = false;
    // Each 8-bit channel value placed in the screen's pixel.
    std::array<std::uint32_t, 256> redOf_{}, greenOf_{}, blueOf_{};
};

// The name of visual class `c_class` ("TrueColor", "PseudoColor").
const char* VisualClassName(int visualClass);

}  // namespace winlayer
