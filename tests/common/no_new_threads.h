// A process in which no thread can be made, as at the process limit, for any user (the limit
// itself does not bind root, whom CI runs as).
#pragma once

namespace plasma_tests {

// From now on, for this process and what it runs: making a thread fails with EAGAIN, the
// process limit's answer, and everything else works. A seccomp filter answers clone with
// CLONE_THREAD so; clone3, whose flags a filter cannot read, gets ENOSYS, on which the C
// library falls back to clone. False when the filter cannot be installed. Async-signal-safe:
// for a child between fork and exec.
bool RefuseNewThreads();

}  // namespace plasma_tests
