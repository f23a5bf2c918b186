#include "common/child_limits.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace plasma_tests {

void ExecWithLimits(const char* program, char* const argv[], char* const envp[], const ChildLimits& limits)
{
    const int executable = open(program, O_PATH | O_CLOEXEC);
    if (executable < 0) {
        _exit(127);
    }
    if (limits.threads) {
        // The user changes first: a limit already reached when it does would fail exec. A
        // fresh id above every usual range, the process's own number making it unique.
        // The signal the child gets when the test dies goes with the old user: it is set again.
        if (geteuid() == 0) {
            const unsigned id = 1'000'000u + static_cast<unsigned>(getpid());
            int parentDeath = 0;
            prctl(PR_GET_PDEATHSIG, &parentDeath);
            if (setgroups(0, nullptr) != 0 || setgid(id) != 0 || setuid(id) != 0) {
                _exit(126);
            }
            prctl(PR_SET_PDEATHSIG, parentDeath);
        }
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
    fexecve(executable, argv, envp);
    _exit(127);
}

}  // namespace plasma_tests
