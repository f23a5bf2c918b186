// What the memory allows a pass over the field at a width of vector: a sweep that reads each
// entry and its right neighbour and writes the entry, in place, in ascending order, one vector
// at a time (the smoothing pass reads and writes at least that, and the entry above). For the
// frame step benchmark; each width is compiled for the processor that has it, as the pass is.
#pragma once

#include <cstdint>

// The entries swept: as many as the pass smooths.
inline constexpr std::uint32_t SweptEntries = 50944;

// One sweep over `field` (64-byte aligned, SweptEntries + 1 words or more) in vectors of
// `vectorBytes` (16, 32 or 64, as the processor runs them).
void SweepField(std::uint32_t vectorBytes, std::uint32_t* field);
