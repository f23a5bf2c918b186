#include "effect/pixel_field.h"

#include <cstring>

std::uint32_t PixelField[FieldPixels + 1];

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
        if (first + i <= FieldPixels) {  // past the guard entry the run is dropped
            PixelField[first + i] = SeedColors[colourIndex];
        }
    }
}

// How the smoothing pass is computed.
//
// Per colour byte, new[k] = T[k] + ((new[k-1] + 2) >> 3) with
// T[k] = ((own + 3) >> 2) + ((right + 2) >> 3) + (above >> 1), where T reads only last
// frame's values: the left neighbour is the only serial dependency. So the pass runs in
// blocks of a few entries. For each block, byte loops that the compiler vectorises compute
// T for every byte of the block; then the short serial chain adds the carries; then the
// colour bytes are written back.
//
// The chain holds an entry's four bytes in four 16-bit lanes, each biased by 2
// (y = new + 2), so that one step is, lane by lane,
//   y[k] = (T[k] + 2) + (y[k-1] >> 3)
// one shift and one add per entry for all bytes at once (see CarryOne). The fourth byte
// of a word goes through the same arithmetic, like a fourth colour, and its result is
// thrown away when the block is written back.
//
// Values stay in range: T + 2 <= 64 + 34 + 127 = 225, a carry is at most 32 and a new
// byte at most 255, so y <= 257.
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

constexpr std::uint16_t LaneBias = 2;

// T + 2 for the 16 bytes of four entries, in memory order. `own` is the group's first
// byte in the field.
inline void ComputeGroupTerms(const unsigned char* own, std::uint16_t* lanes)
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
        lanes[i] = static_cast<unsigned char>(quarter + eighth + half);
    }
}

// Two whole groups rather than one loop over the block: the vectorised loops then need no
// counting of their own.
static_assert(BlockBytes == 2 * GroupBytes);
inline void ComputeBlockTerms(const unsigned char* own, std::uint16_t* lanes)
{
    ComputeGroupTerms(own, lanes);
    ComputeGroupTerms(own + GroupBytes, lanes + GroupBytes);
}

// One entry's four lanes.
struct EntryLanes {
    std::uint16_t lane[4];
};

// Written lane by lane, so that the compiler can hold an entry's lanes in one vector
// register (x86-64: psrlw and paddw), where a shift moves no bits between lanes.
inline void CarryOne(std::uint16_t* entry, EntryLanes& carried)
{
    EntryLanes terms;
    std::memcpy(&terms, entry, sizeof terms);
    for (std::uint32_t i = 0; i < 4; ++i) {
        carried.lane[i] = static_cast<std::uint16_t>(terms.lane[i] + (carried.lane[i] >> 3));
    }
    std::memcpy(entry, &carried, sizeof carried);
}

// The serial chain over one block, in place: terms in, biased results out. `carried`
// holds the biased result of the entry before the block and receives the block's last.
// Unrolled by four: the loop's own counting would otherwise add half again to the
// chain's instructions.
static_assert(BlockEntries % 4 == 0);
inline void CarryAlongBlock(std::uint16_t* lanes, EntryLanes& carried)
{
    for (std::uint32_t entry = 0; entry < BlockEntries; entry += 4) {
        CarryOne(lanes + 4 * entry, carried);
        CarryOne(lanes + 4 * entry + 4, carried);
        CarryOne(lanes + 4 * entry + 8, carried);
        CarryOne(lanes + 4 * entry + 12, carried);
    }
}

// Writes a block's colour bytes back, taking the bias off. The fourth bytes keep their
// value. `out` is the block's first entry.
inline void StoreBlock(std::uint32_t* out, const std::uint16_t* lanes)
{
    std::uint32_t results[BlockEntries];
    unsigned char* const resultBytes = reinterpret_cast<unsigned char*>(results);
    for (std::uint32_t i = 0; i < BlockBytes; ++i) {
        resultBytes[i] = static_cast<unsigned char>(lanes[i] - LaneBias);
    }
    for (std::uint32_t entry = 0; entry < BlockEntries; ++entry) {
        out[entry] = (results[entry] & 0x00FFFFFFu) | (out[entry] & 0xFF000000u);
    }
}

// Entry 0, the left neighbour of the first smoothed entry, in chain form.
EntryLanes FirstCarry(const unsigned char* entry)
{
    EntryLanes first;
    for (std::uint32_t i = 0; i < 4; ++i) {
        first.lane[i] = static_cast<std::uint16_t>(entry[i] + LaneBias);
    }
    return first;
}

}  // namespace

void DiffuseField()
{
    const unsigned char* const field = reinterpret_cast<const unsigned char*>(PixelField);
    const unsigned char* nextTerms = field + 4;  // entry 1
    std::uint32_t* nextStore = PixelField + 1;

    // Four buffers in rotation: the block being written back, the block in the chain and
    // the two blocks ahead of it.
    std::uint16_t lanes[4][4 * BlockEntries];
    std::uint16_t* storeLanes = lanes[0];
    std::uint16_t* chainLanes = lanes[1];
    std::uint16_t* aheadLanes = lanes[2];
    std::uint16_t* termsLanes = lanes[3];

    EntryLanes carried = FirstCarry(field);
    ComputeBlockTerms(nextTerms, storeLanes);
    ComputeBlockTerms(nextTerms + BlockBytes, chainLanes);
    CarryAlongBlock(storeLanes, carried);
    ComputeBlockTerms(nextTerms + 2 * BlockBytes, aheadLanes);
    nextTerms += 3 * BlockBytes;
    for (std::uint32_t block = 1; block + 2 < BlockCount; ++block) {
        CarryAlongBlock(chainLanes, carried);
        StoreBlock(nextStore, storeLanes);
        ComputeBlockTerms(nextTerms, termsLanes);
        nextStore += BlockEntries;
        nextTerms += BlockBytes;
        std::uint16_t* const spare = storeLanes;
        storeLanes = chainLanes;
        chainLanes = aheadLanes;
        aheadLanes = termsLanes;
        termsLanes = spare;
    }
    CarryAlongBlock(chainLanes, carried);
    StoreBlock(nextStore, storeLanes);
    CarryAlongBlock(aheadLanes, carried);
    StoreBlock(nextStore + BlockEntries, chainLanes);
    StoreBlock(nextStore + 2 * BlockEntries, aheadLanes);
}

void FrameStep()
{
    const std::uint32_t colourIndex = RandomInt(4);
    const std::uint32_t offset = RandomInt(FieldWidth);
    InjectSeed(colourIndex, offset);
    DiffuseField();
}
