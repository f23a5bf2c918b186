#include "drivers/x11/frame_presenter.h"

#include <X11/Xutil.h>

namespace winlayer {
namespace {

// A completion that has not come by then never will (the window went while the server read
// the segment): the segment is free again.
constexpr std::chrono::milliseconds kLostCompletion{500};

}  // namespace

FramePresenter::FramePresenter(Display* display, Visual* visual, GC gc, SharedMemorySupport& sharedMemory)
    : display_(display), visual_(visual), gc_(gc), sharedMemory_(sharedMemory)
{
}

FramePresenter::Clock::time_point FramePresenter::ReadyBy() const
{
    return inFlight_ ? putAt_ + kLostCompletion : Clock::time_point::min();
}

bool FramePresenter::ImageFits(const Surface& frame) const
{
    return image_ && image_->Width() == frame.width && image_->Height() == frame.height;
}

void FramePresenter::Show(Window window, const Surface& frame, POINT at, Clock::time_point now)
{
    if (frame.width <= 0 || frame.height <= 0) {
        return;
    }
    if (!ImageFits(frame) && sharedMemory_.Usable()) {
        image_.reset();
        image_ = SharedImage::Create(display_, visual_, frame.width, frame.height, sharedMemory_);
        if (!image_) {
            sharedMemory_.GiveUp();
        }
    }
    if (!image_ || !ImageFits(frame)) {
        image_.reset();
        PutPlain(window, frame, at);
        return;
    }
    image_->CopyFrom(frame);
    image_->Put(window, gc_, static_cast<int>(at.x), static_cast<int>(at.y));
    inFlight_ = true;
    putAt_ = now;
}

void FramePresenter::Repaint(Window window, const Surface& frame, POINT at, Clock::time_point now)
{
    if (ImageFits(frame)) {
        image_->Put(window, gc_, static_cast<int>(at.x), static_cast<int>(at.y));
        inFlight_ = true;
        putAt_ = now;
    } else {
        Show(window, frame, at, now);
    }
}

bool FramePresenter::TakeCompletion(const XEvent& event)
{
    if (!image_ || event.type != sharedMemory_.CompletionEventType() ||
        reinterpret_cast<const XShmCompletionEvent&>(event).shmseg != image_->Segment()) {
        return false;
    }
    inFlight_ = false;
    return true;
}

void FramePresenter::PutPlain(Window window, const Surface& frame, POINT at) const
{
    // An image header over the surface's own pixels: a BGRX word is the screen's pixel.
    XImage image{};
    image.width = frame.width;
    image.height = frame.height;
    image.xoffset = 0;
    image.format = ZPixmap;
    image.data = const_cast<char*>(reinterpret_cast<const char*>(frame.pixels.data()));
    image.byte_order = LSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = LSBFirst;
    image.bitmap_pad = 32;
    image.depth = 24;
    image.bytes_per_line = frame.width * 4;
    image.bits_per_pixel = 32;
    image.red_mask = 0xFF0000;
    image.green_mask = 0x00FF00;
    image.blue_mask = 0x0000FF;
    if (XInitImage(&image) == 0) {
        return;
    }
    XPutImage(display_, window, gc_, &image, 0, 0, static_cast<int>(at.x), static_cast<int>(at.y),
              static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height));
}

}  // namespace winlayer
