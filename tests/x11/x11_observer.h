// A second connection to the X server, through which the tests see and use the program's
// window as any other X client would.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Xlib's headers stay out of here: their macros (None, Bool, Status) break GoogleTest's.
struct _XDisplay;

namespace x11_tests {

using Window = unsigned long;  // an X window id (XID)

// How long a test waits for the program before it gives up: long, for a loaded machine.
inline constexpr std::chrono::milliseconds kPatience{20000};

// Polls `condition`, every `interval`, until it holds or `timeout` passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = kPatience,
             std::chrono::milliseconds interval = std::chrono::milliseconds(20));

class XObserver {
public:
    // $DISPLAY, or the display `name`.
    explicit XObserver(const char* name = nullptr);
    ~XObserver();
    XObserver(const XObserver&) = delete;
    XObserver& operator=(const XObserver&) = delete;

    bool Connected() const { return display_ != nullptr; }
    bool HasSharedMemory();  // whether the server offers MIT-SHM

    // The mapped client window whose _NET_WM_PID is `pid` (inside a window manager's frame, if
    // one has reparented it), or 0.
    Window TopLevelOfProcess(long pid);
    // A mapped override-redirect top-level window (a pop-up menu), or 0.
    Window MappedPopup();

    // Whether a window manager runs on the screen (owns the WM_S0 selection).
    bool WindowManagerRunning();
    // The window the window manager says is active (_NET_ACTIVE_WINDOW), or 0.
    Window ActiveWindow();

    std::string Utf8Title(Window window);  // _NET_WM_NAME
    std::string Name(Window window);       // WM_NAME
    // The window's size, or 0 x 0 when it is gone.
    std::pair<int, int> Size(Window window);
    struct Placement {
        int x = 0;  // root coordinates
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Placement&) const = default;
    };
    // Where the window is on the screen and its size, read from the server; nothing when it is gone.
    std::optional<Placement> PlacementOf(Window window);
    // _NET_FRAME_EXTENTS: left, right, top, bottom; empty when the window has none.
    std::vector<long> FrameExtents(Window window);
    // WM_STATE's state, as the window manager sets it: 1 normal, 3 iconic; 0 when it has none.
    long WmState(Window window);
    // The buttons the window manager draws in the window's frame above it (mapped square
    // windows in its title strip), left to right; none without a window manager.
    std::vector<Window> FrameButtons(Window window);
    // WM_CLASS's two strings, instance and class; WM_CLIENT_MACHINE; _NET_WM_PID (-1 if none).
    std::pair<std::string, std::string> ClassHint(Window window);
    std::string ClientMachine(Window window);
    long Pid(Window window);
    // The width x height of every image in _NET_WM_ICON, with the image's ARGB pixels.
    struct Icon {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
    };
    std::vector<Icon> Icons(Window window);
    // The window's pixels in the rectangle as 0xRRGGBB (channels of other widths than 8 bits
    // scaled to 8), rows top first; empty when unreadable (including a rectangle that reaches
    // outside the window).
    std::vector<std::uint32_t> Pixels(Window window, int x, int y, int width, int height);
    // The same as the screen's own pixel values, in its default visual's format.
    std::vector<std::uint32_t> RawPixels(Window window, int x, int y, int width, int height);
    int Depth();  // of the default visual
    // The root window (its pixels are the screen's) and the screen's size.
    Window Root();
    std::pair<int, int> ScreenSize();

    // What a window manager or the user would do.
    void SendDeleteWindow(Window window);
    // A key typed on the keyboard, through XTest, with the window focused (as a window manager
    // focuses the window the user works in); Alt held down around it when `withAlt`.
    void TypeKey(Window window, unsigned long keysym, bool withAlt = false);
    // A key typed wherever the keyboard's focus is now, Alt held down around it when `withAlt`.
    void TypeKeyAsFocused(unsigned long keysym, bool withAlt = false);
    // The keyboard's focus follows the pointer, as on a server without a window manager.
    void FocusFollowsPointer();
    // Another program's window, mapped (and framed, under a window manager), or 0.
    Window OpenOtherWindow();
    // The window made the active one, as a task bar does: through the window manager
    // (_NET_ACTIVE_WINDOW) when one runs, else by giving it the keyboard's focus.
    void Activate(Window window);
    // Covers the window with another and takes that away again: the window's pixels as the
    // server shows them at once, before its program can draw anything (its background).
    std::vector<std::uint32_t> PixelsUncovered(Window window);
    // The key typed `times` times over, as fast as the server takes it (a program typing at
    // the display), then Escape once; returns once the server has taken them all.
    void FloodWithKeyThenEscape(Window window, unsigned long keysym, long times);
    void ClickAt(Window window, int x, int y);  // button 1, through XTest
    void MovePointerTo(Window window, int x, int y);
    void PressAt(Window window, int x, int y);  // button 1 down, through XTest
    void ReleaseButton();
    void ResizeTo(Window window, int width, int height);
    // The user moves the window so that its outer frame's top-left corner is at (x, y): through
    // the window manager (_NET_MOVERESIZE_WINDOW) when one runs, else the window itself.
    void MoveFrameTo(Window window, int x, int y);
    // The user maximises the window through the window manager (_NET_WM_STATE), or takes that
    // back.
    void Maximize(Window window, bool maximized = true);
    // What a window manager does to iconify a window and to restore it.
    void Unmap(Window window);
    void Map(Window window);
    // What a task bar does to bring a window back: asks the window manager to activate it, and
    // maps it.
    void RestoreAsTaskBarDoes(Window window);

    _XDisplay* Display() { return display_; }

private:
    _XDisplay* display_;
};

}  // namespace x11_tests
