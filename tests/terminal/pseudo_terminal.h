// A program run on a pseudo-terminal that the test plays: it reads everything the program
// writes, types into it, and resizes it (the kernel then sends the program SIGWINCH).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace terminal_tests {

class ProgramOnPseudoTerminal {
public:
    // Starts `program` with the pseudo-terminal of `columns` x `rows` as its controlling
    // terminal, standard input and output, no X display, the terminal driver asked for and
    // stderr into /dev/null.
    ProgramOnPseudoTerminal(const std::string& program, int columns, int rows);
    ~ProgramOnPseudoTerminal();  // kills the program if it is still running
    ProgramOnPseudoTerminal(const ProgramOnPseudoTerminal&) = delete;
    ProgramOnPseudoTerminal& operator=(const ProgramOnPseudoTerminal&) = delete;

    bool Started() const { return pid_ > 0; }
    // Everything the program has written so far.
    const std::string& Output() const { return output_; }
    // Reads until `done` holds for the output, or `timeout` passes; returns whether it held.
    bool ReadUntil(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds timeout);
    void ReadFor(std::chrono::milliseconds duration);

    void Type(std::string_view bytes) const;
    void Resize(int columns, int rows) const;
    // The exit code once the program has ended (its output drained meanwhile).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

private:
    void ReadAvailable(int timeoutMs);

    int master_ = -1;
    pid_t pid_ = -1;
    std::string output_;
};

// The titles the program set (OSC 0) in `output`, in order.
std::vector<std::string> TitlesIn(std::string_view output);

}  // namespace terminal_tests
