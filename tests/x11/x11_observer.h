// A second connection to the X server, through which the tests see and use the program's
// window as any other X client would.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Xlib's headers stay out of here: their macros (None, Bool, Status) break GoogleTest's.
struct _XDisplay;

namespace x11_tests {

using Window = unsigned long;  // an X window id (XID)

// How long a test waits for the program before it gives up: long, for a loaded machine.
inline constexpr std::chrono::milliseconds kPatience{20000};

// Polls `condition` until it holds or `timeout` passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kPatience);

class XObserver {
public:
    // $DISPLAY, or the display `name`.
    explicit XObserver(const char* name = nullptr);
    ~XObserver();
    XObserver(const XObserver&) = delete;
    XObserver& operator=(const XObserver&) = delete;

    bool Connected() const { return display_ != nullptr; }
    bool HasSharedMemory();  // whether the server offers MIT-SHM

    // The mapped top-level window whose _NET_WM_PID is `pid`, or 0.
    Window TopLevelOfProcess(long pid);
    // A mapped override-redirect top-level window (a pop-up menu), or 0.
    Window MappedPopup();

    std::string Utf8Title(Window window);  // _NET_WM_NAME
    std::string Name(Window window);       // WM_NAME
    // The window's size, or 0 x 0 when it is gone.
    std::pair<int, int> Size(Window window);
    // The window's pixels in the rectangle as 0xRRGGBB (channels of other widths than 8 bits
    // scaled to 8), rows top first; empty when unreadable (including a rectangle that reaches
    // outside the window).
    std::vector<std::uint32_t> Pixels(Window window, int x, int y, int width, int height);
    // The same as the screen's own pixel values, in its default visual's format.
    std::vector<std::uint32_t> RawPixels(Window window, int x, int y, int width, int height);
    int Depth();  // of the default visual

    // What a window manager or the user would do.
    void SendDeleteWindow(Window window);
    // A key typed on the keyboard, through XTest, with the window focused (as a window manager
    // focuses the window the user works in); Alt held down around it when `withAlt`.
    void TypeKey(Window window, unsigned long keysym, bool withAlt = false);
    void ClickAt(Window window, int x, int y);  // button 1, through XTest
    void MovePointerTo(Window window, int x, int y);
    void PressAt(Window window, int x, int y);  // button 1 down, through XTest
    void ReleaseButton();
    void ResizeTo(Window window, int width, int height);
    // What a window manager does to iconify a window and to restore it.
    void Unmap(Window window);
    void Map(Window window);

    _XDisplay* Display() { return display_; }

private:
    _XDisplay* display_;
};

}  // namespace x11_tests
