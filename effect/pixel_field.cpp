/*
 * Holds the image and its random source; both draws of a frame step the same RandomSeed, so their
 * order shapes every later frame.
 */
#include "effect/pixel_field.h"

alignas(FieldAlignment) std::uint32_t PixelField[FieldPixels + 1];

const std::uint32_t SeedColors[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x00FFFFFF};

std::uint32_t RandomSeed;

std::uint32_t RandomInt(std::uint32_t range)
{
    RandomSeed = RandomSeed * 0x08088405u + 1u;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(RandomSeed) * range) >> 32);
}

void InjectSeed(std::uint32_t colourIndex, std::uint32_t offset)
{
    if (colourIndex > 3 || offset >= FieldWidth) {
        return;
    }
    const std::uint32_t first = FieldPixels - offset;
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Offset 2 starts at 51198 and fills 51198 to 51200, dropping the fourth; offset 0 writes
        // the guard entry alone.
        if (first + i <= FieldPixels) {  // past the guard entry the run is dropped
            PixelField[first + i] = SeedColors[colourIndex];
        }
    }
}

void FrameStep()
{
    const std::uint32_t colourIndex = RandomInt(4);
    const std::uint32_t offset = RandomInt(FieldWidth);
    InjectSeed(colourIndex, offset);
    DiffuseField();
}
