/*
 * Advances a 256-wide colour field by one frame: two draws from the seed pick a colour and a
 * place, up to four entries are set there, and the diffusion pass then spreads them through the
 * field. The draws must keep their order, since each one moves the seed on.
 */
#include "tests/effect/literal_frame_step.h"

#include <bit>

// The field is read byte by byte in memory order: blue, green, red, fourth byte.
static_assert(std::endian::native == std::endian::little);

static const std::uint32_t LiteralSeedColors[4] = {0x000000FF, 0x0000FF00, 0x00FF0000,
                                                   0x00FFFFFF};

std::uint32_t LiteralRandomInt(LiteralEffect& effect, std::uint32_t range)
{
    effect.seed = effect.seed * 134775813u + 1u;
    // The high half of the product scales the seed to 0 up to range - 1. From seed 0, the draws
    // for ranges 4 and 256 give 0 and then 8.
    const std::uint64_t product = static_cast<std::uint64_t>(effect.seed) * range;
    return static_cast<std::uint32_t>(product >> 32);
}

void LiteralInjectSeed(LiteralEffect& effect, std::uint32_t colourIndex, std::uint32_t offset)
{
    if (colourIndex > 3 || offset > 255) {
        return;
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Offset 8 sets entries 51192 to 51195; offset 0 leaves only 51200.
        const std::uint32_t position = 51200 - offset + i;
        if (position <= 51200) {  // 51201 to 51203 have no entry: dropped
            effect.field[position] = LiteralSeedColors[colourIndex];
        }
    }
}

void LiteralDiffuseField(LiteralEffect& effect)
{
    unsigned char* const bytes = reinterpret_cast<unsigned char*>(effect.field);
    // Updated in place in ascending order, so left is already this pass's value while right and
    // above are still the previous one's. Stopping at 50944 keeps k + 256 within entry 51200.
    for (std::uint32_t k = 1; k <= 50944; ++k) {
        for (std::uint32_t colour = 0; colour < 3; ++colour) {
            const unsigned own = bytes[4 * k + colour];
            const unsigned right = bytes[4 * (k + 1) + colour];
            const unsigned left = bytes[4 * (k - 1) + colour];
            const unsigned above = bytes[4 * (k + 256) + colour];
            // Four bytes of 255 give 64 + 32 + 32 + 127 = 255, so the sum always fits a byte.
            const unsigned result =
                ((own + 3) >> 2) + ((right + 2) >> 3) + ((left + 2) >> 3) + (above >> 1);
            bytes[4 * k + colour] = static_cast<unsigned char>(result);
        }
    }
}

void LiteralFrameStep(LiteralEffect& effect)
{
    const std::uint32_t colourIndex = LiteralRandomInt(effect, 4);
    const std::uint32_t offset = LiteralRandomInt(effect, 256);
    LiteralInjectSeed(effect, colourIndex, offset);
    LiteralDiffuseField(effect);
}
