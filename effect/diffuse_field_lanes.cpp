// The smoothing pass in vector lanes (see diffuse_field_path.h).
#include "effect/diffuse_field_path.h"
#include "effect/pixel_field.h"

#if PLASMA_EFFECT_PASS_IN_LANES

#include <cstring>

// How the pass is computed.
//
// Per colour byte, new[k] = T[k] + c[k] with T[k] = ((own + 3) >> 2) + ((right + 2) >> 3) +
// (above >> 1), which reads last frame's values only, and the carry c[k] = (new[k-1] + 2) >> 3
// from the entry before, between 0 and 32: the carry is the pass's only serial dependency.
//
// The map from the carry into an entry to the carry out of it is monotone and shrinks any
// range of carries about eightfold. Started from the lowest and the highest carry (0 and 32) a
// few entries before a place, the two runs meet after a handful of entries, and from then on
// both are the carry the pass itself has there. So the pass is cut into SegmentCount segments
// of equal length, each segment's carry in is found first, from a short window before it
// (widened when the two runs do not meet, back to the segment before at worst), and then all
// segments run side by side, one entry of each per step: each vector holds the colour bytes of
// one entry of four segments, sixteen byte lanes (the fourth bytes ride along in lanes of
// their own that stay as they were).
//
// In place: a segment's steps read its own entries ahead of it, and in its last scan line the
// first scan line of the next segment as "above" (and its first entry as "right"), which that
// segment writes in its own first steps. So the first FieldWidth steps keep their results in
// a scratch block, and they go to the field once every segment has read the old values.
// The segments start at entry 4 (FirstSegmented) so that their vectors are aligned; the head
// before them and the tail after them are smoothed one entry at a time.
//
// The terms and the carry step use byte operations only: rounded averages, (a + b + 1) >> 1,
// which both add and halve without leaving the byte, masks, and in the carry step a shift
// within 16-bit halves with a mask against the bits that cross into a neighbouring byte.

