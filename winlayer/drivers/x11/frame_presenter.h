// Puts one X window's frames on the screen: through a shared memory segment when the
// connection can, else with XPutImage, converted to the screen's pixel format on the way.
//
// At most one frame is on its way to the server at a time. A segment is never rewritten while
// the server may still be reading it, and the server's completion event says when it has
// finished. With XPutImage a frame goes in parts, each followed by an event the presenter sends
// itself through the server (a ClientMessage to its own window), which comes back once the
// server has taken the part; the link pacer keeps only a moment of the link's time on its way,
// so that what the driver sends meanwhile (the menu's drawing) passes the rest of the frame.
// Until the server has taken the whole frame the presenter is not Ready and the driver leaves
// newer frames waiting (each replacing the one before), so a slow link carries only the frames
// it can.
#pragma once

#include <X11/Xlib.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "drivers/x11/link_pacer.h"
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
    // one (then when its answer would be given up for lost, if it comes no sooner), or parts
    // of it are still to be sent (max(): SendParts sends them).
    Clock::time_point ReadyBy() const;
    bool Ready(Clock::time_point now) const { return now >= ReadyBy(); }
    // Shows `frame` with its top-left pixel at `at` in the window. The frame stays unchanged
    // until the presenter is Ready again.
    void Show(Window window, const Frame& frame, POINT at);
    // Shows again `frame`, the one shown last (the window was exposed).
    void Repaint(Window window, const Frame& frame, POINT at);
    // Sends the parts of the frame being shown that the link has room for now.
    void SendParts(Clock::time_point now);
    // When SendParts has parts to send: `now` when it may send one at once, max() when none are
    // left.
    Clock::time_point PartsDueBy(Clock::time_point now);
    // Takes the event if it is the server's answer to this presenter's frames.
    bool TakeCompletion(const XEvent& event);

private:
    // A frame on its way with XPutImage: its pixels in the screen's format (the frame's own, or
    // converted_) and the rows not yet sent.
    struct Sending {
        Window window = 0;
        const char* pixels = nullptr;
        int width = 0;
        int height = 0;
        int bytesPerLine = 0;
        POINT at{};
        int nextRow = 0;
        bool RowsLeft() const { return nextRow < height; }
    };
    void PutPlain(Window window, const Frame& frame, POINT at);
    // Puts `rows` rows from `first` and asks the server to acknowledge them; false when the
    // image cannot be made.
    bool PutRows(int first, int rows);
    bool ImageFits(const Frame& frame) const;

    Display* display_;
    Visual* visual_;
    const PixelFormat& format_;
    GC gc_;
    SharedMemorySupport& sharedMemory_;
    Atom frameTaken_;
    std::unique_ptr<SharedImage> image_;
    bool segmentInFlight_ = false;  // the server has not yet finished reading the segment
    Clock::time_point segmentPutAt_{};
    std::vector<std::uint32_t> converted_;  // a frame in the screen's format, for XPutImage
    Sending sending_;
    LinkPacer pacer_;
};

}  // namespace winlayer
