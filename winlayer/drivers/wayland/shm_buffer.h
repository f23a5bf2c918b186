// A buffer of pixels shared with the compositor: anonymous memory (memfd) it maps as well,
// XRGB8888 (the BGRX words of a window's surface). The compositor reads it until it releases
// it, so a buffer is drawn on only while it is not busy.
#pragma once

#include <wayland-client.h>

#include <memory>
#include <span>

#include "drivers/pixel_menu/pixel_view.h"

namespace winlayer {

class ShmBuffer {
public:
    // A buffer of `width` x `height` pixels, or null when the memory cannot be had.
    static std::unique_ptr<ShmBuffer> Create(wl_shm* shm, int width, int height);
    ~ShmBuffer();
    ShmBuffer(const ShmBuffer&) = delete;
    ShmBuffer& operator=(const ShmBuffer&) = delete;

    wl_buffer* Buffer() const { return buffer_; }
    int Width() const { return view_.width; }
    int Height() const { return view_.height; }
    const PixelView& Pixels() const { return view_; }

    // Attached and committed: the compositor reads it until it says otherwise.
    void MarkBusy() { busy_ = true; }
    bool Busy() const { return busy_; }

private:
    ShmBuffer(wl_buffer* buffer, void* memory, std::size_t bytes, int width, int height);
    static const wl_buffer_listener kListener;

    wl_buffer* buffer_;
    void* memory_;
    std::size_t bytes_;
    PixelView view_;
    bool busy_ = false;
};

// A buffer of `width` x `height` among `buffers` that the compositor does not hold, made in a
// free place if need be; null while every one is the compositor's.
ShmBuffer* FreeBuffer(std::span<std::unique_ptr<ShmBuffer>> buffers, wl_shm* shm, int width, int height);

}  // namespace winlayer
