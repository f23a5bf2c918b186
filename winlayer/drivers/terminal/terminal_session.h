// The terminal lent to the driver, and given back as it was.
//
// Taking it sets raw input (no echo, no line editing, Ctrl+C read as a byte), switches to the
// alternate screen, hides the cursor, turns autowrap off and mouse reporting on, and keeps the
// title. Giving it back undoes all of that, once, from whichever path gets there first: the
// process ending, the driver going, or a signal.
#pragma once

#include <termios.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>

namespace winlayer {

struct TerminalSize {
    int columns = 0;
    int rows = 0;
    bool operator==(const TerminalSize&) const = default;
};

class TerminalSession {
public:
    // The terminal on `input` and `output`, taken; null when either is not a terminal or its
    // mode cannot be read.
    static std::unique_ptr<TerminalSession> Take(int input, int output);
    ~TerminalSession();  // gives it back
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    int Input() const { return input_; }
    // The size in cells as the terminal reports it now; 80 x 24 when it reports none.
    TerminalSize Size() const;

    // Writes all of `bytes`, unless the terminal has been given back or has gone; returns
    // whether it did. Any thread; writes never interleave.
    bool Write(std::string_view bytes);

    // Gives the terminal back as it was; later calls and writes do nothing. Waits for a write
    // in progress to end, so what was written stays whole. Any thread.
    void GiveBack();
    // The same from a signal handler: async-signal-safe, and waiting for nothing (a sequence a
    // write was in the middle of is cancelled first).
    void GiveBackFromSignal();

    // What taking and giving back write; for tests.
    static std::string_view TakeSequence();
    static std::string_view GiveBackSequence();

private:
    TerminalSession(int input, int output, const termios& saved);
    bool WriteAll(std::string_view bytes);
    void Restore();

    const int input_;
    const int output_;
    const termios saved_;
    std::mutex writing_;
    std::atomic<bool> givenBack_{false};
    bool lost_ = false;  // guarded by writing_: a write failed, the terminal is gone
};

}  // namespace winlayer
