// The smoothing pass in vector lanes, for one width of vector. Each file that includes this
// sets the width first, inside an unnamed namespace: LaneBytes (16, 32 or 64) and VectorCount
// (vectors of segments run side by side), and the macro LANES_FUNCTION, which every function
// here carries: `inline`, with the processor target of the width where it needs one, so that
// only these functions are compiled for it and the rest of the program stays as it is built.
// The file then defines its entry point with SmoothInLanes().
//
// How the pass is computed.
//
// Per colour byte, new[k] = T[k] + c[k] with T[k] = ((own + 3) >> 2) + ((right + 2) >> 3) +
// (above >> 1), which reads last frame's values only, and the carry c[k] = (new[k-1] + 2) >> 3
// from the entry before, between 0 and 32: the carry is the pass's only serial dependency.
//
// The map from the carry into an entry to the carry out of it is monotone and shrinks any
// range of carries about eightfold. Started from the lowest and the highest carry (0 and 32) a
// few entries before a place, the two runs meet after a handful of entries, and from then on
// both are the carry the pass itself has there. So the pass is cut into SegmentCount segments,
// each segment's carry in is found first, from a short window before it (widened when the two
// runs do not meet, back to the segment before at worst), and then all segments run side by
// side, one entry of each per step: each vector holds the colour bytes of one entry of
// LaneEntries segments, a word to each (the fourth bytes ride along in lanes of their own that
// stay as they were). LaneEntries consecutive entries of LaneEntries segments are loaded as
// LaneEntries vectors and transposed into as many steps, and back after the carries.
//
// In place: a segment's steps read its own entries ahead of it, and in its last scan line the
// first scan line of the next segment as "above" (and its first entry as "right"), which that
// segment writes in its own first steps. So the first FieldWidth steps keep their results in
// a scratch block, and they go to the field once every segment has read the old values.
// The segments start at entry LaneEntries so that their vectors are aligned; the entries before
// them (the head) and the last smoothed entry (the tail) are smoothed one by one. The segments
// cover a whole number of vectors, which the segment count does not divide: the last few
// segments are one vector longer, and the others' lanes run that last step too, their results
// dropped.
//
// The terms and the carry step use byte operations only: rounded averages, (a + b + 1) >> 1,
// which both add and halve without leaving the byte, masks, and in the carry step a shift
// within 16-bit halves with a mask against the bits that cross into a neighbouring byte.
#pragma once

#include <cstring>
#include <utility>

#include "effect/pass_one_by_one.h"
#include "effect/pixel_field.h"

