// What a test's child program is started with less of, as a user's machine can refuse a
// program what it asks for: a standard descriptor closed, few threads, little memory.
#pragma once

#include <sys/resource.h>

#include <optional>

namespace plasma_tests {

struct ChildLimits {
    // A standard descriptor (0, 1 or 2) the program starts without, or -1.
    int closedDescriptor = -1;
    // How many threads it may have. One: no thread can be made, by a filter that answers as the
    // process limit does (RefuseNewThreads), for any user. More: the process limit
    // (RLIMIT_NPROC), which does not bind root, so a test running as root starts the program as
    // a user id of its own, which no other process has (and no name): only its threads count.
    std::optional<rlim_t> threads;
    // RLIMIT_AS: its address space, in bytes.
    std::optional<rlim_t> addressSpace;
};

// Whether the program is a sanitizer build: the runtime starts threads of its own and reserves
// far more address space than a test's limit leaves, so the finer cases of limits are left out.
#ifdef PLASMA_SANITIZED
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif

// In a child just forked from a test: applies `limits` and executes `program` (a path) with
// `argv` and `envp`, with async-signal-safe calls only (the test has threads). Where the user
// changes, the program is opened before, so a tree that the other user cannot reach (under
// /root, say) still runs. Returns never: exits with 126 when a limit cannot be set, 127 when
// exec fails.
[[noreturn]] void ExecWithLimits(const char* program, char* const argv[], char* const envp[],
                                 const ChildLimits& limits);

}  // namespace plasma_tests
