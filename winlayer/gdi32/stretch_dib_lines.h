// StretchDIBits' inner loops: one surface line drawn from one row of a 32-bpp DIB, where every
// destination pixel shows exactly one DIB pixel (1:1 or enlarged).
#pragma once

#include <cstddef>
#include <cstdint>

namespace winlayer::stretch_lines {

// The screen has no alpha: the fourth byte of every DIB word is dropped.
inline constexpr std::uint32_t kColourBits = 0x00FFFFFFu;

// DIB word `column` of a row; DIB bits need not be aligned.
std::uint32_t Word(const unsigned char* row, std::int64_t column);

// `count` DIB words from `from` on, in order, in the widest vectors the processor has.
void CopyColours(std::uint32_t* to, const unsigned char* from, std::int64_t count);
// The same in vectors of `vectorBytes`: 16, or 32 and 64 where CanCopyInVectorsOf says the
// processor has them (AVX2, AVX-512F); for tests of each form.
bool CanCopyInVectorsOf(std::uint32_t vectorBytes);
void CopyColoursInVectorsOf(std::uint32_t vectorBytes, std::uint32_t* to, const unsigned char* from,
                            std::int64_t count);

// `count` pixels of a line enlarged k times (k >= 2) without mirroring: each DIB word from
// `from` on shows k times, the first of them `shown` (< k) times already left of `to`.
void Replicate(std::uint32_t* to, std::int64_t count, const unsigned char* from, std::int64_t shown, std::int64_t k);

// Any mapping, as runs of consecutive pixels that show the same DIB word, each run given by
// the word's column and the run's length; `count` is the sum of the lengths.
struct ColumnRun {
    std::int32_t source;  // a column of the DIB: below 2^31
    std::int32_t length;
};
void FillRuns(std::uint32_t* to, std::int64_t count, const ColumnRun* runs, std::size_t runCount,
              const unsigned char* from);

// For shrinking: word i of `to` is the AND of DIB words i of `rowCount` rows (>= 1), the
// first at `firstRow`, each next `rowStep` bytes on; `count` words a row from there.
void AndRows(std::uint32_t* to, const unsigned char* firstRow, std::ptrdiff_t rowStep, std::int64_t rowCount,
             std::int64_t count);

// `count` surface words copied from a line above with stores that go past the caches: for a
// large surface that nothing reads before the next frame, where caching the line would only
// push out what is in use. FinishStreaming() orders them before whatever follows.
void StreamLine(std::uint32_t* to, const std::uint32_t* from, std::int64_t count);
void FinishStreaming();

// Eight pixels that show DIB words base + lane[0..7], each lane below 8: the pixels of an
// enlarged line, eight at a time, with one vector permutation where the processor has one.
struct alignas(32) LaneBlock {
    std::int32_t lane[8];
};
bool CanPermuteLanes();
// `blockCount` blocks of eight pixels, block b showing the words from bases[b] on as
// lanes[b] picks them. Only when CanPermuteLanes().
void PermuteLanes(std::uint32_t* to, std::size_t blockCount, const std::int32_t* bases, const LaneBlock* lanes,
                  const unsigned char* from);

}  // namespace winlayer::stretch_lines
