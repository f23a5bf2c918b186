#include "drivers/x11/frame_presenter.h"

#include <X11/Xutil.h>

#include <bit>

namespace winlayer {
namespace {

// An answer that has not come by then never will (the window went, or the request failed):
// the presenter is free again. Long enough for a whole frame over a slow link.
constexpr std::chrono::milliseconds kLostAnswer{1000};

}  // namespace

FramePresenter::FramePresenter(Display* display, Visual* visual, const PixelFormat& format, GC gc,
                               SharedMemorySupport& sharedMemory, Atom frameTaken)
    : display_(display),
      visual_(visual),
      format_(format),
      gc_(gc),
      sharedMemory_(sharedMemory),
      frameTaken_(frameTaken)
{
}

FramePresenter::Clock::time_point FramePresenter::ReadyBy() const
{
    return inFlight_ ? putAt_ + kLostAnswer : Clock::time_point::min();
}

bool FramePresenter::ImageFits(const Frame& frame) const
{
    return image_ && image_->Width() == frame.width && image_->Height() == frame.height;
}

void FramePresenter::Show(Window window, const Frame& frame, POINT at)
{
    if (frame.width <= 0 || frame.height <= 0) {
        return;
    }
    if (!ImageFits(frame) && sharedMemory_.Usable()) {
        image_.reset();
        image_ = SharedImage::Create(display_, visual_, format_, frame.width, frame.height, sharedMemory_);
        if (!image_) {
            sharedMemory_.GiveUp();
        }
    }
    if (!image_ || !ImageFits(frame)) {
        image_.reset();
        PutPlain(window, frame, at);
        return;
    }
    image_->CopyFrom(frame, format_);
    image_->Put(window, gc_, static_cast<int>(at.x), static_cast<int>(at.y));
    inFlight_ = true;
    awaitingPut_ = false;
    putAt_ = Clock::now();
}

void FramePresenter::Repaint(Window window, const Frame& frame, POINT at)
{
    if (ImageFits(frame)) {
        image_->Put(window, gc_, static_cast<int>(at.x), static_cast<int>(at.y));
        inFlight_ = true;
        awaitingPut_ = false;
        putAt_ = Clock::now();
    } else {
        Show(window, frame, at);
    }
}

bool FramePresenter::TakeCompletion(const XEvent& event)
{
    if (event.type == ClientMessage) {
        const XClientMessageEvent& message = event.xclient;
        if (message.message_type != frameTaken_ || message.format != 32) {
            return false;
        }
        if (message.window != awaitedWindow_) {
            return false;
        }
        if (awaitingPut_ && message.data.l[0] == putsSent_) {
            inFlight_ = false;
        }
        return true;  // ours, if perhaps late
    }
    if (!image_ || event.type != sharedMemory_.CompletionEventType() ||
        reinterpret_cast<const XShmCompletionEvent&>(event).shmseg != image_->Segment()) {
        return false;
    }
    inFlight_ = false;
    return true;
}

void FramePresenter::AwaitServer(Window window)
{
    // With no event mask the server sends the event to the client that made the window: us,
    // after it has handled the requests before it.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = frameTaken_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = ++putsSent_;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
    inFlight_ = true;
    awaitingPut_ = true;
    awaitedWindow_ = window;
    putAt_ = Clock::now();
}

void FramePresenter::PutPlain(Window window, const Frame& frame, POINT at)
{
    // An image header over the frame's pixels, converted first unless a BGRX word is already
    // the screen's pixel. The buffer is kept, so a frame of the same size costs no allocation.
    const char* pixels = reinterpret_cast<const char*>(frame.pixels.data());
    const std::size_t width = static_cast<std::size_t>(frame.width);
    const std::size_t wordsPerRow = (width * static_cast<std::size_t>(format_.BytesPerPixel()) + 3) / 4;
    if (!format_.IsBgrx()) {
        converted_.resize(wordsPerRow * static_cast<std::size_t>(frame.height));
        for (int row = 0; row < frame.height; ++row) {
            format_.ConvertRow(frame.pixels.data() + static_cast<std::size_t>(row) * width, width,
                               converted_.data() + static_cast<std::size_t>(row) * wordsPerRow);
        }
        pixels = reinterpret_cast<const char*>(converted_.data());
    }
    XImage image{};
    image.width = frame.width;
    image.height = frame.height;
    image.xoffset = 0;
    image.format = ZPixmap;
    image.data = const_cast<char*>(pixels);
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = format_.Depth();
    image.bytes_per_line = static_cast<int>(wordsPerRow * 4);
    image.bits_per_pixel = format_.BitsPerPixel();
    image.red_mask = format_.RedMask();
    image.green_mask = format_.GreenMask();
    image.blue_mask = format_.BlueMask();
    if (XInitImage(&image) == 0) {
        return;
    }
    XPutImage(display_, window, gc_, &image, 0, 0, static_cast<int>(at.x), static_cast<int>(at.y),
              static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height));
    AwaitServer(window);
}

}  // namespace winlayer
