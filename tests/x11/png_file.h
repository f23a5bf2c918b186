// Pictures as PNG files, for the tests that compare what the X server shows with a picture kept
// in the repository (the program's icon, README's picture of its window).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace x11_tests {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top first
};

// The picture in the PNG file at `path`, any PNG colour type turned into 8-bit RGBA; nothing
// when it cannot be read.
std::optional<Picture> ReadPng(const std::string& path);

// Writes an opaque 8-bit RGB PNG (the alpha of the pixels is not kept); false on failure.
bool WritePng(const std::string& path, const Picture& picture);

}  // namespace x11_tests
