// The terminal lent to the driver, and given back as it was.
//
// Taking it sets raw input (no echo, no line editing, Ctrl+C read as a byte), switches to the
// alternate screen, hides the cursor, turns autowrap off and mouse reporting on, and keeps the
// title. Giving it back undoes all of that, once, from whichever path gets there first: the
// process ending, the driver going, or a signal. Suspending gives it back the same way for a
// while (the process is about to stop) and resuming takes it again.
//
// Output goes through a queue that is written as fast as the terminal takes it, on a
// non-blocking descriptor of its own where the terminal can be opened again, so a slow terminal
// never holds up the thread that writes.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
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
    // The descriptor whose POLLOUT says the terminal takes more of the queue.
    int Output() const { return writer_; }
    // The size in cells as the terminal reports it now; 80 x 24 when it reports none.
    TerminalSize Size() const;

    // Queues `bytes` behind what is queued and writes what the terminal takes now; false
    // when the terminal has been given back, is suspended or has gone. Any thread; the
    // queue's bytes go out in order, never interleaved.
    bool Send(std::string_view bytes);
    // Writes what the terminal takes now of the queue; returns the bytes still queued.
    std::size_t Flush();
    // The bytes queued here and in the terminal's own output queue, not yet sent on.
    std::size_t Backlog();

    // Gives the terminal back as it was; later calls and writes do nothing. What is queued and
    // not yet shown is dropped. Any thread.
    void GiveBack();
    // The same from a signal handler: async-signal-safe, and waiting for nothing (a sequence a
    // write was in the middle of is cancelled first).
    void GiveBackFromSignal();

    // Gives the terminal back until Resume; false (and nothing done) when it has been given
    // back for good or is suspended already. Any thread but a signal handler's.
    bool Suspend();
    // Takes the terminal again as Take did, with what it showed unknown (the caller redraws).
    void Resume();

    // What taking and giving back write; for tests.
    static std::string_view TakeSequence();
    static std::string_view GiveBackSequence();

private:
    TerminalSession(int input, int output, int writer, const termios& saved, const termios& raw);
    std::size_t FlushLocked();
    void Restore();

    const int input_;
    const int output_;
    const int writer_;  // output_, or a non-blocking descriptor of the same terminal
    const termios saved_;
    const termios raw_;
    std::mutex writing_;
    std::atomic<bool> givenBack_{false};
    std::atomic<bool> suspended_{false};
    std::atomic<bool> inWrite_{false};  // a write of the queue is under way
    std::atomic<bool> resuming_{false};  // Resume is setting the raw modes again
    bool lost_ = false;   // guarded by writing_: a write failed, the terminal is gone
    std::string queue_;   // guarded by writing_
    std::size_t sent_ = 0;  // guarded by writing_: the bytes of queue_ written already
};

}  // namespace winlayer
