/*
 * Takes a frame-rate caption apart and writes its size part. ParseCaption does all the checking,
 * CaptionRate only picks out its rate, and CaptionSize follows the same convention that a 0 has no
 * digits.
 */
#include "common/program_caption.h"

#include <algorithm>
#include <cctype>

namespace plasma_tests {
namespace {

bool AllDigits(const std::string& text)
{
    // Empty text passes, which is how a number without digits gets through.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A number as the caption writes it: decimal digits without a leading 0, nothing for a 0.
bool IsCaptionNumber(const std::string& text) { return AllDigits(text) && (text.empty() || text[0] != '0'); }

}  // namespace

std::optional<CaptionParts> ParseCaption(const std::string& text)
{
    const std::string prefix = "Plasma ";
    const std::string gap = "  ";
    const std::string suffix = " FPS";
    // The length test comes first: it keeps the prefix and suffix from overlapping and the
    // subtractions below from wrapping.
    if (text.size() < prefix.size() + suffix.size() || text.compare(0, prefix.size(), prefix) != 0 ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string middle = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
    // "256x200  63" splits into "256x200" and "63"; with no rate the text ends at the gap and the
    // rate is empty.
    const std::size_t split = middle.find(gap);
    if (split == std::string::npos) {
        return std::nullopt;
    }
    CaptionParts parts{middle.substr(0, split), std::nullopt};
    const std::string rate = middle.substr(split + gap.size());
    const std::size_t x = parts.size.find('x');
    // Nine digits fit an int, so stoi cannot overflow. A second 'x' fails the digit test.
    if (x == std::string::npos || !IsCaptionNumber(parts.size.substr(0, x)) ||
        !IsCaptionNumber(parts.size.substr(x + 1)) || rate.size() > 9 || !IsCaptionNumber(rate)) {
        return std::nullopt;
    }
    if (!rate.empty()) {
        parts.rate = std::stoi(rate);
    }
    return parts;
}

std::optional<int> CaptionRate(const std::string& text)
{
    const std::optional<CaptionParts> parts = ParseCaption(text);
    return parts ? parts->rate : std::nullopt;
}

std::string CaptionSize(int width, int height)
{
    return (width != 0 ? std::to_string(width) : std::string()) + "x" +
           (height != 0 ? std::to_string(height) : std::string());
}

}  // namespace plasma_tests
