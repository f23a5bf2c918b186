// The plasma effect: a 256 x 200 true-colour image, the random source that drives it and
// the step that advances it by one frame. Only the render thread calls into it.
#pragma once

#include <cstdint>

// Field geometry. Entry k lies on scan line k / FieldWidth counted from the bottom of the
// picture, in column k % FieldWidth counted from the left.
inline constexpr std::uint32_t FieldWidth = 256;
inline constexpr std::uint32_t FieldHeight = 200;
inline constexpr std::uint32_t FieldPixels = FieldWidth * FieldHeight;

// The image (entries 0 to FieldPixels - 1, contiguous, in index order) followed by the
// guard entry FieldPixels, which is never shown and never smoothed but may be seeded and is
// read as the pixel above the first entry of the top scan line. Pixel word: bits 0-7 blue,
// 8-15 green, 16-23 red; bits 24-31 are not shown and smoothing never changes them.
// All 0 at process start. Aligned to 64 bytes, so that the pass reads and writes it in
// aligned vectors of up to 64 bytes.
inline constexpr std::uint32_t FieldAlignment = 64;
alignas(FieldAlignment) extern std::uint32_t PixelField[FieldPixels + 1];

// The seed run colours by index: blue, green, red, white.
extern const std::uint32_t SeedColors[4];

// State of the random source, 0 at process start and never reseeded, so every run
// produces the same frames.
extern std::uint32_t RandomSeed;

// Advances RandomSeed and returns a number in [0, range): the upper half of the 64-bit
// product of the new seed and range.
std::uint32_t RandomInt(std::uint32_t range);

// Writes SeedColors[colourIndex] (the whole word) to entries FieldPixels - offset + i for
// i = 0 to 3. Positions past the guard entry are dropped. An out-of-range argument
// (colourIndex above 3 or offset above 255) is ignored: nothing is written.
void InjectSeed(std::uint32_t colourIndex, std::uint32_t offset);

// One in-place smoothing pass over entries 1 to FieldPixels - FieldWidth, in ascending
// order. Each colour byte becomes
//   ((own + 3) >> 2) + ((right + 2) >> 3) + ((left + 2) >> 3) + (above >> 1)
// where left (entry k - 1) already holds its new value and right (k + 1) and above
// (k + FieldWidth) still hold last frame's.
void DiffuseField();

// One frame: draws a colour index (RandomInt(4)), then an offset (RandomInt(256)),
// seeds the top scan line with them and smooths the field.
void FrameStep();
