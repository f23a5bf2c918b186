/*
 * Scans a process's status file under /proc word by word until the VmRSS key, whose figure in
 * units of 1024 bytes it returns in bytes.
 */
#include "common/process_memory.h"

#include <fstream>
#include <string>

namespace plasma_tests {

std::optional<std::size_t> ResidentBytesOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            std::size_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        // Skips the rest of the line so that the next word read is a key.
        status.ignore(1 << 20, '\n');
    }
    return std::nullopt;
}

}  // namespace plasma_tests
