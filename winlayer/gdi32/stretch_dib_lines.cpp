#include "gdi32/stretch_dib_lines.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define WINLAYER_HAS_AVX2_PATH 1
#endif

namespace winlayer::stretch_lines {
namespace {

// Four surface words, for the compiler to keep in one vector register whatever its cost
// model (at -O2 it leaves loops of unknown length scalar).
typedef std::uint32_t Words4 __attribute__((vector_size(16)));
constexpr Words4 kColourBits4 = {kColourBits, kColourBits, kColourBits, kColourBits};

Words4 Splat(std::uint32_t word) { return Words4{word, word, word, word}; }

// Four DIB words enlarged K times are K vectors of pixels, vector V's lane J showing word
// (4V + J) / K: one fixed shuffle each, so that the line is written in whole vectors, none of
// them twice. (Writing each word's K copies as overlapping vectors was a third as fast, and in
// WebAssembly a sixth.)
template <int K, int V>
Words4 EnlargedVector(Words4 words)
{
    return __builtin_shufflevector(words, words, (4 * V) / K, (4 * V + 1) / K, (4 * V + 2) / K, (4 * V + 3) / K);
}

void Store(std::uint32_t* to, Words4 words) { std::memcpy(to, &words, sizeof words); }

template <int K, int... V>
void StoreEnlarged(std::uint32_t* to, Words4 words, std::integer_sequence<int, V...>)
{
    (Store(to + 4 * V, EnlargedVector<K, V>(words)), ...);
}

// The first words of `words` DIB words, four at a time, enlarged K times; how many it took.
template <int K>
std::int64_t EnlargeBlocks(std::uint32_t* to, std::int64_t words, const unsigned char* from)
{
    std::int64_t done = 0;
    for (; done + 4 <= words; done += 4) {
        Words4 block;
        std::memcpy(&block, from + done * 4, sizeof block);
        StoreEnlarged<K>(to + done * K, block & kColourBits4, std::make_integer_sequence<int, K>{});
    }
    return done;
}

// The factors a line is commonly enlarged by have their shuffles; others take none (0 words).
std::int64_t EnlargeInBlocks(std::uint32_t* to, std::int64_t words, const unsigned char* from, std::int64_t k)
{
    switch (k) {
    case 2: return EnlargeBlocks<2>(to, words, from);
    case 3: return EnlargeBlocks<3>(to, words, from);
    case 4: return EnlargeBlocks<4>(to, words, from);
    case 5: return EnlargeBlocks<5>(to, words, from);
    case 6: return EnlargeBlocks<6>(to, words, from);
    case 7: return EnlargeBlocks<7>(to, words, from);
    case 8: return EnlargeBlocks<8>(to, words, from);
    default: return 0;
    }
}

}  // namespace

std::uint32_t Word(const unsigned char* row, std::int64_t column)
{
    std::uint32_t word;
    std::memcpy(&word, row + column * 4, sizeof word);
    return word;
}

namespace {

void CopyColoursIn16Bytes(std::uint32_t* to, const unsigned char* from, std::int64_t count)
{
    // Sixteen words a step, all four vectors loaded before any is stored: as fast natively as
    // eight, and three times as fast in WebAssembly, whose engine checks for interrupts at every
    // turn of a loop.
    std::int64_t i = 0;
    for (; i + 16 <= count; i += 16) {
        Words4 a;
        Words4 b;
        Words4 c;
        Words4 d;
        std::memcpy(&a, from + i * 4, sizeof a);
        std::memcpy(&b, from + i * 4 + 16, sizeof b);
        std::memcpy(&c, from + i * 4 + 32, sizeof c);
        std::memcpy(&d, from + i * 4 + 48, sizeof d);
        Store(to + i, a & kColourBits4);
        Store(to + i + 4, b & kColourBits4);
        Store(to + i + 8, c & kColourBits4);
        Store(to + i + 12, d & kColourBits4);
    }
    for (; i < count; ++i) {
        to[i] = Word(from, i) & kColourBits;
    }
}

#if WINLAYER_HAS_AVX2_PATH

bool HasAvx2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

bool HasAvx512()
{
    static const bool supported = __builtin_cpu_supports("avx512f");
    return supported;
}

// The same in wider vectors: the 1:1 copy of every presented frame then runs as fast as a
// memcpy of the same bytes in 64-byte ones, about a quarter slower in 32-byte ones and twice as
// slow in 16-byte ones (see bench/stretch_dib_bench.cpp). The stores are aligned, as a store
// across two cache lines costs about as much as two: the words before the first 64-byte
// boundary and the last ones go in masked vectors, which touch nothing outside them.
// `words` (below 16) words, in one masked vector.
__attribute__((target("avx512f"))) void CopyFewColours(std::uint32_t* to, const unsigned char* from,
                                                       std::int64_t words)
{
    const auto lanes = static_cast<__mmask16>((1u << words) - 1);
    const __m512i picked = _mm512_maskz_loadu_epi32(lanes, from);
    _mm512_mask_storeu_epi32(to, lanes, _mm512_and_si512(picked, _mm512_set1_epi32(static_cast<int>(kColourBits))));
}

__attribute__((target("avx512f"))) void CopyColoursIn64Bytes(std::uint32_t* to, const unsigned char* from,
                                                             std::int64_t count)
{
    const __m512i colourBits = _mm512_set1_epi32(static_cast<int>(kColourBits));
    const auto misaligned = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(to) % 64 / 4);
    std::int64_t i = std::min<std::int64_t>(count, misaligned == 0 ? 0 : 16 - misaligned);
    if (i > 0) {
        CopyFewColours(to, from, i);
    }
    for (; i + 16 <= count; i += 16) {
        const __m512i words = _mm512_loadu_si512(from + i * 4);
        _mm512_store_si512(to + i, _mm512_and_si512(words, colourBits));
    }
    if (i < count) {
        CopyFewColours(to + i, from + i * 4, count - i);
    }
}

// Here the first and the last eight words go in unaligned vectors that overlap the aligned ones.
__attribute__((target("avx2"))) void CopyColoursIn32Bytes(std::uint32_t* to, const unsigned char* from,
                                                          std::int64_t count)
{
    if (count < 8) {
        CopyColoursIn16Bytes(to, from, count);
        return;
    }
    const __m256i colourBits = _mm256_set1_epi32(static_cast<int>(kColourBits));
    const auto source = [from](std::int64_t i) { return reinterpret_cast<const __m256i*>(from + i * 4); };
    const auto destination = [to](std::int64_t i) { return reinterpret_cast<__m256i*>(to + i); };
    _mm256_storeu_si256(destination(0), _mm256_and_si256(_mm256_loadu_si256(source(0)), colourBits));
    for (std::int64_t i = 8 - static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(to) % 32 / 4);
         i + 8 <= count; i += 8) {
        _mm256_store_si256(destination(i), _mm256_and_si256(_mm256_loadu_si256(source(i)), colourBits));
    }
    _mm256_storeu_si256(destination(count - 8),
                        _mm256_and_si256(_mm256_loadu_si256(source(count - 8)), colourBits));
}