namespace {

using Bytes = unsigned char __attribute__((vector_size(16)));
using Halves = unsigned short __attribute__((vector_size(16)));
using Words = std::uint32_t __attribute__((vector_size(16)));

// The smoothed entries, 1 to LastSmoothed.
constexpr std::uint32_t LastSmoothed = FieldPixels - FieldWidth;

// Segments run four to a vector. Two vectors give the processor enough independent chains to
// hide the chain's latency; more segments measured slower (more streams through the cache,
// and a larger scratch block).
constexpr std::uint32_t VectorCount = 2;
constexpr std::uint32_t SegmentCount = 4 * VectorCount;
// The segments start at entry 4, so that the vectors of the pass lie on 16-byte boundaries
// (PixelField is aligned to 16 bytes); the three entries before them (the head) and the few
// after them (the tail) are smoothed one by one.
constexpr std::uint32_t FirstSegmented = 4;
constexpr std::uint32_t SegmentEntries = (LastSmoothed + 1 - FirstSegmented) / SegmentCount / 4 * 4;
constexpr std::uint32_t FirstOfTail = FirstSegmented + SegmentCount * SegmentEntries;
static_assert(FirstOfTail <= LastSmoothed + 1 && LastSmoothed + 1 - FirstOfTail < 4 * SegmentCount);
// Steps go four entries at a time, and a segment is longer than the two scan lines that
// its neighbours' reads and writes reach into.
static_assert(SegmentEntries % 4 == 0 && FieldWidth % 4 == 0);
static_assert(SegmentEntries >= 2 * FieldWidth);

// The carry window: long enough that the runs from 0 and 32 nearly always meet in it.
constexpr std::uint32_t WindowEntries = 12;
static_assert(WindowEntries % 4 == 0);
constexpr unsigned HighestCarry = 32;

inline Bytes Splat(std::uint32_t word)
{
    return reinterpret_cast<Bytes>(Words{word, word, word, word});
}

inline Bytes Load(const std::uint32_t* entry)
{
    Bytes bytes;
    std::memcpy(&bytes, entry, sizeof bytes);
    return bytes;
}

inline void Store(std::uint32_t* entry, Bytes bytes)
{
    std::memcpy(entry, &bytes, sizeof bytes);
}

// (a + b + 1) >> 1 per byte, written in the form each compiler turns into one instruction.
inline Bytes RoundedAverage(Bytes a, Bytes b)
{
#if defined(__wasm_simd128__)
    // WebAssembly's clang does not see the widened form below as i8x16.avgr_u; named, the pass
    // runs about five times as fast.
    return __builtin_wasm_avgr_u_i8x16(a, b);
#elif defined(__clang__)
    using Wide = unsigned short __attribute__((vector_size(32)));
    const Wide sum = __builtin_convertvector(a, Wide) + __builtin_convertvector(b, Wide) + 1;
    return __builtin_convertvector(sum >> 1, Bytes);
#else
    Bytes average;
    for (int i = 0; i < 16; ++i) {
        average[i] = static_cast<unsigned char>((a[i] + b[i] + 1) >> 1);
    }
    return average;
#endif
}

// Bytes shifted right within 16-bit halves: the caller masks off what crossed over.
inline Bytes ShiftHalvesRight(Bytes bytes, int count)
{
    return reinterpret_cast<Bytes>(reinterpret_cast<Halves>(bytes) >> count);
}

// T for the four entries from `entry`, the fourth bytes in their lanes unchanged. Two rounded
// averages sum the three terms while halving, exactly: with A = above >> 1,
// e = (right + 2) >> 3 and q = (own + 3) >> 2,
//   y = (own + 4e + 1) >> 1 rounds up, so (y + 1) >> 1 = (own + 4e + 3) >> 2 = q + e, and
//   (2A + y + 1) >> 1 = A + q + e = T,
// where 4e is ((right + 2) >> 1) with its two low bits cleared and 2A is above with its low bit
// cleared. In the fourth bytes both averages take the entry's own fourth byte twice; where
// the four entries' fourth bytes are known to be 0 (FourthBytesZero), the masks alone give
// that. `aboveSeen` collects the above entries' bytes (see DiffuseField).
template <bool FourthBytesZero>
inline Bytes TermsAt(const std::uint32_t* entry, Bytes& aboveSeen)
{
    const Bytes own = Load(entry);
    const Bytes right = Load(entry + 1);
    const Bytes above = Load(entry + FieldWidth);
    aboveSeen |= above;
    Bytes fourEighths = RoundedAverage(right, Splat(0x01010101)) & Splat(0x00FCFCFC);
    Bytes twoHalves = above & Splat(0x00FEFEFE);
    if (!FourthBytesZero) {
        const Bytes fourth = own & Splat(0xFF000000);
        fourEighths |= fourth;
        twoHalves |= fourth;
    }
    return RoundedAverage(twoHalves, RoundedAverage(own, fourEighths));
}

// Whether the fourth bytes or-ed into `bytes` are all 0.
inline bool NoFourthByte(Bytes bytes)
{
    const Words fourth = reinterpret_cast<Words>(bytes & Splat(0xFF000000));
    return (fourth[0] | fourth[1] | fourth[2] | fourth[3]) == 0;
}

// One entry of each lane's segment: its new bytes, from its terms and the carry in, which
// becomes the carry out, ((new + 2) >> 1) >> 2. The fourth bytes' carry is always 0.
inline Bytes CarryStep(Bytes terms, Bytes& carry)
{
    const Bytes result = terms + carry;
    // Masked before the shift, with the mask of the terms: one constant fewer for the eight
    // vector registers of 32-bit x86.
    carry = ShiftHalvesRight(RoundedAverage(result, Splat(0x01010101)) & Splat(0x00FCFCFC), 2);
    return result;
}

// Four vectors of four entries each, as a 4 x 4 matrix of words, transposed: four consecutive
// entries of four segments become four steps of the four segments, and back.
inline void Transpose(Bytes& row0, Bytes& row1, Bytes& row2, Bytes& row3)
{
    const Words a = reinterpret_cast<Words>(row0);
    const Words b = reinterpret_cast<Words>(row1);
    const Words c = reinterpret_cast<Words>(row2);
    const Words d = reinterpret_cast<Words>(row3);
    const Words ab01 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Words cd01 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Words ab23 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Words cd23 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    row0 = reinterpret_cast<Bytes>(__builtin_shufflevector(ab01, cd01, 0, 1, 4, 5));
    row1 = reinterpret_cast<Bytes>(__builtin_shufflevector(ab01, cd01, 2, 3, 6, 7));
    row2 = reinterpret_cast<Bytes>(__builtin_shufflevector(ab23, cd23, 0, 1, 4, 5));
    row3 = reinterpret_cast<Bytes>(__builtin_shufflevector(ab23, cd23, 2, 3, 6, 7));
}

// The first entry of segment s.
constexpr std::uint32_t SegmentStart(std::uint32_t segment)
{
    return FirstSegmented + segment * SegmentEntries;
}

// Steps `first` up to `end` of every segment: step i of segment s is entry SegmentStart(s) + i,
// its result stored at out + s * OutStride + i. `carries` holds the carry into the step
// `first` of each vector's segments and receives the carry out of the last; `aboveSeen`
// collects the bytes of the entries read as above.
template <std::uint32_t OutStride, bool FourthBytesZero>
inline void RunSteps(std::uint32_t first, std::uint32_t end, Bytes carries[VectorCount],
                     std::uint32_t* out, Bytes& aboveSeen)
{
    // Pointers rather than a step count: the count's 32-bit arithmetic would keep the compiler
    // from stepping the addresses along.
    std::uint32_t* stored = out + first;
    for (const std::uint32_t* in = PixelField + SegmentStart(0) + first;
         in < PixelField + SegmentStart(0) + end; in += 4, stored += 4) {
#pragma GCC unroll 2  // VectorCount
        for (std::uint32_t v = 0; v < VectorCount; ++v) {
            // Written out, not as loops over four: compilers then keep it all in registers.
            const std::uint32_t* const segments = in + 4 * v * SegmentEntries;
            Bytes lane0 = TermsAt<FourthBytesZero>(segments, aboveSeen);
            Bytes lane1 = TermsAt<FourthBytesZero>(segments + SegmentEntries, aboveSeen);
            Bytes lane2 = TermsAt<FourthBytesZero>(segments + 2 * SegmentEntries, aboveSeen);
            Bytes lane3 = TermsAt<FourthBytesZero>(segments + 3 * SegmentEntries, aboveSeen);
            Transpose(lane0, lane1, lane2, lane3);
            Bytes carry = carries[v];
            lane0 = CarryStep(lane0, carry);
            lane1 = CarryStep(lane1, carry);
            lane2 = CarryStep(lane2, carry);
            lane3 = CarryStep(lane3, carry);
            carries[v] = carry;
            Transpose(lane0, lane1, lane2, lane3);
            std::uint32_t* const results = stored + 4 * v * OutStride;
            Store(results, lane0);
            Store(results + OutStride, lane1);
            Store(results + 2 * OutStride, lane2);
            Store(results + 3 * OutStride, lane3);
        }
    }
}

// The carry that entries first to end - 1 pass on in colour byte `colour`, given the carry
// into `first`. Scalar: only for windows in which the vector runs did not meet.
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

// Entries first to end - 1 smoothed one by one, in place; `carries` holds the carry into
// `first` of each colour byte and receives the carry out of end - 1.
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
            bytes[4 * k + colour] = static_cast<unsigned char>(result);
            carries[colour] = (result + 2) >> 3;
        }
    }
}

