// Reading the program's caption, "Plasma 256x200  63 FPS", off a window's title or a terminal's
// caption row.
#pragma once

#include <optional>
#include <string>

namespace plasma_tests {

struct CaptionParts {
    std::string size;         // "256x200"; a number that is 0 has no digits ("x" when minimised)
    std::optional<int> rate;  // frames per second; none when the caption shows no digits (a rate of 0)
};

// The caption's parts, or nothing when `text` is not a frame-rate caption.
std::optional<CaptionParts> ParseCaption(const std::string& text);

// The rate `text` shows; none when it is not a frame-rate caption or shows no rate.
std::optional<int> CaptionRate(const std::string& text);

// A size as the caption writes it: "256x200", with no digits for a 0.
std::string CaptionSize(int width, int height);

}  // namespace plasma_tests