#endif

}  // namespace

bool CanCopyInVectorsOf(std::uint32_t vectorBytes)
{
#if WINLAYER_HAS_AVX2_PATH
    if (vectorBytes == 64) {
        return HasAvx512();
    }
    if (vectorBytes == 32) {
        return HasAvx2();
    }
#endif
    return vectorBytes == 16;
}

void CopyColoursInVectorsOf([[maybe_unused]] std::uint32_t vectorBytes, std::uint32_t* to, const unsigned char* from,
                            std::int64_t count)
{
#if WINLAYER_HAS_AVX2_PATH
    if (vectorBytes == 64) {
        CopyColoursIn64Bytes(to, from, count);
        return;
    }
    if (vectorBytes == 32) {
        CopyColoursIn32Bytes(to, from, count);
        return;
    }
#endif
    CopyColoursIn16Bytes(to, from, count);
}

void CopyColours(std::uint32_t* to, const unsigned char* from, std::int64_t count)
{
    static const std::uint32_t widest = CanCopyInVectorsOf(64) ? 64 : CanCopyInVectorsOf(32) ? 32 : 16;
    CopyColoursInVectorsOf(widest, to, from, count);
}

void Replicate(std::uint32_t* to, std::int64_t count, const unsigned char* from, std::int64_t shown, std::int64_t k)
{
    // The first word's remaining copies.
    const std::int64_t head = std::min(count, k - shown);
    std::fill(to, to + head, Word(from, 0) & kColourBits);
    to += head;
    count -= head;
    from += 4;
    const std::int64_t whole = count / k;
    std::int64_t done = EnlargeInBlocks(to, whole, from, k);
    // Each further word fills its k pixels four at a time, spilling at most three pixels into
    // the next word's, which that word then overwrites; the last whole word spills nowhere.
    for (; done + 1 < whole; ++done) {
        const Words4 words = Splat(Word(from, done) & kColourBits);
        for (std::int64_t i = 0; i < k; i += 4) {
            std::memcpy(to + done * k + i, &words, sizeof words);
        }
    }
    for (; done < whole; ++done) {
        std::fill(to + done * k, to + done * k + k, Word(from, done) & kColourBits);
    }
    // The copies of the word after the last whole one that lie before the end, if any: that
    // word is read only then, as it may lie past the DIB's row.
    if (whole * k < count) {
        std::fill(to + whole * k, to + count, Word(from, whole) & kColourBits);
    }
}

