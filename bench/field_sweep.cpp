/*
 * Adds to each field entry its right neighbour, byte by byte, in vectors of the width asked for.
 * SweepField picks the instance, and the wider two sit in functions built for their instruction
 * sets.
 */
#include "bench/field_sweep.h"

#include <cstring>

namespace {

template <std::uint32_t Bytes>
struct Vector;
template <>
struct Vector<16> {
    // Unsigned bytes wrap separately, with no carry into the next: 0xFF + 0x02 gives 0x01.
    typedef unsigned char Type __attribute__((vector_size(16)));
};
template <>
struct Vector<32> {
    typedef unsigned char Type __attribute__((vector_size(32)));
};
template <>
struct Vector<64> {
    typedef unsigned char Type __attribute__((vector_size(64)));
};

// Inlined into each width's function below, and so compiled for its processor. Entry k takes
// the byte sums of itself and entry k + 1.
template <std::uint32_t Bytes>
[[gnu::always_inline]] inline void Sweep(std::uint32_t* field)
{
    using Type = typename Vector<Bytes>::Type;
    constexpr std::uint32_t Entries = Bytes / 4;
    static_assert(SweptEntries % Entries == 0);
    for (std::uint32_t* entry = field; entry < field + SweptEntries; entry += Entries) {
        Type own;
        Type right;
        std::memcpy(&own, entry, sizeof own);
        // Read before the store, and one word off alignment, hence memcpy. The last vector reaches
        // field[SweptEntries], the extra word the caller must provide.
        std::memcpy(&right, entry + 1, sizeof right);
        own += right;
        std::memcpy(entry, &own, sizeof own);
    }
}

#if defined(__i386__) || defined(__x86_64__)
__attribute__((target("avx512bw"))) void Sweep64(std::uint32_t* field)
{
    Sweep<64>(field);
}

__attribute__((target("avx2"))) void Sweep32(std::uint32_t* field)
{
    Sweep<32>(field);
}
#endif

}  // namespace

void SweepField(std::uint32_t vectorBytes, std::uint32_t* field)
{
#if defined(__i386__) || defined(__x86_64__)
    if (vectorBytes == 64) {
        Sweep64(field);
        return;
    }
    if (vectorBytes == 32) {
        Sweep32(field);
        return;
    }
#endif
    // Any other width lands here too, as does every width off x86.
    Sweep<16>(field);
}
