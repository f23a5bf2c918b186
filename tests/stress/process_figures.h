// What the test process uses, read from the system: threads, resident memory, heap in use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plasma_stress {

// Threads of this process, as the kernel counts them.
int OsThreadCount();

// A sanitizer's run time starts a thread of its own along with the first thread the process
// creates. Starts and joins one, so that such threads exist before threads are counted, and
// waits until the joined one is no longer counted.
void SettleRuntimeThreads();

// Resident memory of this process, in bytes.
std::size_t ResidentBytes();

// Bytes the allocator has handed out and not had back (malloc and operator new alike).
std::size_t HeapInUse();

// The seed a randomised test uses: `name` from the environment when set (to replay a run),
// else `fallback`; printed either way.
std::uint32_t TestSeed(const char* name, std::uint32_t fallback);

}  // namespace plasma_stress
