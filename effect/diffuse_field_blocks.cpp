// The smoothing pass in its plain form, for compilers without vector extensions (see
// diffuse_field_path.h).
#include "effect/diffuse_field_path.h"
#include "effect/pixel_field.h"

#if !PLASMA_EFFECT_PASS_IN_LANES

// How the smoothing pass is computed.
//
// Per colour byte, new[k] = T[k] + ((new[k-1] + 2) >> 3) with
// T[k] = ((own + 3) >> 2) + ((right + 2) >> 3) + (above >> 1), where T reads only last
// frame's values: the left neighbour is the only serial dependency. So the pass runs in
// blocks of a few entries. For each block, byte loops that the compiler vectorises compute
// T for every byte of the block and a word loop packs each entry's terms into chain form;
// then the short serial chain adds the carries; then the colour bytes are written back.
//
// The chain form holds an entry's three colour bytes in one 32-bit word, in 10-bit fields
// (bits 0-9, 10-19, 20-29), each biased by 2 (y = new + 2), so that one step is, field by
// field,
//   y[k] = (T[k] + 2) + (y[k-1] >> 3)
// one shift, one mask (the shift brings the low three bits of each field into the top of
// the field below) and one add per entry for all bytes at once, in ordinary integer
// registers (see CarryAlongBlock). A field never overflows into the next: T + 2 <= 64 +
// 34 + 127 = 225, a carry is at most 32 and a new byte at most 255, so y <= 257 < 1024.
// The chain deliberately uses no vector registers: it is one word per entry, so it
// compiles the same whatever the compiler decides to unroll or vectorise, and it leaves
// all vector registers (eight on 32-bit x86) to the term and write-back loops. A chain in
// 16-bit vector lanes is a cycle shorter per entry, but at -O3 for 32-bit x86 the compiler
// broke it up into scalar shifts and merges and the pass ran six times slower.
//
// The blocks are software-pipelined. While the chain of block n runs, block n - 1 is
// written back and the terms of block n + 2 are computed. Neither depends on the chain,
// so the processor overlaps them with its latency. The terms are taken two blocks ahead
// so that the chain never waits for their stores to land. Writing back cannot disturb
// terms still to come: the terms of block n + 2 read entries from block n + 2 upwards,
// and only blocks up to n - 1 have been written.

