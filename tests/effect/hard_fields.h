// Fields that are hard for a pass which finds the carry into a stretch of entries from a short
// run before it: test fixtures shared by the GoogleTest suite and the standalone check that the
// 32-bit build runs. Plain C++, no test framework.
#pragma once

#include <cstdint>
#include <random>

namespace hard_fields {

inline constexpr std::uint32_t Width = 256;
inline constexpr std::uint32_t Words = 51201;
inline constexpr std::uint32_t LastSmoothed = 50944;

// The terms of one colour byte that do not depend on the left neighbour.
inline unsigned Terms(unsigned own, unsigned right, unsigned above)
{
    return ((own + 3) >> 2) + ((right + 2) >> 3) + (above >> 1);
}

// A scan line of one colour byte, repeated on every line, for which the carry (left + 2) >> 3
// has two self-consistent runs a step apart: along it, terms + carry is 5 modulo 8 for a carry
// c and c + 1 alike, so they lead to carries m and m + 1 again. Runs started from the lowest
// and the highest carry (0 and 32) are held below and above the two and never meet, so the
// carry anywhere depends on every entry before it, back to entry 0. Every line being the same,
// an entry's above neighbour is its own value and the last column's right neighbour is the
// line's first.
inline void NonMeetingLine(std::mt19937& random, unsigned char line[Width])
{
    for (;;) {
        line[0] = static_cast<unsigned char>(random());
        const unsigned firstCarry = random() % 4;
        unsigned carry = firstCarry;
        bool closed = true;
        for (std::uint32_t column = 0; column < Width && closed; ++column) {
            const unsigned own = line[column];
            // The right neighbour: free except at the end of the line.
            unsigned candidates[256];
            unsigned count = 0;
            for (unsigned right = 0; right < 256; ++right) {
                if (column + 1 == Width && right != line[0]) {
                    continue;
                }
                if ((Terms(own, right, own) + carry) % 8 == 5) {
                    candidates[count++] = right;
                }
            }
            if (count == 0) {
                closed = false;
                break;
            }
            const unsigned right = candidates[random() % count];
            carry = (Terms(own, right, own) + carry - 5) / 8;
            if (column + 1 < Width) {
                line[column + 1] = static_cast<unsigned char>(right);
            }
        }
        if (closed && carry == firstCarry) {
            return;
        }
    }
}

// Every colour byte of every entry (guard included) on such a line of its own; the fourth
// bytes random.
inline void FillNonMeetingCarries(std::uint32_t* field, std::uint32_t seed)
{
    std::mt19937 random(seed);
    unsigned char lines[3][Width];
    for (auto& line : lines) {
        NonMeetingLine(random, line);
    }
    for (std::uint32_t k = 0; k < Words; ++k) {
        const std::uint32_t column = k % Width;
        field[k] = lines[0][column] | std::uint32_t{lines[1][column]} << 8 |
                   std::uint32_t{lines[2][column]} << 16 | (random() & 0xFF000000u);
    }
}

// A field as FillNonMeetingCarries fills it with a random word every `stride` entries: after
// each, the runs from 0 and 32 meet again, within some tens to some hundreds of entries.
inline void FillLateMeetingCarries(std::uint32_t* field, std::uint32_t seed, std::uint32_t stride)
{
    FillNonMeetingCarries(field, seed);
    std::mt19937 random(seed + stride);
    for (std::uint32_t k = stride; k < Words; k += stride) {
        field[k] = static_cast<std::uint32_t>(random());
    }
}

// Whether, in colour byte `colour` of `field`, carry runs from 0 and from 32 started at entry 1
// stay apart up to the last smoothed entry: what FillNonMeetingCarries promises.
inline bool CarryRunsNeverMeet(const std::uint32_t* field, unsigned colour)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(field);
    unsigned low = 0;
    unsigned high = 32;
    for (std::uint32_t k = 1; k <= LastSmoothed; ++k) {
        const unsigned terms = Terms(bytes[4 * k + colour], bytes[4 * (k + 1) + colour],
                                     bytes[4 * (k + Width) + colour]);
        low = (terms + low + 2) >> 3;
        high = (terms + high + 2) >> 3;
        if (low == high) {
            return false;
        }
    }
    return true;
}

}  // namespace hard_fields
