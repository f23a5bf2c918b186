// Reading the program's caption, "Plasma 256x200  63 FPS", off the window's title.
#pragma once

#include <optional>
#include <string>

namespace x11_tests {

struct Caption {
    std::string size;  // "256x200"; a number that is 0 has no digits ("x" when minimised)
    int rate = 0;      // frames per second, positive
};

// The caption's parts, or nothing when `title` is not a frame-rate caption.
std::optional<Caption> ParseCaption(const std::string& title);

}  // namespace x11_tests
