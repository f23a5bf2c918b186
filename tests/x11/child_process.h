// A program started as a child process, as a user starts it, and waited for with waitpid.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/child_limits.h"

namespace x11_tests {

class ChildProcess {
public:
    // Starts `path` with this process's environment plus `extraEnvironment` ("NAME=value"; a
    // name already set is replaced); its standard error to the file `errorFile` if not empty;
    // with less of what it needs as `limits` say.
    ChildProcess(const std::string& path, const std::vector<std::string>& extraEnvironment,
                 const std::string& errorFile = "", const plasma_tests::ChildLimits& limits = {});
    // Kills the child if it is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // Whether it has ended; with its exit code, or nothing when it is still running.
    struct Ending {
        bool exited = false;  // false: ended by a signal
        int code = 0;         // the exit code, or the signal
    };
    std::optional<Ending> WaitForEnd(std::chrono::milliseconds timeout);

    // The bytes it has written so far, to the X server and anywhere else (/proc/PID/io); -1
    // when that cannot be read.
    long long BytesWritten() const;

private:
    pid_t pid_ = -1;
    std::optional<Ending> ending_;
};

}  // namespace x11_tests
