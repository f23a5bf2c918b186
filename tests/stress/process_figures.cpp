#include "process_figures.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator interface (sanitizer/allocator_interface.h, which GCC does not
// install); their run time defines it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#define PLASMA_SANITIZER_ALLOCATOR 1
#endif

namespace plasma_stress {

int OsThreadCount()
{
    // The kernel's own count. A listing of /proc/self/task can skip a live thread while another
    // one exits, and so count too few.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("Threads:")) {
            return std::atoi(line.c_str() + sizeof "Threads:" - 1);
        }
    }
    return -1;
}

void SettleRuntimeThreads()
{
    // The kernel counts a thread out a moment after a join of it returns: waits for that, so
    // that the count read next is a settled one.
    int withIt = 0;
    std::thread([&withIt] { withIt = OsThreadCount(); }).join();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (OsThreadCount() >= withIt && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0;
    std::size_t resident = 0;
    statm >> total >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t HeapInUse()
{
#ifdef PLASMA_SANITIZER_ALLOCATOR
    // The sanitizers' allocator replaces malloc; its own figure leaves out the quarantine.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

std::uint32_t TestSeed(const char* name, std::uint32_t fallback)
{
    std::uint32_t seed = fallback;
    if (const char* given = std::getenv(name)) {
        seed = static_cast<std::uint32_t>(std::strtoul(given, nullptr, 0));
    }
    std::printf("random seed %u (set %s=%u to replay)\n", seed, name, seed);
    return seed;
}

}  // namespace plasma_stress
