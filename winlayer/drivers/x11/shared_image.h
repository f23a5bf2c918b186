// MIT-SHM: images in shared memory segments that the X server reads directly, which saves
// sending every frame's pixels through the connection. Only for a server on the same machine;
// anywhere else the driver sends frames with XPutImage.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <atomic>
#include <memory>

#include "drivers/x11/pixel_format.h"
#include "user32/driver.h"

namespace winlayer {

// Whether the connection presents through shared memory, and the numbers that needs.
class SharedMemorySupport {
public:
    // Probes the server; with `wanted` false the path is off from the start.
    SharedMemorySupport(Display* display, bool wanted);

    bool Usable() const { return usable_.load(std::memory_order_relaxed); }  // any thread
    // A segment could not be made or attached (a server on another machine, no System V shared
    // memory here): every window presents with XPutImage from now on.
    void GiveUp() { usable_.store(false, std::memory_order_relaxed); }

    int Opcode() const { return opcode_; }
    // The type of the event that says the server has finished reading a segment.
    int CompletionEventType() const { return completionType_; }

private:
    std::atomic<bool> usable_{false};
    int opcode_ = 0;
    int completionType_ = -1;
};

// One segment attached to the server, holding a `width` x `height` image in the screen's format.
class SharedImage {
public:
    // Null when the segment cannot be made or the server cannot attach it, or when the server
    // would read the image in another layout than `format` in this machine's byte order.
    static std::unique_ptr<SharedImage> Create(Display* display, Visual* visual, const PixelFormat& format, int width,
                                               int height, const SharedMemorySupport& support);
    // Detaches, after the server has read the segment for the last time.
    ~SharedImage();
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    int Width() const { return image_->width; }
    int Height() const { return image_->height; }
    ShmSeg Segment() const { return info_.shmseg; }

    // Copies a frame of the image's size into the segment, converted to `format`.
    void CopyFrom(const Frame& frame, const PixelFormat& format);
    // Asks the server to draw the segment at (x, y); it sends a completion event once it has.
    void Put(Window window, GC gc, int x, int y);

private:
    explicit SharedImage(Display* display) : display_(display) {}

    Display* display_;
    XImage* image_ = nullptr;
    // The image refers to this (Xlib keeps its address), so it lives as long as the image.
    XShmSegmentInfo info_{};
    bool attached_ = false;
};

}  // namespace winlayer
