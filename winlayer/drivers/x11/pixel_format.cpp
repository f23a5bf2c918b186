/*
 * Describes how a pixel of the screen is packed and converts 0xRRGGBB colours to it. OfScreen
 * reads the default visual's masks and hands them to FromMasks, which checks them and fills one
 * 256-entry table per channel. PixelOf and ConvertRow then build a pixel by OR-ing three table
 * entries, except for two common layouts that ConvertRow handles without the tables.
 */
#include "drivers/x11/pixel_format.h"

#include <bit>
#include <cstring>

namespace winlayer {

const char* VisualClassName(int visualClass)
{
    switch (visualClass) {
    case StaticGray: return "StaticGray";
    case GrayScale: return "GrayScale";
    case StaticColor: return "StaticColor";
    case PseudoColor: return "PseudoColor";
    case TrueColor: return "TrueColor";
    case DirectColor: return "DirectColor";
    default: return "unknown-class";
    }
}

// Splits a mask into shift and width: 0x07E0 gives shift 5 and 6 bits, and 0x07E0 >> 5 is 0x3F, a
// solid run. 0x0F0F has 8 bits but is not 0xFF after shifting, so it is refused.
std::optional<PixelFormat::Channel> PixelFormat::ChannelOf(unsigned long mask)
{
    // Without this, the shift would equal the width of the type, and shifting by that much is
    // undefined.
    if (mask == 0) {
        return std::nullopt;
    }
    Channel channel;
    channel.mask = mask;
    channel.shift = std::countr_zero(mask);
    channel.bits = std::popcount(mask);
    // One run of bits, no wider than a channel of 16 bits.
    if (channel.bits > 16 || (mask >> channel.shift) != (1UL << channel.bits) - 1) {
        return std::nullopt;
    }
    return channel;
}

std::uint32_t PixelFormat::Channel::Place(std::uint32_t value8) const
{
    // Narrowed by dropping low bits; widened by repeating the value below itself, so that
    // 0xFF becomes all ones and 0x80 the middle.
    std::uint32_t value = 0;
    // For 10 bits, 0x80 is taken whole first, then its top 2 bits follow: (0x80 << 2) | 2 = 0x202.
    // For 5 bits one pass gives 0x80 >> 3 = 0x10.
    for (int remaining = bits; remaining > 0;) {
        const int take = remaining < 8 ? remaining : 8;
        value = (value << take) | (value8 >> (8 - take));
        remaining -= take;
    }
    return value << shift;
}

std::optional<PixelFormat> PixelFormat::FromMasks(int depth, int bitsPerPixel, unsigned long red, unsigned long green,
                                                  unsigned long blue)
{
    const auto r = ChannelOf(red);
    const auto g = ChannelOf(green);
    const auto b = ChannelOf(blue);
    // The pixel size is tested first, since a size of 0 would make the shift below negative.
    // Shifting by one less than the size leaves at most 1 if the masks fit: at 16 bits, 0xF800
    // gives 1 and 0x10000 gives 2. Overlapping masks are refused because the channels are combined
    // with OR.
    if ((bitsPerPixel != 16 && bitsPerPixel != 32) || !r || !g || !b || ((red | green | blue) >> (bitsPerPixel - 1)) > 1 ||
        (red & green) != 0 || (green & blue) != 0 || (red & blue) != 0) {
        return std::nullopt;
    }
    PixelFormat format;
    format.depth_ = depth;
    format.bitsPerPixel_ = bitsPerPixel;
    format.red_ = *r;
    format.green_ = *g;
    format.blue_ = *b;
    format.bgrx_ = bitsPerPixel == 32 && red == 0xFF0000 && green == 0x00FF00 && blue == 0x0000FF;
    format.rgb565_ = bitsPerPixel == 16 && red == 0xF800 && green == 0x07E0 && blue == 0x001F;
    for (std::uint32_t v = 0; v < 256; ++v) {
        format.redOf_[v] = format.red_.Place(v);
        format.greenOf_[v] = format.green_.Place(v);
        format.blueOf_[v] = format.blue_.Place(v);
    }
    return format;
}

std::optional<PixelFormat> PixelFormat::OfScreen(Display* display, int screen, std::string* whyNot)
{
    const Visual* visual = DefaultVisual(display, screen);
    const int depth = DefaultDepth(display, screen);
    // Stays 0 if the server lists no format of this depth, which FromMasks then refuses.
    int bitsPerPixel = 0;
    int count = 0;
    if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
        for (int i = 0; i < count; ++i) {
            if (formats[i].depth == depth) {
                bitsPerPixel = formats[i].bits_per_pixel;
            }
        }
        XFree(formats);
    }
    std::optional<PixelFormat> format;
    if (visual->c_class == TrueColor) {
        format = FromMasks(depth, bitsPerPixel, visual->red_mask, visual->green_mask, visual->blue_mask);
    }
    if (!format && whyNot != nullptr) {
        *whyNot = "the X display's default visual is " + std::to_string(depth) + "-bit " +
                  VisualClassName(visual->c_class) + " (" + std::to_string(bitsPerPixel) +
                  " bits a pixel); the X11 driver needs TrueColor of 16 or 32 bits a pixel (depth 15, 16, 24 or 30)";
    }
    return format;
}

unsigned long PixelFormat::PixelOf(std::uint32_t rgb) const
{
    return Pixel(rgb);
}

void PixelFormat::ConvertRow(const std::uint32_t* bgrx, std::size_t count, void* out) const
{
    if (bgrx_) {
        std::memcpy(out, bgrx, count * sizeof(std::uint32_t));
    } else if (rgb565_) {
        auto* to = static_cast<std::uint16_t*>(out);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t p = bgrx[i];
            // Drops the low bits just as the tables would: 0xFF8040 becomes 0xF800 | 0x0400 |
            // 0x0008 = 0xFC08.
            to[i] = static_cast<std::uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
        }
    } else if (bitsPerPixel_ == 16) {
        auto* to = static_cast<std::uint16_t*>(out);
        for (std::size_t i = 0; i < count; ++i) {
            to[i] = static_cast<std::uint16_t>(Pixel(bgrx[i]));
        }
    } else {
        auto* to = static_cast<std::uint32_t*>(out);
        for (std::size_t i = 0; i < count; ++i) {
            to[i] = Pixel(bgrx[i]);
        }
    }
}

}  // namespace winlayer
