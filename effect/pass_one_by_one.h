// The parts of the smoothing pass in vector lanes that go one entry at a time, whatever the
// width of the vectors: the few entries before and after the segments, and the carry into a
// segment where the short window before it does not settle it (see diffuse_field_lanes.h).
#pragma once

#include <cstdint>

// Entries first to end - 1 smoothed one by one, in place; `carries` holds the carry into
// `first` of each colour byte and receives the carry out of end - 1.
void SmoothOneByOne(std::uint32_t first, std::uint32_t end, unsigned carries[3]);

// The carry into the entry `start` in one colour byte where runs from the lowest and the highest
// carry over the last `window` entries before it did not meet: windows four times as long in
// turn, and at worst everything from `previousStart` on, whose carry in is `carryIntoPrevious`.
unsigned WidenedCarry(std::uint32_t previousStart, std::uint32_t start, std::uint32_t window,
                      unsigned colour, unsigned carryIntoPrevious);
