/*
 * Replaces the global operator new and delete so that allocations made through them are counted
 * for the whole process and for each thread. Every form of new ends in one allocating function
 * that records the block, and every form of delete ends in one that takes it off the live figures
 * and frees it. The process-wide figures are atomics, updated without a lock.
 */
#include "allocation_counter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace plasma_stress {
namespace {

std::atomic<std::uint64_t> gAllocations{0};
std::atomic<std::int64_t> gLiveBlocks{0};
std::atomic<std::int64_t> gLiveBytes{0};
std::atomic<std::int64_t> gPeakLiveBytes{0};
// Constant-initialised: reading it allocates nothing, on any thread.
thread_local std::uint64_t tAllocations = 0;

// Records a fresh block and passes it through; a failed allocation, null, leaves the figures
// untouched.
void* Counted(void* block)
{
    if (block == nullptr) {
        return nullptr;
    }
    // The usable size can exceed the size asked for. It can be read again from the block alone at
    // release, so both sides count the same number of bytes.
    const auto bytes = static_cast<std::int64_t>(malloc_usable_size(block));
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
    // fetch_add returns the value before the addition, so bytes is added again to get this
    // thread's view of the new total.
    const std::int64_t live = gLiveBytes.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t peak = gPeakLiveBytes.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this total is stored or another thread
    // has recorded one at least as high. With a peak of 120, a live total of 148 is stored and one
    // of 100 is not.
    while (live > peak && !gPeakLiveBytes.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
    ++tAllocations;
    return block;
}

void Uncounted(void* block)
{
    if (block == nullptr) {
        return;
    }
    gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
    // The size has to be read before the block is freed.
    gLiveBytes.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
    std::free(block);
}

void* Allocate(std::size_t size, std::size_t alignment)
{
    // malloc may return null for size 0, which would look like a failure, while operator new must
    // return a non-null pointer.
    if (size == 0) {
        size = 1;
    }
    void* block = nullptr;
    // malloc already meets alignments up to this one. Blocks from posix_memalign are also released
    // with free, so delete needs neither the size nor the alignment.
    if (alignment <= alignof(std::max_align_t)) {
        block = std::malloc(size);
    } else if (posix_memalign(&block, alignment, size) != 0) {
        block = nullptr;
    }
    return Counted(block);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
    void* block = Allocate(size, alignment);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

// Four separate loads: while other threads allocate, the figures may belong to slightly different
// moments.
AllocationFigures Allocations()
{
    return AllocationFigures{gAllocations.load(), gLiveBlocks.load(), gLiveBytes.load(), gPeakLiveBytes.load()};
}

// The peak restarts from the bytes live now, not from zero, so blocks already held still count
// towards it.
void ResetPeak() { gPeakLiveBytes.store(gLiveBytes.load()); }

// Counts successful allocations made on the calling thread; frees never lower it.
std::uint64_t AllocationsOfThisThread() { return tAllocations; }

}  // namespace plasma_stress

using plasma_stress::Allocate;
using plasma_stress::AllocateOrThrow;
using plasma_stress::kPlain;
using plasma_stress::Uncounted;

void* operator new(std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size, kPlain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, kPlain); }
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(alignment));
}

void operator delete(void* block) noexcept { Uncounted(block); }
void operator delete[](void* block) noexcept { Uncounted(block); }
void operator delete(void* block, std::size_t) noexcept { Uncounted(block); }
void operator delete[](void* block, std::size_t) noexcept { Uncounted(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Uncounted(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Uncounted(block); }
void operator delete(void* block, std::align_val_t) noexcept { Uncounted(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Uncounted(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Uncounted(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Uncounted(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { Uncounted(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { Uncounted(block); }
