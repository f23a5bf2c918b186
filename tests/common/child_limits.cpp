#include "common/child_limits.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "common/no_new_threads.h"

namespace plasma_tests {

void ExecWithLimits(const char* program, char* const argv[], char* const envp[], const ChildLimits& limits)
{
    // No thread beyond the first: a filter answers as the process limit does, for any user.
    if (limits.threads == 1 && !RefuseNewThreads()) {
        _exit(126);
    }
    // A count the filter cannot keep: the process limit, which does not bind root, so the child
    // becomes a fresh user id above every usual range, its own process number making it unique.
    // The program is opened first, since that user may not reach its directory.
    const bool otherUser = limits.threads > 1 && geteuid() == 0;
    const int executable = otherUser ? open(program, O_PATH | O_CLOEXEC) : -1;
    if (otherUser) {
        const unsigned id = 1'000'000u + static_cast<unsigned>(getpid());
        // The signal the child gets when the test dies goes with the old user: it is set again.
        int parentDeath = 0;
        prctl(PR_GET_PDEATHSIG, &parentDeath);
        if (executable < 0 || setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) {
            _exit(126);
        }
        prctl(PR_SET_PDEATHSIG, parentDeath);
    }
    // After the user changes: a limit already reached when it does would fail exec.
    if (limits.threads > 1) {
        const rlimit threads{*limits.threads, *limits.threads};
        if (setrlimit(RLIMIT_NPROC, &threads) != 0) {
            _exit(126);
        }
    }
    if (limits.addressSpace) {
        const rlimit space{*limits.addressSpace, *limits.addressSpace};
        if (setrlimit(RLIMIT_AS, &space) != 0) {
            _exit(126);
        }
    }
    if (limits.closedDescriptor >= 0) {
        close(limits.closedDescriptor);
    }
    if (otherUser) {
        fexecve(executable, argv, envp);
    } else {
        execve(program, argv, envp);
    }
    _exit(127);
}

}  // namespace plasma_tests
