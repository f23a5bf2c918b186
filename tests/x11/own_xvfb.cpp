#include "own_xvfb.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace x11_tests {

OwnXvfb::OwnXvfb(int depth)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    const std::string screen = "1280x1024x" + std::to_string(depth);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == parent) {
            // The server picks a free display number and writes it to the pipe once it listens.
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    std::size_t got = 0;
    while (got < sizeof number - 1) {
        const ssize_t n = read(fds[0], number + got, 1);
        if (n <= 0 || number[got] == '\n') {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    number[got] = 0;
    close(fds[0]);
    if (got > 0) {
        display_ = std::string(":") + number;
    }
}

OwnXvfb::~OwnXvfb()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

}  // namespace x11_tests
