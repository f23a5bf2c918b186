#include "drivers/x11/shared_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>

#include "drivers/x11/x_connection.h"

namespace winlayer {

SharedMemorySupport::SharedMemorySupport(Display* display, bool wanted)
{
    int firstEvent = 0;
    int firstError = 0;
    if (!wanted || XShmQueryExtension(display) == False ||
        XQueryExtension(display, "MIT-SHM", &opcode_, &firstEvent, &firstError) == False) {
        return;
    }
    completionType_ = XShmGetEventBase(display) + ShmCompletion;
    usable_.store(true, std::memory_order_relaxed);
}

std::unique_ptr<SharedImage> SharedImage::Create(Display* display, Visual* visual, const PixelFormat& format,
                                                 int width, int height, const SharedMemorySupport& support)
{
    // Each early return leaves a partly made image, which the destructor takes apart.
    std::unique_ptr<SharedImage> shared(new SharedImage(display));
    XShmSegmentInfo& info = shared->info_;
    info.shmid = -1;
    info.shmaddr = nullptr;
    shared->image_ = XShmCreateImage(display, visual, static_cast<unsigned>(format.Depth()), ZPixmap, nullptr, &info,
                                     static_cast<unsigned>(width), static_cast<unsigned>(height));
    XImage* image = shared->image_;
    if (image == nullptr || image->bits_per_pixel != format.BitsPerPixel() ||
        image->byte_order != (std::endian::native == std::endian::little ? LSBFirst : MSBFirst)) {
        return nullptr;
    }
    const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (info.shmid < 0) {
        return nullptr;
    }
    void* address = shmat(info.shmid, nullptr, 0);
    // Marked for removal at once, so that it goes away with the last detach even if this
    // process dies; our attachment and the server's keep it alive until then.
    shmctl(info.shmid, IPC_RMID, nullptr);
    if (address == reinterpret_cast<void*>(-1)) {
        return nullptr;
    }
    info.shmaddr = image->data = static_cast<char*>(address);
    info.readOnly = False;
    // The attachment fails asynchronously (a server on another machine cannot see the
    // segment): the error, if any, has arrived once XSync returns.
    const unsigned long errorsBefore = ErrorCount(support.Opcode());
    shared->attached_ = XShmAttach(display, &info) != False;
    XSync(display, False);
    if (!shared->attached_ || ErrorCount(support.Opcode()) != errorsBefore) {
        return nullptr;
    }
    return shared;
}

SharedImage::~SharedImage()
{
    if (attached_) {
        XShmDetach(display_, &info_);
        // The server handles requests in order: once it has answered this, it has finished
        // every put of the segment and let go of it.
        XSync(display_, False);
    }
    if (info_.shmaddr != nullptr) {
        shmdt(info_.shmaddr);
    }
    if (image_ != nullptr) {
        image_->data = nullptr;  // the segment's, not Xlib's to free
        XDestroyImage(image_);
    }
}

void SharedImage::CopyFrom(const Frame& frame, const PixelFormat& format)
{
    const std::size_t width = static_cast<std::size_t>(frame.width);
    for (int row = 0; row < frame.height; ++row) {
        format.ConvertRow(frame.pixels.data() + static_cast<std::size_t>(row) * width, width,
                          image_->data + static_cast<std::ptrdiff_t>(row) * image_->bytes_per_line);
    }
}

void SharedImage::Put(Window window, GC gc, int x, int y)
{
    XShmPutImage(display_, window, gc, image_, 0, 0, x, y, static_cast<unsigned>(image_->width),
                 static_cast<unsigned>(image_->height), True);
}

}  // namespace winlayer