void FillRuns(std::uint32_t* to, std::int64_t count, const ColumnRun* runs, std::size_t runCount,
              const unsigned char* from)
{
    // Each run is filled four words at a time; a fill may spill past its run into the next
    // one, which the next fill overwrites, but never past the end.
    std::uint32_t* const end = to + count;
    for (std::size_t i = 0; i < runCount; ++i) {
        const std::uint32_t word = Word(from, runs[i].source) & kColourBits;
        const std::int64_t length = runs[i].length;
        if (end - to >= ((length + 3) & ~std::int64_t{3})) {
            const Words4 words = Splat(word);
            for (std::int64_t done = 0; done < length; done += 4) {
                std::memcpy(to + done, &words, sizeof words);
            }
        } else {
            std::fill(to, to + length, word);
        }
        to += length;
    }
}

void AndRows(std::uint32_t* to, const unsigned char* firstRow, std::ptrdiff_t rowStep, std::int64_t rowCount,
             std::int64_t count)
{
    std::memcpy(to, firstRow, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
    const unsigned char* row = firstRow;
    for (std::int64_t r = 1; r < rowCount; ++r) {
        row += rowStep;
        std::int64_t i = 0;
        for (; i + 4 <= count; i += 4) {
            Words4 words;
            Words4 sum;
            std::memcpy(&words, row + i * 4, sizeof words);
            std::memcpy(&sum, to + i, sizeof sum);
            sum &= words;
            std::memcpy(to + i, &sum, sizeof sum);
        }
        for (; i < count; ++i) {
            to[i] &= Word(row, i);
        }
    }
}

#if defined(__SSE2__)

void StreamLine(std::uint32_t* to, const std::uint32_t* from, std::int64_t count)
{
    // Streaming stores need 16-byte aligned addresses; the words before the first one are
    // stored as usual.
    std::int64_t i = 0;
    for (; i < count && reinterpret_cast<std::uintptr_t>(to + i) % 16 != 0; ++i) {
        to[i] = from[i];
    }
    for (; i + 4 <= count; i += 4) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), words);
    }
    for (; i < count; ++i) {
        to[i] = from[i];
    }
}

void FinishStreaming() { _mm_sfence(); }

#else

void StreamLine(std::uint32_t* to, const std::uint32_t* from, std::int64_t count)
{
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(std::uint32_t));
}

void FinishStreaming() {}

#endif

#if WINLAYER_HAS_AVX2_PATH

bool CanPermuteLanes() { return HasAvx2(); }

__attribute__((target("avx2"))) void PermuteLanes(std::uint32_t* to, std::size_t blockCount, const std::int32_t* bases,
                                                  const LaneBlock* lanes, const unsigned char* from)
{
    const __m256i colourBits = _mm256_set1_epi32(static_cast<int>(kColourBits));
    for (std::size_t b = 0; b < blockCount; ++b) {
        const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + std::int64_t{bases[b]} * 4));
        const __m256i pattern = _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes[b].lane));
        const __m256i picked = _mm256_and_si256(_mm256_permutevar8x32_epi32(words, pattern), colourBits);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 8 * b), picked);
    }
}

#else

bool CanPermuteLanes() { return false; }

void PermuteLanes(std::uint32_t*, std::size_t, const std::int32_t*, const LaneBlock*, const unsigned char*) {}

#endif

}  // namespace winlayer::stretch_lines
