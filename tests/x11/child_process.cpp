/*
 * Starts a program with fork and exec, then reaps it when it ends or kills it on destruction. The
 * wait status can be collected only once, so it is kept in ending_, which also stops later calls
 * from using a process id that was already reaped.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

extern char** environ;

namespace x11_tests {

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& extraEnvironment,
                           const std::string& errorFile, const plasma_tests::ChildLimits& limits)
{
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string name = nameOf(*entry);
        const bool replaced = std::any_of(extraEnvironment.begin(), extraEnvironment.end(),
                                          [&](const std::string& extra) { return nameOf(extra) == name; });
        if (!replaced) {
            environment.emplace_back(*entry);
        }
    }
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    // The pointers lead into the strings of `environment`, so they are taken only after its last
    // insertion; growing it later could move the strings.
    for (std::string& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child dies with the test: a test that crashes must not leave a program
        // running that holds the test runner's output pipe open.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent id reveals that, and the child exits with 127.
        if (getppid() == parent) {
            if (!errorFile.empty()) {
                const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd < 0 || dup2(fd, STDERR_FILENO) < 0) {
                    _exit(127);
                }
                close(fd);
            }
            plasma_tests::ExecWithLimits(program.c_str(), argv, envp.data(), limits);
        }
        _exit(127);
    }
    pid_ = pid;
}

ChildProcess::~ChildProcess()
{
    // The check on pid_ matters after a failed fork: kill with -1 would signal every process the
    // user may signal.
    if (pid_ > 0 && !ending_) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

long long ChildProcess::BytesWritten() const
{
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "wchar:") {
            return value;
        }
    }
    return -1;
}

std::optional<ChildProcess::Ending> ChildProcess::WaitForEnd(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0 && !ending_) {
        int status = 0;
        // The child is looked at before the deadline, so a timeout of 0 still makes one check
        // without waiting.
        const pid_t waited = waitpid(pid_, &status, WNOHANG);
        if (waited == pid_) {
            ending_ = WIFEXITED(status) ? Ending{true, WEXITSTATUS(status)} : Ending{false, WTERMSIG(status)};
        } else if (waited < 0 || std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return ending_;
}

}  // namespace x11_tests
