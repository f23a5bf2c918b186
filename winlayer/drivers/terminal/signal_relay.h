// The signals that matter to a program shown in a terminal.
//
// Relayed as bytes on a pipe that the driver's input thread polls: SIGWINCH (the terminal
// changed size); SIGINT, SIGTERM and SIGHUP (asked to close, or the terminal is gone), which the
// driver answers like the close button; SIGTSTP (asked to stop, as Ctrl+Z is in a terminal not
// in raw mode), which the driver answers by giving the terminal back and stopping; and SIGCONT
// (continued), which takes the terminal again and redraws it. A second closing signal does not
// wait for the program: it gives the terminal back and ends the process as the signal would
// have. A closing or stop signal the process was started ignoring stays ignored; the driver
// still closes when the terminal goes, by the end of input.
//
// The signals that end the process at once (SIGQUIT, SIGABRT, and the faults SIGSEGV, SIGBUS,
// SIGFPE, SIGILL) give the terminal back in the handler, then take the action that was there
// before (the default one: the process ends of that signal, with a core where it would have).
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

    // Whether the process may stop itself: false when it was started with SIGTSTP ignored, or
    // leads its session (nothing can stop it then).
    bool MayStop() const;
    // Stops the process as SIGTSTP's default action does; returns once it is continued.
    void StopProcess();

private:
    SignalRelay(int readEnd, int writeEnd);
    int readEnd_;
    int writeEnd_;
};

}  // namespace winlayer