namespace {

using Bytes = unsigned char __attribute__((vector_size(LaneBytes)));
using Halves = unsigned short __attribute__((vector_size(LaneBytes)));
using Words = std::uint32_t __attribute__((vector_size(LaneBytes)));

// Entries to a vector, and segments to a vector.
constexpr std::uint32_t LaneEntries = LaneBytes / 4;
constexpr std::uint32_t SegmentCount = LaneEntries * VectorCount;

// The smoothed entries, 1 to LastSmoothed.
constexpr std::uint32_t LastSmoothed = FieldPixels - FieldWidth;
// The segments cover the aligned vectors from FirstSegmented up to FirstOfTail (PixelField is
// aligned to 64 bytes); the last LongSegments of them have one vector more than the others.
constexpr std::uint32_t FirstSegmented = LaneEntries;
constexpr std::uint32_t SegmentedVectors = (LastSmoothed + 1 - FirstSegmented) / LaneEntries;
constexpr std::uint32_t FirstOfTail = FirstSegmented + SegmentedVectors * LaneEntries;
constexpr std::uint32_t ShortSegmentEntries = SegmentedVectors / SegmentCount * LaneEntries;
constexpr std::uint32_t LongSegments = SegmentedVectors % SegmentCount;
static_assert(FieldAlignment % LaneBytes == 0);
static_assert(LastSmoothed + 1 - FirstOfTail < LaneEntries);
// A segment is longer than the two scan lines that its neighbours' reads and writes reach into,
// and its scan lines are whole steps.
static_assert(ShortSegmentEntries >= 2 * FieldWidth && FieldWidth % LaneEntries == 0);

// The carry window: long enough that the runs from 0 and 32 nearly always meet in it.
constexpr std::uint32_t WindowEntries = 16;
static_assert(WindowEntries % LaneEntries == 0);
constexpr unsigned HighestCarry = 32;

// The first entry of segment s.
constexpr std::uint32_t SegmentStart(std::uint32_t segment)
{
    const std::uint32_t firstLong = SegmentCount - LongSegments;
    return FirstSegmented + segment * ShortSegmentEntries +
           (segment > firstLong ? segment - firstLong : 0) * LaneEntries;
}

constexpr bool IsLongSegment(std::uint32_t segment)
{
    return segment >= SegmentCount - LongSegments;
}

LANES_FUNCTION Bytes Splat(std::uint32_t word)
{
    return reinterpret_cast<Bytes>(Words{} + word);
}

LANES_FUNCTION Bytes Load(const std::uint32_t* entry)
{
    Bytes bytes;
    std::memcpy(&bytes, entry, sizeof bytes);
    return bytes;
}

LANES_FUNCTION void Store(std::uint32_t* entry, Bytes bytes)
{
    std::memcpy(entry, &bytes, sizeof bytes);
}

// (a + b + 1) >> 1 per byte, written in the form each compiler turns into one instruction.
LANES_FUNCTION Bytes RoundedAverage(Bytes a, Bytes b)
{
#if defined(__wasm_simd128__)
    // WebAssembly's clang does not see the widened form below as i8x16.avgr_u; named, the pass
    // runs about five times as fast.
    return __builtin_wasm_avgr_u_i8x16(a, b);
#elif defined(__clang__)
    using Wide = unsigned short __attribute__((vector_size(2 * LaneBytes)));
    const Wide sum = __builtin_convertvector(a, Wide) + __builtin_convertvector(b, Wide) + 1;
    return __builtin_convertvector(sum >> 1, Bytes);
#else
    Bytes average;
    for (std::uint32_t i = 0; i < LaneBytes; ++i) {
        average[i] = static_cast<unsigned char>((a[i] + b[i] + 1) >> 1);
    }
    return average;
#endif
}

// Bytes shifted right within 16-bit halves: the caller masks off what crossed over.
LANES_FUNCTION Bytes ShiftHalvesRight(Bytes bytes, int count)
{
    return reinterpret_cast<Bytes>(reinterpret_cast<Halves>(bytes) >> count);
}

// The word shuffles of the transpose, each one instruction: within each 16-byte lane, the low
// or high words (or pairs of words) of a and b interleaved; and whole 16-byte lanes, the even
// or odd ones, or the low or high half of the vector, of a and then of b.
enum Shuffle { Low32, High32, Low64, High64, EvenLanes, OddLanes, LowHalves, HighHalves };

// Which word of a (0 to LaneEntries - 1) or b (from LaneEntries) goes to word i.
constexpr int ShuffleIndex(Shuffle shuffle, std::uint32_t i)
{
    const std::uint32_t lane = i / 4;
    const std::uint32_t word = i % 4;
    // The lanes of a vector, and half as many (at least one: the lane shuffles are for vectors
    // of two lanes or more).
    const std::uint32_t lanes = LaneEntries / 4;
    const std::uint32_t half = lanes > 1 ? lanes / 2 : 1;
    const std::uint32_t other = lane >= half ? LaneEntries : 0;
    switch (shuffle) {
    case Low32:
        return 4 * lane + word / 2 + (word % 2) * LaneEntries;
    case High32:
        return 4 * lane + 2 + word / 2 + (word % 2) * LaneEntries;
    case Low64:
        return 4 * lane + word % 2 + (word / 2) * LaneEntries;
    case High64:
        return 4 * lane + 2 + word % 2 + (word / 2) * LaneEntries;
    case EvenLanes:
        return other + 4 * (2 * (lane % half)) + word;
    case OddLanes:
        return other + 4 * (2 * (lane % half) + 1) + word;
    case LowHalves:
        return other + 4 * (lane % half) + word;
    case HighHalves:
        return other + 4 * (lane % half + half) + word;
    }
    return 0;
}

template <Shuffle S, std::size_t... I>
LANES_FUNCTION Bytes ShuffleWords(Bytes a, Bytes b, std::index_sequence<I...>)
{
    return reinterpret_cast<Bytes>(__builtin_shufflevector(
        reinterpret_cast<Words>(a), reinterpret_cast<Words>(b), ShuffleIndex(S, I)...));
}

template <Shuffle S>
LANES_FUNCTION Bytes ShuffleWords(Bytes a, Bytes b)
{
    return ShuffleWords<S>(a, b, std::make_index_sequence<LaneEntries>());
}

// LaneEntries vectors of LaneEntries entries each, as a square matrix of words, transposed:
// consecutive entries of LaneEntries segments become as many steps of those segments, and back.
// First a 4 x 4 transpose within each 16-byte lane of each group of four rows; then, with
// more than one lane to a vector, the lanes change places between the groups.
template <std::uint32_t Entries = LaneEntries>
LANES_FUNCTION void Transpose(Bytes (&rows)[Entries])
{
    Bytes within[Entries];
#pragma GCC unroll 16
    for (std::uint32_t group = 0; group < Entries; group += 4) {
        const Bytes ab01 = ShuffleWords<Low32>(rows[group], rows[group + 1]);
        const Bytes ab23 = ShuffleWords<High32>(rows[group], rows[group + 1]);
        const Bytes cd01 = ShuffleWords<Low32>(rows[group + 2], rows[group + 3]);
        const Bytes cd23 = ShuffleWords<High32>(rows[group + 2], rows[group + 3]);
        within[group] = ShuffleWords<Low64>(ab01, cd01);
        within[group + 1] = ShuffleWords<High64>(ab01, cd01);
        within[group + 2] = ShuffleWords<Low64>(ab23, cd23);
        within[group + 3] = ShuffleWords<High64>(ab23, cd23);
    }
    // Word w of lane L of within[4g + c] is row 4g + w's entry 4L + c.
    if constexpr (Entries == 4) {
#pragma GCC unroll 4
        for (std::uint32_t row = 0; row < 4; ++row) {
            rows[row] = within[row];
        }
    } else if constexpr (Entries == 8) {
#pragma GCC unroll 4
        for (std::uint32_t c = 0; c < 4; ++c) {
            rows[c] = ShuffleWords<EvenLanes>(within[c], within[4 + c]);
            rows[4 + c] = ShuffleWords<OddLanes>(within[c], within[4 + c]);
        }
    } else {
        static_assert(Entries == 16);
#pragma GCC unroll 4
        for (std::uint32_t c = 0; c < 4; ++c) {
            const Bytes ab01 = ShuffleWords<LowHalves>(within[c], within[4 + c]);
            const Bytes ab23 = ShuffleWords<HighHalves>(within[c], within[4 + c]);
            const Bytes cd01 = ShuffleWords<LowHalves>(within[8 + c], within[12 + c]);
            const Bytes cd23 = ShuffleWords<HighHalves>(within[8 + c], within[12 + c]);
            rows[c] = ShuffleWords<EvenLanes>(ab01, cd01);
            rows[4 + c] = ShuffleWords<OddLanes>(ab01, cd01);
            rows[8 + c] = ShuffleWords<EvenLanes>(ab23, cd23);
            rows[12 + c] = ShuffleWords<OddLanes>(ab23, cd23);
        }
    }
}

// T + 1 for the LaneEntries entries from `entry`, the fourth bytes in their lanes unchanged. Two
// rounded averages sum the three terms while halving, exactly: with A = above >> 1,
// e = (right + 2) >> 3 and q = (own + 3) >> 2,
//   y = (own + 4e + 5) >> 1 rounds up, so (y + 1) >> 1 = (own + 4e + 7) >> 2 = q + e + 1, and
//   (2A + y + 1) >> 1 = A + q + e + 1 = T + 1,
// where 4e + 4 is ((right + 10) >> 1) with its two low bits cleared and 2A is above with its
// low bit cleared (no sum leaves the byte: 4e + 4 <= 132). In the fourth bytes both averages
// take the entry's own fourth byte twice; where the entries' fourth bytes are known to be 0
// (FourthBytesZero), the masks alone give that. `aboveSeen` collects the above entries' bytes
// (see SmoothInLanes).
template <bool FourthBytesZero>
LANES_FUNCTION Bytes TermsAt(const std::uint32_t* entry, Bytes& aboveSeen)
{
    const Bytes own = Load(entry);
    const Bytes right = Load(entry + 1);
    const Bytes above = Load(entry + FieldWidth);
    aboveSeen |= above;
    Bytes fourEighths = RoundedAverage(right, Splat(0x09090909)) & Splat(0x00FCFCFC);
    Bytes twoHalves = above & Splat(0x00FEFEFE);
    if (!FourthBytesZero) {
        const Bytes fourth = own & Splat(0xFF000000);
        fourEighths |= fourth;
        twoHalves |= fourth;
    }
    return RoundedAverage(twoHalves, RoundedAverage(own, fourEighths));
}

// Whether the fourth bytes or-ed into `bytes` are all 0.
LANES_FUNCTION bool NoFourthByte(Bytes bytes)
{
    const Words fourth = reinterpret_cast<Words>(bytes & Splat(0xFF000000));
    std::uint32_t any = 0;
    for (std::uint32_t word = 0; word < LaneEntries; ++word) {
        any |= fourth[word];
    }
    return any == 0;
}

// One entry of each lane's segment: its new bytes, from its terms plus one and the carry in,
// which becomes the carry out, (new + 2) >> 3 = ((T + 1 + carry + 1) >> 1) >> 2: a rounded
// average, a mask and a shift, the chain from one step to the next (each operation waits for
// the one before, so the fewer the better); the new bytes are taken beside the chain, with
// the one added to the terms taken off again. The fourth bytes' carry is always 0.
LANES_FUNCTION Bytes CarryStep(Bytes termsPlusOne, Bytes& carry)
{
    const Bytes result = termsPlusOne + carry + Splat(0x00FFFFFF);
    // Masked before the shift, with the mask of the terms: one constant fewer for the eight
    // vector registers of 32-bit x86.
    carry = ShiftHalvesRight(RoundedAverage(termsPlusOne, carry) & Splat(0x00FCFCFC), 2);
    return result;
}

// Where the steps' results go: the scratch block (the first scan line of every segment), the
// field, or the field for the long segments only (their last step, see above).
enum Results { ToScratch, InPlace, InPlaceLongOnly };

// The terms of one step group of vector v's segments (entries `in` + LaneEntries of each,
// `in` at the first segment), transposed into steps.
template <bool FourthBytesZero>
LANES_FUNCTION void GroupTerms(const std::uint32_t* in, std::uint32_t v,
                               Bytes (&steps)[LaneEntries], Bytes& aboveSeen)
{
#pragma GCC unroll 16
    for (std::uint32_t s = 0; s < LaneEntries; ++s) {
        const std::uint32_t segment = v * LaneEntries + s;
        steps[s] = TermsAt<FourthBytesZero>(in + (SegmentStart(segment) - SegmentStart(0)),
                                            aboveSeen);
    }
    Transpose(steps);
}

// The carry chain over one step group of vector v's segments, whose terms `steps` holds, and
// its results stored at `stored` (at the first segment). With WithNext, the terms of the next
// group (`nextIn`, at the first segment) are computed between the chain's steps and go to
// `next`: they do not depend on the chain, so the processor works on them while each step
// waits for the one before.
template <Results Where, bool FourthBytesZero, bool WithNext>
LANES_FUNCTION void ChainGroup(std::uint32_t v, Bytes (&steps)[LaneEntries], Bytes& carry,
                               std::uint32_t* stored, const std::uint32_t* nextIn,
                               Bytes (&next)[LaneEntries], Bytes& aboveSeen)
{
#pragma GCC unroll 16
    for (std::uint32_t step = 0; step < LaneEntries; ++step) {
        steps[step] = CarryStep(steps[step], carry);
        if (WithNext) {
            const std::uint32_t segment = v * LaneEntries + step;
            next[step] = TermsAt<FourthBytesZero>(
                nextIn + (SegmentStart(segment) - SegmentStart(0)), aboveSeen);
        }
    }
    if (WithNext) {
        Transpose(next);
    }
    Transpose(steps);
#pragma GCC unroll 16
    for (std::uint32_t s = 0; s < LaneEntries; ++s) {
        const std::uint32_t segment = v * LaneEntries + s;
        if (Where == ToScratch) {
            Store(stored + segment * FieldWidth, steps[s]);
        } else if (Where == InPlace || IsLongSegment(segment)) {
            Store(stored + (SegmentStart(segment) - SegmentStart(0)), steps[s]);
        }
    }
}

// Steps `first` up to `end` of every segment: step i of segment s is entry SegmentStart(s) + i,
// its result stored at entry SegmentStart(s) + i of the field or at scratch + s * FieldWidth + i.
// `carries` holds the carry into the step `first` of each vector's segments and receives the
// carry out of the last; `aboveSeen` collects the bytes of the entries read as above.
template <Results Where, bool FourthBytesZero>
LANES_FUNCTION void RunSteps(std::uint32_t first, std::uint32_t end, Bytes carries[VectorCount],
                             std::uint32_t* scratch, Bytes& aboveSeen)
{
    Bytes steps[VectorCount][LaneEntries];
#pragma GCC unroll 4
    for (std::uint32_t v = 0; v < VectorCount; ++v) {
        GroupTerms<FourthBytesZero>(PixelField + SegmentStart(0) + first, v, steps[v], aboveSeen);
    }
    // Pointers rather than a step count: the count's 32-bit arithmetic would keep the compiler
    // from stepping the addresses along. Every segment is at a fixed distance from the first.
    std::uint32_t* stored = (Where == ToScratch ? scratch : PixelField + SegmentStart(0)) + first;
    const std::uint32_t* in = PixelField + SegmentStart(0) + first;
    for (; in < PixelField + SegmentStart(0) + end - LaneEntries;
         in += LaneEntries, stored += LaneEntries) {
#pragma GCC unroll 4
        for (std::uint32_t v = 0; v < VectorCount; ++v) {
            Bytes next[LaneEntries];
            ChainGroup<Where, FourthBytesZero, true>(v, steps[v], carries[v], stored,
                                                     in + LaneEntries, next, aboveSeen);
#pragma GCC unroll 16
            for (std::uint32_t step = 0; step < LaneEntries; ++step) {
                steps[v][step] = next[step];
            }
        }
    }
#pragma GCC unroll 4
    for (std::uint32_t v = 0; v < VectorCount; ++v) {
        ChainGroup<Where, FourthBytesZero, false>(v, steps[v], carries[v], stored, in, steps[v],
                                                  aboveSeen);
    }
}

// The carry into every segment, as the vectors of RunSteps hold it, computed before the
// pass writes any segment's entry. `intoFirst` is the carry into the first segment, per
// colour byte.
LANES_FUNCTION void FindCarries(const unsigned intoFirst[3], Bytes carries[VectorCount])
{
    // The vector window of every segment but the first, which takes `intoFirst` instead: its
    // lane runs the second segment's window and is then replaced.
    Bytes low[VectorCount];
    Bytes high[VectorCount];
    Bytes unused = Splat(0);
    for (std::uint32_t v = 0; v < VectorCount; ++v) {
        low[v] = Splat(0);
        high[v] = Splat(HighestCarry * 0x010101u);
    }
    for (std::uint32_t step = 0; step < WindowEntries; step += LaneEntries) {
        for (std::uint32_t v = 0; v < VectorCount; ++v) {
            Bytes lanes[LaneEntries];
            for (std::uint32_t s = 0; s < LaneEntries; ++s) {
                const std::uint32_t segment = v * LaneEntries + s == 0 ? 1 : v * LaneEntries + s;
                lanes[s] = TermsAt<false>(PixelField + SegmentStart(segment) - WindowEntries + step,
                                          unused);
            }
            Transpose(lanes);
            for (std::uint32_t e = 0; e < LaneEntries; ++e) {
                CarryStep(lanes[e], low[v]);
                CarryStep(lanes[e], high[v]);
            }
        }
    }
    unsigned char lowBytes[SegmentCount][4];
    unsigned char highBytes[SegmentCount][4];
    std::memcpy(lowBytes, low, sizeof lowBytes);
    std::memcpy(highBytes, high, sizeof highBytes);
    for (unsigned colour = 0; colour < 3; ++colour) {
        lowBytes[0][colour] = static_cast<unsigned char>(intoFirst[colour]);
        for (std::uint32_t segment = 1; segment < SegmentCount; ++segment) {
            if (lowBytes[segment][colour] != highBytes[segment][colour]) {
                lowBytes[segment][colour] = static_cast<unsigned char>(
                    WidenedCarry(SegmentStart(segment - 1), SegmentStart(segment), WindowEntries,
                                 colour, lowBytes[segment - 1][colour]));
            }
        }
    }
    std::memcpy(carries, lowBytes, sizeof lowBytes);
}

// Whether the fourth bytes of every segment's first scan line are all 0.
LANES_FUNCTION bool FirstLinesFourthBytesZero()
{
    Bytes seen = Splat(0);
    for (std::uint32_t segment = 0; segment < SegmentCount; ++segment) {
        const std::uint32_t* const line = PixelField + SegmentStart(segment);
        for (std::uint32_t column = 0; column < FieldWidth; column += LaneEntries) {
            seen |= Load(line + column);
        }
    }
    return NoFourthByte(seen);
}

// The pass runs a scan line of steps at a time, with the short form of the terms wherever the
// fourth bytes of the line's entries are all 0, as they always are in the program. A line's
// entries are the above neighbours of the line before, so each line tells whether the next
// may take the short form; the first line is looked at on its own, and the long segments' last
// step takes the long form.
LANES_FUNCTION void SmoothInLanes()
{
    // The head, from entry 0's value as the carry in; nothing before the tail reads it.
    const unsigned char* const entryZero = reinterpret_cast<const unsigned char*>(PixelField);
    unsigned headCarries[3];
    for (unsigned colour = 0; colour < 3; ++colour) {
        headCarries[colour] = (entryZero[colour] + 2u) >> 3;
    }
    SmoothOneByOne(1, FirstSegmented, headCarries);
    Bytes carries[VectorCount];
    FindCarries(headCarries, carries);
    // Each segment's first scan line, new, until every segment has read the old one.
    alignas(LaneBytes) std::uint32_t firstLines[SegmentCount][FieldWidth];
    bool fourthBytesZero = FirstLinesFourthBytesZero();
    for (std::uint32_t first = 0; first < ShortSegmentEntries; first += FieldWidth) {
        const std::uint32_t end =
            first + FieldWidth < ShortSegmentEntries ? first + FieldWidth : ShortSegmentEntries;
        Bytes aboveSeen = Splat(0);
        if (first == 0) {
            if (fourthBytesZero) {
                RunSteps<ToScratch, true>(first, end, carries, firstLines[0], aboveSeen);
            } else {
                RunSteps<ToScratch, false>(first, end, carries, firstLines[0], aboveSeen);
            }
        } else if (fourthBytesZero) {
            RunSteps<InPlace, true>(first, end, carries, firstLines[0], aboveSeen);
        } else {
            RunSteps<InPlace, false>(first, end, carries, firstLines[0], aboveSeen);
        }
        fourthBytesZero = NoFourthByte(aboveSeen);
    }
    if (LongSegments != 0) {
        Bytes unused = Splat(0);
        RunSteps<InPlaceLongOnly, false>(ShortSegmentEntries, ShortSegmentEntries + LaneEntries,
                                         carries, firstLines[0], unused);
    }
    for (std::uint32_t segment = 0; segment < SegmentCount; ++segment) {
        std::memcpy(PixelField + SegmentStart(segment), firstLines[segment],
                    sizeof firstLines[segment]);
    }
    // The tail, from the last segment's carry out: the last word of the last vector.
    unsigned char lastCarries[LaneBytes];
    std::memcpy(lastCarries, &carries[VectorCount - 1], sizeof lastCarries);
    unsigned tailCarries[3] = {lastCarries[LaneBytes - 4], lastCarries[LaneBytes - 3],
                               lastCarries[LaneBytes - 2]};
    SmoothOneByOne(FirstOfTail, LastSmoothed + 1, tailCarries);
}

}  // namespace