// The carry into segment `segment` in one colour byte where the two runs of the vector window
// did not meet: windows four times as long in turn, and at worst the whole segment before,
// from its known carry in.
unsigned WidenedCarry(std::uint32_t segment, unsigned colour, unsigned carryIntoPrevious)
{
    const std::uint32_t start = SegmentStart(segment);
    for (std::uint32_t width = 4 * WindowEntries; width < SegmentEntries; width *= 4) {
        const unsigned low = CarryAcross(start - width, start, colour, 0);
        const unsigned high = CarryAcross(start - width, start, colour, HighestCarry);
        if (low == high) {
            return low;
        }
    }
    return CarryAcross(start - SegmentEntries, start, colour, carryIntoPrevious);
}

// The carry into every segment, as the vectors of RunSteps hold it, computed before the
// pass writes any segment's entry. `intoFirst` is the carry into the first segment, per
// colour byte.
void FindCarries(const unsigned intoFirst[3], Bytes carries[VectorCount])
{
    // The vector window of every segment but the first, which takes `intoFirst` instead: its
    // lanes run the second segment's window and are then replaced.
    Bytes low[VectorCount];
    Bytes high[VectorCount];
    Bytes unused = Splat(0);
    for (std::uint32_t v = 0; v < VectorCount; ++v) {
        low[v] = Splat(0);
        high[v] = Splat(HighestCarry * 0x010101u);
    }
    for (std::uint32_t step = 0; step < WindowEntries; step += 4) {
        for (std::uint32_t v = 0; v < VectorCount; ++v) {
            Bytes lanes[4];
            for (std::uint32_t s = 0; s < 4; ++s) {
                const std::uint32_t segment = 4 * v + s == 0 ? 1 : 4 * v + s;
                lanes[s] = TermsAt<false>(PixelField + SegmentStart(segment) - WindowEntries + step,
                                          unused);
            }
            Transpose(lanes[0], lanes[1], lanes[2], lanes[3]);
            for (std::uint32_t e = 0; e < 4; ++e) {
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
                    WidenedCarry(segment, colour, lowBytes[segment - 1][colour]));
            }
        }
    }
    std::memcpy(carries, lowBytes, sizeof lowBytes);
}

