// A Wayland compositor of the test's own, for the real program to show its window on, with
// what a user does to that window and what the tests read back of it:
// - weston 10 on an X server of its own (its x11 backend, which gives its seat a keyboard and a
//   pointer driven through XTest; the headless backend has no seat at all), frames drawn by
//   libdecor as it offers no server-side ones; the window read from weston's scene graph
//   (weston-debug) and the screen from the X server;
// - sway, headless (wlroots' pixman renderer), as an unprivileged user (it refuses root), with
//   server-side frames; the window read through swaymsg, keys typed with wtype, a virtual
//   pointer of the test's own, the screen taken by grim.
// Each at an output scale of 1 or 2. Coordinates are the compositor's logical ones.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wayland_tests {

enum class CompositorKind { Weston, Sway };

// What the compositor shows of the program's toplevel.
struct Toplevel {
    std::string title;
    std::string appId;
    int x = 0;  // the client area with the menu bar, without the frame; logical pixels
    int y = 0;
    int width = 0;
    int height = 0;
};

// The screen, in device pixels, 0xRRGGBB, rows top first.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class CompositorSession {
public:
    CompositorSession(CompositorKind kind, int scale);
    ~CompositorSession();
    CompositorSession(const CompositorSession&) = delete;
    CompositorSession& operator=(const CompositorSession&) = delete;

    // Whether it runs; why not, when it does not.
    bool Running() const { return pid_ > 0 && why_.empty(); }
    const std::string& WhyNot() const { return why_; }
    CompositorKind Kind() const { return kind_; }
    int Scale() const { return scale_; }

    // What a client needs to reach the compositor ("NAME=value"), with X11 out of its way.
    std::vector<std::string> ClientEnvironment() const;

    // The toplevel whose app id is "plasma", if one is shown.
    std::optional<Toplevel> FindPlasma() const;
    // The screen, or one output of sway's by its name, at its own scale.
    Screenshot Capture(const std::string& output = "") const;
    // A command to sway, as swaymsg gives it.
    void SwayCommand(const std::string& command);

    // Keys by their keysym names ("F10", "Down", "Escape"); `withAlt` holds Alt around it.
    void Key(const std::string& name, bool withAlt = false);
    void MovePointer(int x, int y);
    void Click(int x, int y);
    // The compositor sizes the program's window (its client area with the menu bar) to about
    // `width` x `height`: sway as told, weston as a drag of its own resizing binding.
    void Resize(const Toplevel& window, int width, int height);
    // The compositor's way of closing the window: swaymsg kill, the frame's close button.
    void Close(const Toplevel& window);
    // Ends the compositor at once, as a crash does.
    void Kill();

private:
    struct XSide;
    void StartWeston();
    void StartSway();
    bool WaitForSocket();
    std::string SocketName() const;
    void PointWestonAt(int x, int y);
    std::string Run(const std::string& command) const;  // its standard output

    CompositorKind kind_;
    int scale_;
    std::string why_;
    pid_t pid_ = -1;
    std::string runtimeDir_;
    std::string socket_;
    std::unique_ptr<XSide> x_;  // weston's X server, and the connection the tests use on it
    struct VirtualPointer;
    std::unique_ptr<VirtualPointer> pointer_;  // sway's
};

// The logical size of the compositor's output the tests use.
inline constexpr int kOutputWidth = 640;
inline constexpr int kOutputHeight = 480;

}  // namespace wayland_tests
