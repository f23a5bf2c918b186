// The signals that matter to a program shown in a terminal, turned into bytes on a pipe that
// the driver's input thread polls: SIGWINCH (the terminal changed size), and SIGINT, SIGTERM
// and SIGHUP (asked to close, or the terminal is gone), which the driver answers like the close
// button. A second closing signal does not wait for the program: it gives the terminal back
// and ends the process as the signal would have. A closing signal the process was started
// ignoring stays ignored; the driver still closes when the terminal goes, by the end of input.
#pragma once

#include <memory>
#include <vector>

namespace winlayer {

class TerminalSession;

class SignalRelay {
public:
    // Installs the handlers for `session`, which must outlive the relay; null when another
    // relay is installed already or no pipe can be made.
    static std::unique_ptr<SignalRelay> Install(TerminalSession& session);
    ~SignalRelay();  // the handlers that were there before come back
    SignalRelay(const SignalRelay&) = delete;
    SignalRelay& operator=(const SignalRelay&) = delete;

    int ReadEnd() const { return readEnd_; }
    // The signals caught since the last call, in order.
    std::vector<int> Take();

private:
    SignalRelay(int readEnd, int writeEnd);
    int readEnd_;
    int writeEnd_;
};

}  // namespace winlayer
