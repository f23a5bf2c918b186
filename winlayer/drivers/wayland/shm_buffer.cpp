/*
 * Makes pixel buffers in memory shared with the compositor and hands out those it is not reading.
 * FreeBuffer prefers an idle buffer of the right size and calls Create only when there is none.
 * The caller must call MarkBusy on committing a buffer; the compositor's release event clears the
 * flag, and until then FreeBuffer passes the buffer over.
 */
#include "drivers/wayland/shm_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace winlayer {

const wl_buffer_listener ShmBuffer::kListener = {
    .release = [](void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy_ = false; },
};

std::unique_ptr<ShmBuffer> ShmBuffer::Create(wl_shm* shm, int width, int height)
{
    // A pool is at most 2 GiB, its size being a 32-bit number.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height * 4 > INT32_MAX) {
        return nullptr;
    }
    // Four bytes a pixel: 1920 x 1080 gives a stride of 7680 and 8294400 bytes.
    const int stride = width * 4;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    const int fd = memfd_create("plasma-frame", MFD_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    void* memory = MAP_FAILED;
    // A new memfd is empty and must be given its size before its pages can be used.
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0) {
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, width, height, stride, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory; the pool and the descriptor are no longer needed.
    wl_shm_pool_destroy(pool);
    close(fd);
    return std::unique_ptr<ShmBuffer>(new ShmBuffer(buffer, memory, bytes, width, height));
}

ShmBuffer::ShmBuffer(wl_buffer* buffer, void* memory, std::size_t bytes, int width, int height)
    : buffer_(buffer), memory_(memory), bytes_(bytes), view_{static_cast<std::uint32_t*>(memory), width, height, width}
{
    // The listener keeps this object's address, so the object must stay where it is; it cannot be
    // copied.
    wl_buffer_add_listener(buffer_, &kListener, this);
}

ShmBuffer::~ShmBuffer()
{
    wl_buffer_destroy(buffer_);
    munmap(memory_, bytes_);
}

ShmBuffer* FreeBuffer(std::span<std::unique_ptr<ShmBuffer>> buffers, wl_shm* shm, int width, int height)
{
    for (auto& buffer : buffers) {
        if (buffer && !buffer->Busy() && buffer->Width() == width && buffer->Height() == height) {
            return buffer.get();
        }
    }
    // An idle buffer of another size is destroyed and replaced here. If Create fails, the place is
    // left empty and the result is null.
    for (auto& buffer : buffers) {
        if (!buffer || !buffer->Busy()) {
            buffer = ShmBuffer::Create(shm, width, height);
            return buffer.get();
        }
    }
    return nullptr;
}

}  // namespace winlayer
