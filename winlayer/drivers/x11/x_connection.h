// The driver's connection to the X server and what is fixed for it: the display and its screen,
// the atoms, the pixel format, and what draws on it; and how X errors are counted.
#pragma once

#include <X11/Xlib.h>

#include <windows.h>

#include <chrono>
#include <memory>
#include <vector>

#include "drivers/x11/menu_view.h"
#include "drivers/x11/pixel_format.h"
#include "drivers/x11/shared_image.h"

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
    Atom netWmIcon;
    Atom netFrameExtents;
    Atom netRequestFrameExtents;
    Atom netWmState;
    Atom netWmStateMaximizedVert;
    Atom netWmStateMaximizedHorz;
    Atom frameTaken;  // the driver's own: the event that says the server has taken a frame
};

// Made before the driver's thread starts and constant after (but for giving up shared memory,
// which any thread may read); the driver's thread alone talks to the server through it.
struct XConnection {
    XConnection(DisplayPtr opened, const PixelFormat& screenFormat, bool sharedMemoryWanted);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Whether a window manager runs on the screen (owns its WM_Sn selection).
    bool WindowManagerRunning() const;
    // A window property of 32-bit items (Xlib hands them over as longs); empty when unreadable.
    std::vector<long> LongProperty(Window xid, Atom property, Atom type, long most) const;
    // Asks the window manager something about `xid`, as EWMH has clients ask: a client message
    // of `type` with up to four items, sent to the root window.
    void AskWindowManager(Window xid, Atom type, long first = 0, long second = 0, long third = 0,
                          long fourth = 0) const;

    DisplayPtr display;  // first: closed last
    int screen;
    Window root;
    Visual* visual;
    PixelFormat format;  // the default visual's
    // The screen's pixels to one of the program's (drivers/x11/screen_scale.h): the X side is in
    // the screen's pixels, the core's side in logical ones.
    double scale;
    SIZE screenSize;  // logical
    // The most often a window's pixels are presented: the screen's refresh. Frames that come
    // quicker replace each other, so the program's own rate is never limited by the display.
    std::chrono::nanoseconds presentInterval;
    Atoms atoms;
    Atom wmSelection;  // WM_Sn: owned by the screen's window manager, when there is one
    GC imageGc;
    std::unique_ptr<MenuPainter> painter;  // its layout calls are safe from any thread
    SharedMemorySupport sharedMemory;
};

// X protocol errors are not fatal here: requests on a window that has just gone (a frame on
// its way, a pop-up closing) fail harmlessly, while Xlib's default handler would end the
// program. Errors are counted per major request code instead, so that the driver can tell
// whether a request it made failed (XSync, then compare the counts). The handler is
// process-wide, as Xlib's is; installing it again changes nothing.
void InstallErrorCounter();
unsigned long ErrorCount(int majorOpcode);

}  // namespace winlayer
