// The layer's ANSI code page, Windows-1252: Latin-1 but for the bytes 0x80..0x9F.
#pragma once

#include <cstdint>

namespace winlayer {

// The Unicode code points of the bytes 0x80..0x9F; the five bytes the code page leaves
// undefined keep the C1 control of the same value.
inline constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The code point an ANSI byte stands for.
constexpr char16_t Cp1252ToUnicode(std::uint8_t byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t{byte};
}

}  // namespace winlayer
