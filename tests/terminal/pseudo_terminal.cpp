#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace terminal_tests {

ProgramOnPseudoTerminal::ProgramOnPseudoTerminal(const std::string& program, int columns, int rows)
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
        return;
    }
    Resize(columns, rows);
    const std::string slave = ptsname(master_);
    pid_ = fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls until exec: the test process has threads.
        setsid();
        const int tty = open(slave.c_str(), O_RDWR);  // the session's controlling terminal
        const int null = open("/dev/null", O_WRONLY);
        if (tty < 0 || null < 0) {
            _exit(127);
        }
        dup2(tty, STDIN_FILENO);
        dup2(tty, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        char driver[] = "WINLAYER_DRIVER=terminal";
        char* environment[] = {driver, nullptr};
        execle(program.c_str(), program.c_str(), static_cast<char*>(nullptr), environment);
        _exit(127);
    }
}

ProgramOnPseudoTerminal::~ProgramOnPseudoTerminal()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) {
        close(master_);
    }
}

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

void ProgramOnPseudoTerminal::Type(std::string_view bytes) const
{
    if (write(master_, bytes.data(), bytes.size()) < 0) {
        // The program is gone; what it would have read does not matter.
    }
}

void ProgramOnPseudoTerminal::Resize(int columns, int rows) const
{
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
}

std::optional<int> ProgramOnPseudoTerminal::WaitForExit(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
        }
        // Drained, so that the program's last writes never block it.
        ReadAvailable(20);
    }
    return std::nullopt;
}

std::vector<std::string> TitlesIn(std::string_view output)
{
    std::vector<std::string> titles;
    for (std::size_t start = output.find("\x1b]0;"); start != std::string_view::npos;
         start = output.find("\x1b]0;", start + 1)) {
        const std::size_t end = output.find('\a', start);
        if (end == std::string_view::npos) {
            break;
        }
        titles.emplace_back(output.substr(start + 4, end - start - 4));
    }
    return titles;
}

}  // namespace terminal_tests
