/*
 * Starts an Xvfb as a child process and learns its display number over a pipe, so the constructor
 * returns only once the server has reported a number or closed its end. The display name doubles
 * as the success flag: while it is empty, the refresh rate call returns false at once. That call
 * opens its own short-lived connection, and the destructor ends the child.
 */
#include "own_xvfb.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace x11_tests {

OwnXvfb::OwnXvfb(int depth)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    const std::string screen = "1280x1024x" + std::to_string(depth);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        // The kill signal survives exec, so the server cannot outlive a crashed test. A parent
        // that died before this call sends none, hence the getppid check after it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() == parent) {
            // The server picks a free display number and writes it to the pipe once it listens.
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
        }
        // Skips the exit handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    // With the parent's write end open, read would never see end of file if the child failed to
    // start.
    close(fds[1]);
    char number[16] = {};
    std::size_t got = 0;
    while (got < sizeof number - 1) {
        const ssize_t n = read(fds[0], number + got, 1);
        if (n <= 0 || number[got] == '\n') {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    // Overwrites the newline, if one ended the loop: "99\n" leaves "99".
    number[got] = 0;
    close(fds[0]);
    if (got > 0) {
        display_ = std::string(":") + number;
    }
}

bool OwnXvfb::SetRefreshRate(double hertz) const
{
    ::Display* display = display_.empty() ? nullptr : XOpenDisplay(display_.c_str());
    if (display == nullptr) {
        return false;
    }
    const Window root = DefaultRootWindow(display);
    bool set = false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    XRRCrtcInfo* crtc = resources != nullptr && resources->ncrtc > 0 && resources->noutput > 0
                            ? XRRGetCrtcInfo(display, resources, resources->crtcs[0])
                            : nullptr;
    if (crtc != nullptr) {
        // Blanking as a monitor's timings have it; the dot clock gives the rate.
        const std::string name = "refresh-" + std::to_string(hertz);
        XRRModeInfo* mode = XRRAllocModeInfo(name.c_str(), static_cast<int>(name.size()));
        mode->width = crtc->width;
        mode->height = crtc->height;
        mode->hSyncStart = crtc->width + 16;
        mode->hSyncEnd = crtc->width + 48;
        mode->hTotal = crtc->width + 160;
        mode->vSyncStart = crtc->height + 3;
        mode->vSyncEnd = crtc->height + 6;
        mode->vTotal = crtc->height + 30;
        // At 60 Hz and 1280x1024: 60 * 1440 * 1054 = 91065600 pixels a second.
        mode->dotClock = static_cast<unsigned long>(hertz * mode->hTotal * mode->vTotal);
        const RRMode id = XRRCreateMode(display, root, mode);
        XRRFreeModeInfo(mode);
        // RandR accepts a mode on a CRTC only if its outputs list it.
        XRRAddOutputMode(display, resources->outputs[0], id);
        set = XRRSetCrtcConfig(display, resources, resources->crtcs[0], CurrentTime, crtc->x, crtc->y, id,
                               crtc->rotation, crtc->outputs, crtc->noutput) == Success;
        XRRFreeCrtcInfo(crtc);
    }
    if (resources != nullptr) {
        XRRFreeScreenResources(resources);
    }
    XCloseDisplay(display);
    return set;
}

OwnXvfb::~OwnXvfb()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Waits until the server is gone and leaves no zombie.
        waitpid(pid_, &status, 0);
    }
}

}  // namespace x11_tests
