// The driver's connection to the X server: opening it, what the server offers, and errors.
#pragma once

#include <X11/Xlib.h>

#include <memory>

namespace winlayer {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// The atoms the driver uses, interned once.
struct Atoms {
    explicit Atoms(Display* display);
    Atom wmProtocols;
    Atom wmDeleteWindow;
    Atom netWmName;
    Atom utf8String;
    Atom netWmPid;
    Atom frameTaken;  // the driver's own: the event that says the server has taken a frame
};

// X protocol errors are not fatal here: requests on a window that has just gone (a frame on
// its way, a pop-up closing) fail harmlessly, while Xlib's default handler would end the
// program. Errors are counted per major request code instead, so that the driver can tell
// whether a request it made failed (XSync, then compare the counts). The handler is
// process-wide, as Xlib's is; installing it again changes nothing.
void InstallErrorCounter();
unsigned long ErrorCount(int majorOpcode);

}  // namespace winlayer
