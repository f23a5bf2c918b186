/*
 * Shows a frame by one of two paths: copied into a shared segment and put whole, or cut into runs
 * of rows that go out as the pacer gives room. Show picks the path; on the plain one PutPlain
 * fills sending_, and SendParts moves its nextRow on through PutRows. Answers come in through
 * TakeCompletion, which clears segmentInFlight_ or credits the pacer, and ReadyBy is worked out
 * from that state. Show overwrites the segment or converted_, so a new frame must wait for Ready.
 */
#include "drivers/x11/frame_presenter.h"

#include <X11/Xutil.h>

#include <bit>

namespace winlayer {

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
    // Unsent rows are asked about first: sending_ still points at the pixels, even when the pacer
    // has nothing on its way.
    if (sending_.RowsLeft()) {
        return Clock::time_point::max();
    }
    if (pacer_.Busy()) {
        return pacer_.WaitUntil();
    }
    // The same patience as for a part's acknowledgement: the window went, or the put failed.
    return segmentInFlight_ ? segmentPutAt_ + LinkPacer::kLostAnswer : Clock::time_point::min();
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
    // An image serves one frame size only, so another size needs a new one, and the old is
    // released first. If that fails, shared memory is given up and this frame already goes the
    // plain way below.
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
    segmentInFlight_ = true;
    segmentPutAt_ = Clock::now();
}

void FramePresenter::Repaint(Window window, const Frame& frame, POINT at)
{
    // The segment still holds the pixels last copied into it, so they are put again without a
    // copy.
    if (ImageFits(frame)) {
        image_->Put(window, gc_, static_cast<int>(at.x), static_cast<int>(at.y));
        segmentInFlight_ = true;
        segmentPutAt_ = Clock::now();
    } else {
        Show(window, frame, at);
    }
}

bool FramePresenter::TakeCompletion(const XEvent& event)
{
    if (event.type == ClientMessage) {
        const XClientMessageEvent& message = event.xclient;
        if (message.message_type != frameTaken_ || message.format != 32 || message.window != sending_.window) {
            return false;
        }
        // A late answer, to parts already forgotten, has a lower number than those the pacer still
        // holds and changes nothing there.
        pacer_.Acknowledged(static_cast<std::uint64_t>(message.data.l[0]), Clock::now());
        return true;  // ours, if perhaps late
    }
    // The segment is compared too: a completion for one since replaced must not mark the present
    // one as finished.
    if (!image_ || event.type != sharedMemory_.CompletionEventType() ||
        reinterpret_cast<const XShmCompletionEvent&>(event).shmseg != image_->Segment()) {
        return false;
    }
    segmentInFlight_ = false;
    return true;
}

void FramePresenter::PutPlain(Window window, const Frame& frame, POINT at)
{
    // The frame's own pixels unless a BGRX word is not the screen's pixel: then converted
    // first, into a buffer that is kept, so a frame of the same size costs no allocation.
    const char* pixels = reinterpret_cast<const char*>(frame.pixels.data());
    const std::size_t width = static_cast<std::size_t>(frame.width);
    // Rows are rounded up to whole 32-bit words, to match bitmap_pad in PutRows: 5 pixels of 2
    // bytes are 10 bytes, (10 + 3) / 4 = 3 words, so 12 bytes a line.
    const std::size_t wordsPerRow = (width * static_cast<std::size_t>(format_.BytesPerPixel()) + 3) / 4;
    if (!format_.IsBgrx()) {
        converted_.resize(wordsPerRow * static_cast<std::size_t>(frame.height));
        for (int row = 0; row < frame.height; ++row) {
            format_.ConvertRow(frame.pixels.data() + static_cast<std::size_t>(row) * width, width,
                               converted_.data() + static_cast<std::size_t>(row) * wordsPerRow);
        }
        pixels = reinterpret_cast<const char*>(converted_.data());
    }
    sending_ = Sending{window, pixels, frame.width, frame.height, static_cast<int>(wordsPerRow * 4), at, 0};
    SendParts(Clock::now());
}

void FramePresenter::SendParts(Clock::time_point now)
{
    bool sent = false;
    // With 4000-byte rows, an idle pacer and its least budget of 32768, a part is 8192 / 4000 = 2
    // rows. After four parts 32000 bytes are on the way, another row would pass the budget, and
    // the loop stops.
    while (sending_.RowsLeft()) {
        const int rows = pacer_.RowsToSend(static_cast<std::size_t>(sending_.bytesPerLine),
                                           sending_.height - sending_.nextRow, now);
        if (rows == 0) {
            break;
        }
        // An image the server cannot take is given up whole.
        sending_.nextRow = PutRows(sending_.nextRow, rows) ? sending_.nextRow + rows : sending_.height;
        sent = true;
    }
    if (sent) {
        // Otherwise the puts could stay in Xlib's buffer and their answers would not come.
        XFlush(display_);
    }
}

FramePresenter::Clock::time_point FramePresenter::PartsDueBy(Clock::time_point now)
{
    if (!sending_.RowsLeft()) {
        return Clock::time_point::max();
    }
    // This only asks: nothing counts as on its way until Sent is called. With rows left, 0 means
    // that parts are unacknowledged, so WaitUntil gives a real time and not max().
    const int rows = pacer_.RowsToSend(static_cast<std::size_t>(sending_.bytesPerLine),
                                       sending_.height - sending_.nextRow, now);
    return rows > 0 ? now : pacer_.WaitUntil();
}

bool FramePresenter::PutRows(int first, int rows)
{
    XImage image{};
    image.width = sending_.width;
    image.height = rows;
    image.xoffset = 0;
    image.format = ZPixmap;
    // The data starts at row `first`, so XPutImage reads from row 0 and `first` is added to the
    // target's y instead. Xlib only reads these pixels, hence the cast.
    image.data = const_cast<char*>(sending_.pixels + static_cast<std::ptrdiff_t>(first) * sending_.bytesPerLine);
    image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    image.bitmap_unit = 32;
    image.bitmap_bit_order = image.byte_order;
    image.bitmap_pad = 32;
    image.depth = format_.Depth();
    image.bytes_per_line = sending_.bytesPerLine;
    image.bits_per_pixel = format_.BitsPerPixel();
    image.red_mask = format_.RedMask();
    image.green_mask = format_.GreenMask();
    image.blue_mask = format_.BlueMask();
    if (XInitImage(&image) == 0) {
        return false;
    }
    XPutImage(display_, sending_.window, gc_, &image, 0, 0, static_cast<int>(sending_.at.x),
              static_cast<int>(sending_.at.y) + first, static_cast<unsigned>(sending_.width),
              static_cast<unsigned>(rows));
    // With no event mask the server sends the event to the client that made the window: us,
    // after it has handled the requests before it.
    const std::size_t bytes = static_cast<std::size_t>(rows) * static_cast<std::size_t>(sending_.bytesPerLine);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = sending_.window;
    event.xclient.message_type = frameTaken_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(pacer_.Sent(bytes, Clock::now()));
    XSendEvent(display_, sending_.window, False, NoEventMask, &event);
    return true;
}

}  // namespace winlayer
