// A program run on a pseudo-terminal that the test plays: it reads everything the program
// writes, types into it, and resizes it (the kernel then sends the program SIGWINCH).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/child_limits.h"

namespace terminal_tests {

// How the program is started besides its terminal.
struct PseudoTerminalLaunch {
    // Its whole environment, besides WINLAYER_DRIVER=terminal: a 24-bit colour terminal in a
    // UTF-8 locale unless a test says otherwise.
    std::vector<std::string> environment{"TERM=xterm-256color", "COLORTERM=truecolor", "LANG=C.UTF-8"};
    // What it is started with less of.
    plasma_tests::ChildLimits limits;
    // A tool the program runs under, with its arguments (the tool by its full path): the
    // program follows them as the last argument.
    std::vector<std::string> runUnder;
};

class ProgramOnPseudoTerminal {
public:
    // Starts `program` with the pseudo-terminal of `columns` x `rows` as its controlling
    // terminal, standard input and output, no X display, the terminal driver asked for and
    // stderr into a file (ErrorOutput).
    ProgramOnPseudoTerminal(const std::string& program, int columns, int rows, const PseudoTerminalLaunch& launch = {});
    ~ProgramOnPseudoTerminal();  // kills the program if it is still running
    ProgramOnPseudoTerminal(const ProgramOnPseudoTerminal&) = delete;
    ProgramOnPseudoTerminal& operator=(const ProgramOnPseudoTerminal&) = delete;

    bool Started() const { return pid_ > 0; }
    // Everything the program has written so far.
    const std::string& Output() const { return output_; }
    // Reads until `done` holds for the output, or `timeout` passes; returns whether it held.
    bool ReadUntil(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds timeout);
    void ReadFor(std::chrono::milliseconds duration);
    // Reads at most `most` bytes of what is there, waiting for none: a terminal slower than
    // the program.
    void ReadSome(std::size_t most);

    void Type(std::string_view bytes) const;
    void Resize(int columns, int rows) const;
    void Signal(int signal) const;
    // The terminal's modes as the program left them.
    std::optional<termios> Modes() const;
    // What the program wrote on stderr so far.
    std::string ErrorOutput() const;

    // The exit code once the program has ended (its output drained meanwhile).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // The wait status once the program has ended, its output drained meanwhile unless
    // `drain` is false (a terminal that takes nothing more).
    std::optional<int> WaitForEnd(std::chrono::milliseconds timeout, bool drain = true);
    // The signal that stopped the program, once it has stopped (output drained meanwhile).
    std::optional<int> WaitForStop(std::chrono::milliseconds timeout);

private:
    void ReadAvailable(int timeoutMs);

    int master_ = -1;
    pid_t pid_ = -1;
    std::string output_;
    std::string errorPath_;
};

// The titles the program set (OSC 0) in `output`, in order.
std::vector<std::string> TitlesIn(std::string_view output);

}  // namespace terminal_tests
