/*
 * Runs the smoothing sum one entry at a time over PixelField, either storing the results or only
 * following the carry, the left neighbour's share of the next sum. SmoothOneByOne writes in place
 * and leaves its carries ready for the entry at end. WidenedCarry makes trial runs through
 * CarryAcross that write nothing, so the entries they cross must still hold last frame's values.
 */
#include "effect/diffuse_field_path.h"

#if PLASMA_EFFECT_PASS_IN_LANES

#include "effect/pass_one_by_one.h"
#include "effect/pixel_field.h"

namespace {

// The highest carry an entry can pass on: (255 + 2) >> 3.
constexpr unsigned HighestCarry = 32;

// The carry that entries first to end - 1 pass on in colour byte `colour`, given the carry
// into `first`.
unsigned CarryAcross(std::uint32_t first, std::uint32_t end, unsigned colour, unsigned carry)
{
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(PixelField);
    for (std::uint32_t k = first; k < end; ++k) {
        const unsigned own = bytes[4 * k + colour];
        const unsigned right = bytes[4 * (k + 1) + colour];
        const unsigned above = bytes[4 * (k + FieldWidth) + colour];
        const unsigned result = ((own + 3) >> 2) + ((right + 2) >> 3) + (above >> 1) + carry;
        carry = (result + 2) >> 3;
    }
    return carry;
}

}  // namespace

void SmoothOneByOne(std::uint32_t first, std::uint32_t end, unsigned carries[3])
{
    unsigned char* const bytes = reinterpret_cast<unsigned char*>(PixelField);
    for (std::uint32_t k = first; k < end; ++k) {
        for (unsigned colour = 0; colour < 3; ++colour) {
            const unsigned own = bytes[4 * k + colour];
            const unsigned right = bytes[4 * (k + 1) + colour];
            const unsigned above = bytes[4 * (k + FieldWidth) + colour];
            const unsigned result =
                ((own + 3) >> 2) + ((right + 2) >> 3) + (above >> 1) + carries[colour];
            // The sum fits a byte: with every input at its highest it is 64 + 32 + 127 + 32 = 255.
            bytes[4 * k + colour] = static_cast<unsigned char>(result);
            carries[colour] = (result + 2) >> 3;
        }
    }
}

unsigned WidenedCarry(std::uint32_t previousStart, std::uint32_t start, std::uint32_t window,
                      unsigned colour, unsigned carryIntoPrevious)
{
    // A higher carry in never gives a lower carry out, so where 0 and HighestCarry end equal,
    // every carry between them does too.
    for (std::uint32_t width = 4 * window; width < start - previousStart; width *= 4) {
        const unsigned low = CarryAcross(start - width, start, colour, 0);
        const unsigned high = CarryAcross(start - width, start, colour, HighestCarry);
        if (low == high) {
            return low;
        }
    }
    return CarryAcross(previousStart, start, colour, carryIntoPrevious);
}

#endif