// Whether the fourth bytes of every segment's first scan line are all 0.
bool FirstLinesFourthBytesZero()
{
    Bytes seen = Splat(0);
    for (std::uint32_t segment = 0; segment < SegmentCount; ++segment) {
        const std::uint32_t* const line = PixelField + SegmentStart(segment);
        for (std::uint32_t column = 0; column < FieldWidth; column += 4) {
            seen |= Load(line + column);
        }
    }
    return NoFourthByte(seen);
}

}  // namespace

// The pass runs a scan line of steps at a time, with the short form of the terms wherever the
// fourth bytes of the line's entries are all 0, as they always are in the program. A line's
// entries are the above neighbours of the line before, so each line tells whether the next
// may take the short form; the first line is looked at on its own.
void DiffuseField()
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
    alignas(16) std::uint32_t firstLines[SegmentCount][FieldWidth];
    bool fourthBytesZero = FirstLinesFourthBytesZero();
    for (std::uint32_t first = 0; first < SegmentEntries; first += FieldWidth) {
        const std::uint32_t end =
            first + FieldWidth < SegmentEntries ? first + FieldWidth : SegmentEntries;
        Bytes aboveSeen = Splat(0);
        if (first == 0) {
            if (fourthBytesZero) {
                RunSteps<FieldWidth, true>(first, end, carries, firstLines[0], aboveSeen);
            } else {
                RunSteps<FieldWidth, false>(first, end, carries, firstLines[0], aboveSeen);
            }
        } else {
            std::uint32_t* const out = PixelField + SegmentStart(0);
            if (fourthBytesZero) {
                RunSteps<SegmentEntries, true>(first, end, carries, out, aboveSeen);
            } else {
                RunSteps<SegmentEntries, false>(first, end, carries, out, aboveSeen);
            }
        }
        fourthBytesZero = NoFourthByte(aboveSeen);
    }
    for (std::uint32_t segment = 0; segment < SegmentCount; ++segment) {
        std::memcpy(PixelField + SegmentStart(segment), firstLines[segment],
                    sizeof firstLines[segment]);
    }
    // The tail, from the last segment's carry out: the last four bytes of the last vector.
    unsigned char lastCarries[4 * 4];
    std::memcpy(lastCarries, &carries[VectorCount - 1], sizeof lastCarries);
    unsigned tailCarries[3] = {lastCarries[12], lastCarries[13], lastCarries[14]};
    SmoothOneByOne(FirstOfTail, LastSmoothed + 1, tailCarries);
}

#endif