namespace {

// Entries per block, eight measured best: few enough that a block's chain and the work
// that overlaps it fit the processor's reordering window together. The pass covers
// entries 1 to FieldPixels - FieldWidth, a whole number of blocks.
constexpr std::uint32_t BlockEntries = 8;
constexpr std::uint32_t SmoothedEntries = FieldPixels - FieldWidth;
constexpr std::uint32_t BlockCount = SmoothedEntries / BlockEntries;
static_assert(BlockCount * BlockEntries == SmoothedEntries);
constexpr std::uint32_t BlockBytes = 4 * BlockEntries;

// The byte loops run over groups of four entries: one 16-byte vector.
constexpr std::uint32_t GroupBytes = 16;

// The bias of 2 in all three fields of a chain word.
constexpr std::uint32_t ChainBias = 2u | (2u << 10) | (2u << 20);

// What a field keeps of a chain word shifted right by three: its own seven high bits,
// not the three low bits of the field above.
constexpr std::uint32_t CarryMask = 0x7Fu | (0x7Fu << 10) | (0x7Fu << 20);

// T + 2 for the 16 bytes of four entries, in memory order. `own` is the group's first
// byte in the field. The fourth byte of each entry goes through the same arithmetic and
// is dropped when the terms are packed.
inline void ComputeGroupTerms(const unsigned char* own, unsigned char* terms)
{
    for (std::uint32_t i = 0; i < GroupBytes; ++i) {
        const unsigned char self = own[i];
        const unsigned char right = own[i + 4];
        const unsigned char above = own[i + 4 * FieldWidth];
        // Each term without leaving the byte. (self + 3) >> 2 is a quarter rounded up:
        // self >> 2, plus one if either low bit is set. ((right + 2) >> 3) + 2, which
        // carries the bias, equals ((right >> 1) + 9) >> 2.
        const unsigned char low = static_cast<unsigned char>(self & 3);
        const unsigned char quarter =
            static_cast<unsigned char>((self >> 2) + (low > 1 ? 1 : low));
        const unsigned char eighth = static_cast<unsigned char>(((right >> 1) + 9) >> 2);
        const unsigned char half = static_cast<unsigned char>(above >> 1);
        terms[i] = static_cast<unsigned char>(quarter + eighth + half);
    }
}

// Blue, green and red of a pixel word (or of a word of terms) moved into the chain
// word's fields.
inline std::uint32_t ToChainFields(std::uint32_t word)
{
    return (word & 0xFFu) | ((word & 0xFF00u) << 2) | ((word & 0xFF0000u) << 4);
}

// The chain words of a block's terms. Two whole groups rather than one loop over the
// block: the vectorised loops then need no counting of their own.
static_assert(BlockBytes == 2 * GroupBytes);
inline void ComputeBlockTerms(const unsigned char* own, std::uint32_t* chain)
{
    std::uint32_t terms[BlockEntries];
    unsigned char* const termBytes = reinterpret_cast<unsigned char*>(terms);
    ComputeGroupTerms(own, termBytes);
    ComputeGroupTerms(own + GroupBytes, termBytes + GroupBytes);
    for (std::uint32_t entry = 0; entry < BlockEntries; ++entry) {
        chain[entry] = ToChainFields(terms[entry]);
    }
}

// The serial chain over one block, in place: terms in, biased results out. `carried`
// holds the biased result of the entry before the block and receives the block's last.
// Written out four entries at a time: the loop's own counting would otherwise add
// noticeably to the chain's instructions.
static_assert(BlockEntries % 4 == 0);
inline void CarryAlongBlock(std::uint32_t* chain, std::uint32_t& carried)
{
    std::uint32_t y = carried;
    for (std::uint32_t entry = 0; entry < BlockEntries; entry += 4) {
        y = chain[entry] + ((y >> 3) & CarryMask);
        chain[entry] = y;
        y = chain[entry + 1] + ((y >> 3) & CarryMask);
        chain[entry + 1] = y;
        y = chain[entry + 2] + ((y >> 3) & CarryMask);
        chain[entry + 2] = y;
        y = chain[entry + 3] + ((y >> 3) & CarryMask);
        chain[entry + 3] = y;
    }
    carried = y;
}

// Writes a block's colour bytes back, taking the bias off (no field is below 2, so
// nothing borrows across fields). The fourth bytes keep their value. `out` is the
// block's first entry.
inline void StoreBlock(std::uint32_t* out, const std::uint32_t* chain)
{
    for (std::uint32_t entry = 0; entry < BlockEntries; ++entry) {
        const std::uint32_t fields = chain[entry] - ChainBias;
        const std::uint32_t colour =
            (fields & 0xFFu) | ((fields >> 2) & 0xFF00u) | ((fields >> 4) & 0xFF0000u);
        out[entry] = colour | (out[entry] & 0xFF000000u);
    }
}

}  // namespace

void DiffuseFieldInBlocks()
{
    const unsigned char* const field = reinterpret_cast<const unsigned char*>(PixelField);
    const unsigned char* nextTerms = field + 4;  // entry 1
    std::uint32_t* nextStore = PixelField + 1;

    // Four buffers in rotation: the block being written back, the block in the chain and
    // the two blocks ahead of it.
    std::uint32_t words[4][BlockEntries];
    std::uint32_t* storeWords = words[0];
    std::uint32_t* chainWords = words[1];
    std::uint32_t* aheadWords = words[2];
    std::uint32_t* termsWords = words[3];

    // Entry 0, the left neighbour of the first smoothed entry, in chain form.
    std::uint32_t carried = ToChainFields(PixelField[0]) + ChainBias;
    ComputeBlockTerms(nextTerms, storeWords);
    ComputeBlockTerms(nextTerms + BlockBytes, chainWords);
    CarryAlongBlock(storeWords, carried);
    ComputeBlockTerms(nextTerms + 2 * BlockBytes, aheadWords);
    nextTerms += 3 * BlockBytes;
    for (std::uint32_t block = 1; block + 2 < BlockCount; ++block) {
        CarryAlongBlock(chainWords, carried);
        StoreBlock(nextStore, storeWords);
        ComputeBlockTerms(nextTerms, termsWords);
        nextStore += BlockEntries;
        nextTerms += BlockBytes;
        std::uint32_t* const spare = storeWords;
        storeWords = chainWords;
        chainWords = aheadWords;
        aheadWords = termsWords;
        termsWords = spare;
    }
    CarryAlongBlock(chainWords, carried);
    StoreBlock(nextStore, storeWords);
    CarryAlongBlock(aheadWords, carried);
    StoreBlock(nextStore + BlockEntries, chainWords);
    StoreBlock(nextStore + 2 * BlockEntries, aheadWords);
}

#endif
