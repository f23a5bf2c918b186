// Forcing the moment a message is handled while another thread waits in SendMessageA for
// the same window thread: the close that lands while the render thread's caption waits.
#pragma once

#include <windows.h>

#include <chrono>

#include "testing/testing.h"

namespace winlayer::testing {

// Subclasses `window`: when its thread is about to hand `message` to the window's procedure,
// it first waits (up to `patience`) until some other thread is blocked in SendMessageA to a
// window of that thread, then lets the procedure have the message. The sent message stays
// queued meanwhile, since the thread is busy, exactly as when the window thread had already
// taken `message` off its queue when the sender came. Holds one message; one hold at a time.
class HoldUntilSenderWaits {
public:
    HoldUntilSenderWaits(HWND window, UINT message, std::chrono::milliseconds patience = kPatience);
    // Puts the window's own procedure back if the window is still there.
    ~HoldUntilSenderWaits();
    HoldUntilSenderWaits(const HoldUntilSenderWaits&) = delete;
    HoldUntilSenderWaits& operator=(const HoldUntilSenderWaits&) = delete;

    // Whether the window existed and the hold is in place.
    bool Installed() const { return installed_; }

    // Waits until the window thread holds the message (or has held it).
    bool WaitUntilHolding(std::chrono::milliseconds timeout = kPatience) const;

    // Whether the message went on to the procedure with a sender waiting (rather than after
    // `patience` ran out); false while it is still held.
    bool SenderWaited() const;

private:
    HWND window_;
    bool installed_ = false;
};

}  // namespace winlayer::testing
