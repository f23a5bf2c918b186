/*
 * Makes a window's thread sit on one chosen message until another thread's sent message is queued
 * for it, or until the patience runs out. The constructor fills the one shared hold and swaps the
 * window's procedure for HoldingProcedure, which blocks on the window's thread, tells the
 * observers and then passes the message on. The test's thread follows this through the hold's
 * flags, and the destructor undoes the swap. The layer lock guards everything the threads share
 * here.
 */
#include "testing/sender_hold.h"

#include "kernel32/threads.h"
#include "user32/desktop.h"

namespace winlayer::testing {
namespace {

// The one hold there can be; guarded by the layer lock.
struct Hold {
    HWND window = nullptr;
    UINT message = 0;
    WNDPROC procedure = nullptr;  // the window's own
    std::chrono::milliseconds patience{0};
    bool armed = false;
    bool holding = false;
    bool released = false;
    bool senderWaited = false;
};

Hold& TheHold(const LayerLock&)
{
    // Never destroyed: a window thread may still be in HoldingProcedure at exit.
    static Hold& hold = *new Hold;
    return hold;
}

LRESULT CALLBACK HoldingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = nullptr;
    {
        auto lock = LockLayer();
        Hold& hold = TheHold(lock);
        procedure = hold.procedure;
        // Disarming at the first match lets a second message of the same kind go straight through,
        // even one that arrives during this wait.
        if (hold.armed && window == hold.window && message == hold.message) {
            hold.armed = false;
            hold.holding = true;
            NotifyObservers(lock);
            // A sender queues its message here and wakes this thread.
            ThreadQueue& self = CurrentQueue(lock);
            // The wait gives up the lock, so the sender can get in to queue its message. If the
            // thread is terminated here, it unwinds past the next lines and `released` stays
            // false.
            hold.senderWaited = WaitInterruptiblyFor(lock, hold.patience, [&self] { return !self.sent.empty(); });
            hold.released = true;
            NotifyObservers(lock);
        }
    }
    // The lock's block has ended, so the program's procedure runs without the layer lock.
    return procedure(window, message, wParam, lParam);
}

}  // namespace

HoldUntilSenderWaits::HoldUntilSenderWaits(HWND window, UINT message, std::chrono::milliseconds patience)
    : window_(window)
{
    auto lock = LockLayer();
    Window* record = FindWindowRecord(lock, window);
    // A window already swapped would record HoldingProcedure as its own procedure, which would
    // then call itself without end.
    if (record == nullptr || record->procedure == HoldingProcedure) {
        return;
    }
    // Replacing the whole record also clears the progress flags of an earlier hold.
    TheHold(lock) = Hold{window, message, record->procedure, patience, true, false, false, false};
    record->procedure = HoldingProcedure;
    installed_ = true;
}

HoldUntilSenderWaits::~HoldUntilSenderWaits()
{
    if (!installed_) {
        return;
    }
    auto lock = LockLayer();
    TheHold(lock).armed = false;
    // The window may be gone, or have been given another procedure since; only our own swap is
    // undone.
    if (Window* record = FindWindowRecord(lock, window_); record != nullptr && record->procedure == HoldingProcedure) {
        record->procedure = TheHold(lock).procedure;
    }
}

bool HoldUntilSenderWaits::WaitUntilHolding(std::chrono::milliseconds timeout) const
{
    auto lock = LockLayer();
    return installed_ && WaitAsObserver(lock, timeout, [&lock] { return TheHold(lock).holding; });
}

bool HoldUntilSenderWaits::SenderWaited() const
{
    auto lock = LockLayer();
    return installed_ && TheHold(lock).released && TheHold(lock).senderWaited;
}

}  // namespace winlayer::testing
