/*
 * Checks a title's fixed start and end, then splits the rest at the first double space into size
 * and rate; a misfit at any step gives no caption.
 */
#include "caption_reading.h"

#include <algorithm>
#include <cctype>

namespace x11_tests {
namespace {

bool AllDigits(const std::string& text)
{
    // Empty text passes, which lets a size of "x" through.
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

}  // namespace

std::optional<Caption> ParseCaption(const std::string& title)
{
    const std::string prefix = "Plasma ";
    const std::string gap = "  ";
    const std::string suffix = " FPS";
    if (title.size() < prefix.size() + suffix.size() || title.compare(0, prefix.size(), prefix) != 0 ||
        title.compare(title.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string middle = title.substr(prefix.size(), title.size() - prefix.size() - suffix.size());
    const std::size_t split = middle.find(gap);
    if (split == std::string::npos) {
        return std::nullopt;
    }
    Caption caption{middle.substr(0, split), 0};
    const std::string rate = middle.substr(split + gap.size());
    const std::size_t x = caption.size.find('x');
    // Nine digits at most keep std::stoi within an int, and refusing a leading 0 keeps the rate
    // positive.
    if (x == std::string::npos || !AllDigits(caption.size.substr(0, x)) || !AllDigits(caption.size.substr(x + 1)) ||
        rate.empty() || rate.size() > 9 || !AllDigits(rate) || rate[0] == '0') {
        return std::nullopt;
    }
    caption.rate = std::stoi(rate);
    return caption;
}

}  // namespace x11_tests
