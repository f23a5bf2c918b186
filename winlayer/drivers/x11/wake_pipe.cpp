/*
 * Wake makes the pipe readable, which ends the poll(), and Drain empties it so the next poll() can
 * sleep.
 */
#include "drivers/x11/wake_pipe.h"

#include <fcntl.h>
#include <unistd.h>

namespace winlayer {

WakePipe::WakePipe()
{
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Ok and the destructor both test for this -1.
        fds_[0] = fds_[1] = -1;
    }
}

WakePipe::~WakePipe()
{
    for (const int fd : fds_) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void WakePipe::Wake() const
{
    const char byte = 1;
    if (write(fds_[1], &byte, 1) < 0) {
        // Full: the thread is awake already.
    }
}

void WakePipe::Drain() const
{
    char bytes[64];
    // Non-blocking, so an empty pipe ends the loop.
    while (read(fds_[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace winlayer
