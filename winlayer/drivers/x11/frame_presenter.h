// Puts one X window's frames on the screen: through a shared memory segment when the
// connection can, else with XPutImage. A segment is never rewritten while the server may
// still be reading it; until the server says it has finished, the presenter is not Ready and
// the driver leaves newer frames waiting (each replacing the one before).
#pragma once

#include <X11/Xlib.h>

#include <windows.h>

#include <chrono>
#include <memory>

#include "drivers/x11/shared_image.h"
#include "user32/driver.h"

namespace winlayer {

class FramePresenter {
public:
    using Clock = std::chrono::steady_clock;

    FramePresenter(Display* display, Visual* visual, GC gc, SharedMemorySupport& sharedMemory);

    // When a frame can be shown: at once (min()) unless the server is still reading the
    // segment; then when its completion would be given up for lost, if it comes no sooner.
    Clock::time_point ReadyBy() const;
    bool Ready(Clock::time_point now) const { return now >= ReadyBy(); }
    // Shows `frame` with its top-left pixel at `at` in the window.
    void Show(Window window, const Surface& frame, POINT at, Clock::time_point now);
    // Shows again the frame last shown, `frame` being a copy of it (the window was exposed).
    void Repaint(Window window, const Surface& frame, POINT at, Clock::time_point now);
    // Takes the event if it is the server's completion of this presenter's segment.
    bool TakeCompletion(const XEvent& event);

private:
    void PutPlain(Window window, const Surface& frame, POINT at) const;
    bool ImageFits(const Surface& frame) const;

    Display* display_;
    Visual* visual_;
    GC gc_;
    SharedMemorySupport& sharedMemory_;
    std::unique_ptr<SharedImage> image_;
    bool inFlight_ = false;  // the server has not yet reported reading image_
    Clock::time_point putAt_{};
};

}  // namespace winlayer
