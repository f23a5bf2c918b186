// Puts one X window's frames on the screen: through a shared memory segment when the
// connection can, else with XPutImage, converted to the screen's pixel format on the way.
//
// At most one frame is on its way to the server at a time. A segment is never rewritten
// while the server may still be reading it, and the server's completion event says when it
// has finished; after an XPutImage the presenter sends itself an event through the server
// (a ClientMessage to its own window), which comes back once the server has taken in the
// whole image. Until then the presenter is not Ready and the driver leaves newer frames
// waiting (each replacing the one before), so a slow link carries only the frames it can.
#pragma once

#include <X11/Xlib.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "drivers/x11/pixel_format.h"
#include "drivers/x11/shared_image.h"
#include "user32/driver.h"

namespace winlayer {

class FramePresenter {
public:
    using Clock = std::chrono::steady_clock;

    // `frameTaken` is the type of the ClientMessage the presenter sends itself after a put.
    FramePresenter(Display* display, Visual* visual, const PixelFormat& format, GC gc,
                   SharedMemorySupport& sharedMemory, Atom frameTaken);

    // When a frame can be shown: at once (min()) unless the server is still taking the last
    // one; then when its answer would be given up for lost, if it comes no sooner.
    Clock::time_point ReadyBy() const;
    bool Ready(Clock::time_point now) const { return now >= ReadyBy(); }
    // Shows `frame` with its top-left pixel at `at` in the window.
    void Show(Window window, const Frame& frame, POINT at);
    // Shows again `frame`, the one shown last (the window was exposed).
    void Repaint(Window window, const Frame& frame, POINT at);
    // Takes the event if it is the server's answer to this presenter's last frame.
    bool TakeCompletion(const XEvent& event);

private:
    void PutPlain(Window window, const Frame& frame, POINT at);
    // Asks the server to send back an event once it has handled every request before.
    void AwaitServer(Window window);
    bool ImageFits(const Frame& frame) const;

    Display* display_;
    Visual* visual_;
    const PixelFormat& format_;
    GC gc_;
    SharedMemorySupport& sharedMemory_;
    Atom frameTaken_;
    std::unique_ptr<SharedImage> image_;
    std::vector<std::uint32_t> converted_;  // a frame in the screen's format, for XPutImage
    bool inFlight_ = false;    // the server has not yet answered for the last frame
    bool awaitingPut_ = false; // the answer due is our own event (else the segment's completion)
    long putsSent_ = 0;        // numbers our events, so that a late one is told from the due one
    Window awaitedWindow_ = 0; // where our events go
    Clock::time_point putAt_{};
};

}  // namespace winlayer
