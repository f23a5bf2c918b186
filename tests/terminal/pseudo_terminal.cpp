/*
 * Runs a program as a child on a pseudo-terminal and lets a test play the terminal: it types,
 * resizes, sends signals and reads what the program draws. The constructor opens the master side
 * and forks, and the child takes the slave side as its controlling terminal before exec. The
 * reading methods append to one growing `output_`, while stderr goes to a temporary file read back
 * by path. The waiting methods reap the child and then set `pid_` to -1, which turns later signals
 * and waits into no-ops.
 */
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace terminal_tests {

ProgramOnPseudoTerminal::ProgramOnPseudoTerminal(const std::string& program, int columns, int rows,
                                                 const PseudoTerminalLaunch& launch)
{
    // O_NOCTTY keeps this terminal from becoming the test process's own. O_CLOEXEC closes the
    // master in the program, which would otherwise hold its own terminal open after the test
    // closes it.
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        return;
    }
    // Set before the fork, so that the program finds the right size the first time it asks.
    Resize(columns, rows);
    const std::string slave = ptsname(master_);
    char pattern[] = "/tmp/plasma-pty-stderr-XXXXXX";
    const int error = mkstemp(pattern);
    if (error < 0) {
        return;
    }
    errorPath_ = pattern;
    // The pointer arrays below point into these strings, so neither vector of strings may change
    // once its pointers are taken. The child gets just this environment, nothing inherited.
    std::vector<std::string> variables = launch.environment;
    variables.push_back("WINLAYER_DRIVER=terminal");
    std::vector<char*> environment;
    for (std::string& variable : variables) {
        environment.push_back(variable.data());
    }
    environment.push_back(nullptr);
    // The program, or the tool it runs under with the program as its last argument.
    std::vector<std::string> words = launch.runUnder;
    words.push_back(program);
    std::vector<char*> arguments;
    for (std::string& word : words) {
        arguments.push_back(word.data());
    }
    arguments.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls until exec: the test process has threads.
        setsid();
        // Has to follow setsid: only a session leader without a controlling terminal acquires one
        // by opening it.
        const int tty = open(slave.c_str(), O_RDWR);  // the session's controlling terminal
        if (tty < 0) {
            _exit(127);
        }
        dup2(tty, STDIN_FILENO);
        dup2(tty, STDOUT_FILENO);
        dup2(error, STDERR_FILENO);
        const rlimit noCore{0, 0};  // a test that ends the program with a fault wants no core file
        setrlimit(RLIMIT_CORE, &noCore);
        plasma_tests::ExecWithLimits(arguments[0], arguments.data(), environment.data(), launch.limits);
    }
    close(error);
}

ProgramOnPseudoTerminal::~ProgramOnPseudoTerminal()
{
    // After a reaped child `pid_` is -1, and kill(-1, ...) would signal every process the user may
    // signal.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
        close(master_);
    }
    if (!errorPath_.empty()) {
        unlink(errorPath_.c_str());
    }
}

// Waits up to `timeoutMs` for the first bytes, then takes whatever else is ready without waiting
// again.
void ProgramOnPseudoTerminal::ReadAvailable(int timeoutMs)
{
    pollfd in{master_, POLLIN, 0};
    char buffer[65536];
    while (poll(&in, 1, timeoutMs) > 0) {
        const ssize_t count = read(master_, buffer, sizeof buffer);
        if (count <= 0) {
            return;
        }
        output_.append(buffer, static_cast<std::size_t>(count));
        timeoutMs = 0;
    }
}

// `done` sees all output since the start, not just the new part, and is asked before the clock, so
// a condition already met succeeds even with a zero timeout.
bool ProgramOnPseudoTerminal::ReadUntil(const std::function<bool(const std::string&)>& done,
                                        std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(output_)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        ReadAvailable(20);
    }
    return true;
}

void ProgramOnPseudoTerminal::ReadFor(std::chrono::milliseconds duration)
{
    const auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) {
        ReadAvailable(20);
    }
}

// Takes at most `most` bytes and leaves the rest in the terminal: with 10 asked for and 6 read
// first, the next read is limited to 4.
void ProgramOnPseudoTerminal::ReadSome(std::size_t most)
{
    pollfd in{master_, POLLIN, 0};
    std::vector<char> buffer(most);
    std::size_t taken = 0;
    while (taken < most && poll(&in, 1, 0) > 0) {
        const ssize_t count = read(master_, buffer.data(), most - taken);
        if (count <= 0) {
            return;
        }
        output_.append(buffer.data(), static_cast<std::size_t>(count));
        taken += static_cast<std::size_t>(count);
    }
}

void ProgramOnPseudoTerminal::Type(std::string_view bytes) const
{
    if (write(master_, bytes.data(), bytes.size()) < 0) {
        // The program is gone; what it would have read does not matter.
    }
}

// Both sides share the size; when it changes, the kernel sends SIGWINCH to the foreground process
// group.
void ProgramOnPseudoTerminal::Resize(int columns, int rows) const
{
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
}

// Empty both on a timeout and when a signal ended the program; in the latter case the status is
// already consumed.
std::optional<int> ProgramOnPseudoTerminal::WaitForExit(std::chrono::milliseconds timeout)
{
    const std::optional<int> status = WaitForEnd(timeout);
    return status && WIFEXITED(*status) ? std::optional<int>(WEXITSTATUS(*status)) : std::nullopt;
}

// Returns the raw wait status, for the W* macros to take apart. The child is checked before the
// deadline, so a zero timeout still notices one that has ended.
std::optional<int> ProgramOnPseudoTerminal::WaitForEnd(std::chrono::milliseconds timeout, bool drain)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (drain) {
                ReadAvailable(0);  // the last bytes it wrote
            }
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        if (drain) {
            // Drained, so that the program's last writes never block it.
            ReadAvailable(20);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return std::nullopt;
}

// WUNTRACED makes waitpid report a stop as well as an end. A stopped child keeps its `pid_`, so it
// can be continued and waited for again.
std::optional<int> ProgramOnPseudoTerminal::WaitForStop(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const pid_t changed = waitpid(pid_, &status, WNOHANG | WUNTRACED);
        if (changed == pid_ && WIFSTOPPED(status)) {
            ReadAvailable(0);
            return WSTOPSIG(status);
        }
        if (changed == pid_) {
            pid_ = -1;  // ended instead
            return std::nullopt;
        }
        ReadAvailable(20);
    }
    return std::nullopt;
}

void ProgramOnPseudoTerminal::Signal(int signal) const
{
    if (pid_ > 0) {
        kill(pid_, signal);
    }
}

std::optional<termios> ProgramOnPseudoTerminal::Modes() const
{
    termios modes{};
    if (master_ < 0 || tcgetattr(master_, &modes) != 0) {
        return std::nullopt;
    }
    return modes;
}

std::string ProgramOnPseudoTerminal::ErrorOutput() const
{
    std::ifstream in(errorPath_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each title lies between a four-byte opening and a BEL: in "\x1b]0;Hi\a" the BEL is at 6, so 6 -
// 0 - 4 = 2 characters are taken from position 4.
std::vector<std::string> TitlesIn(std::string_view output)
{
    std::vector<std::string> titles;
    for (std::size_t start = output.find("\x1b]0;"); start != std::string_view::npos;
         start = output.find("\x1b]0;", start + 1)) {
        const std::size_t end = output.find('\a', start);
        // A title whose end has not been read yet is left out.
        if (end == std::string_view::npos) {
            break;
        }
        titles.emplace_back(output.substr(start + 4, end - start - 4));
    }
    return titles;
}

}  // namespace terminal_tests
