// Wakes a display driver's thread out of poll(), from any thread.
#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace winlayer {

class WakeEvent {
public:
    WakeEvent() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~WakeEvent()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    bool Ok() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    void Wake() const
    {
        const std::uint64_t one = 1;
        if (write(fd_, &one, sizeof one) < 0) {
            // The counter is full: the thread has been woken already.
        }
    }
    void Drain() const
    {
        std::uint64_t count = 0;
        if (read(fd_, &count, sizeof count) < 0) {
            // Nothing to drain.
        }
    }

private:
    int fd_;
};

}  // namespace winlayer
