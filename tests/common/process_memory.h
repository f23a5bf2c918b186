// What a program a test started has in memory, read from the system.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>

namespace plasma_tests {

// The resident memory of process `pid`, in bytes; nothing once it has gone.
std::optional<std::size_t> ResidentBytesOf(pid_t pid);

}  // namespace plasma_tests
