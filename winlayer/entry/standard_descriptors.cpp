#include "entry/standard_descriptors.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace winlayer {

void OpenClosedStandardDescriptors()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
            continue;
        }
        // It takes the lowest free number, `fd` itself: the ones below it are open by now. Not
        // close-on-exec, as a standard descriptor is not.
        open("/dev/null", O_RDWR);
    }
}

}  // namespace winlayer
