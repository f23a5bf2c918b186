#include "drivers/terminal/ansi_text.h"

#include <array>
#include <cstdint>

#include "drivers/terminal/cell_writer.h"

namespace winlayer {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80..0x9F; 0xA0..0xFF are Latin-1.
constexpr std::array<char32_t, 32> kHighControls{
    0x20AC, kReplacement, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, kReplacement, 0x017D, kReplacement, kReplacement, 0x2018, 0x2019, 0x201C,
    0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kReplacement,
    0x017E, 0x0178};

}  // namespace

char32_t ShownCharacter(char ansi)
{
    const auto byte = static_cast<std::uint8_t>(ansi);
    if (byte < 0x20 || byte == 0x7F) {
        return kReplacement;
    }
    if (byte >= 0x80 && byte < 0xA0) {
        return kHighControls[byte - 0x80];
    }
    return char32_t{byte};
}

std::string ShownUtf8(std::string_view ansi)
{
    std::string out;
    out.reserve(ansi.size());
    for (const char ch : ansi) {
        AppendUtf8(out, ShownCharacter(ch));
    }
    return out;
}

}  // namespace winlayer
