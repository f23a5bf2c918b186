// The Wayland driver's state, shared by the files that make up the driver: the core's side
// (wayland_driver.cpp), the driver thread's loop (driver_loop.cpp), the windows' surfaces and
// roles (wayland_window.cpp, decorated_frame.cpp), the picture sent to the compositor
// (presenting.cpp), the seat's keys and pointer (seat_input.cpp, pointer_cursor.cpp) and the
// pop-up (menu_popup.cpp).
//
// Two kinds of state, never mixed: the core's requests (drivers/core_requests.h, which any
// thread may write under its mutex), and what only the driver thread touches (the Wayland
// objects and the connection itself). The driver thread holds the mutex only to take requests
// across, never while it talks to the compositor; frames it takes from the windows' mailboxes
// when the compositor asks for one.
#pragma once

#include <libdecor.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "drivers/core_requests.h"
#include "drivers/driver_thread.h"
#include "drivers/pixel_menu/pixel_menu_painter.h"
#include "drivers/user_reports.h"
#include "drivers/wayland/connection.h"
#include "drivers/wayland/wayland_driver.h"
#include "drivers/wayland/window_record.h"

namespace winlayer {

// The keyboard and the pointer of the compositor's seat, as far as the driver follows them.
struct SeatState {
    wl_keyboard* keyboard = nullptr;
    wl_pointer* pointer = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* keys = nullptr;
    wl_surface* keyboardFocus = nullptr;
    HWND keyboardWindow = nullptr;  // the window the keyboard was last on
    wl_surface* pointerFocus = nullptr;
    wl_cursor_theme* cursorTheme = nullptr;  // at cursorScale
    int cursorScale = 0;
    wl_surface* cursorSurface = nullptr;
    double pointerX = 0;  // in the focused surface, logical pixels
    double pointerY = 0;
    bool altAlone = false;  // Alt is down and no other key was pressed since
    // What a pop-up's grab needs: the serial of the input that opened it. Weston takes only the
    // newest key event's (the key that opened it may well have been let go by then) or the
    // newest button press's.
    std::uint32_t keySerial = 0;
    std::uint32_t pressSerial = 0;
    bool pointerLast = false;  // the newest input was the pointer's
    std::uint32_t GrabSerial() const { return pointerLast ? pressSerial : keySerial; }
    input::MenuSpot lastMotion{input::MenuSpot::Where::Outside, -2};
};

// The open pop-up: its surface, role and buffer, and which window's bar entry it belongs to.
struct PopupState {
    HWND owner = nullptr;
    int entry = -1;
    wl_surface* surface = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_popup* popup = nullptr;
    wp_viewport* viewport = nullptr;
    std::array<std::unique_ptr<ShmBuffer>, 2> buffers;
    bool configured = false;
};

struct WaylandDriver::State {
    State(std::unique_ptr<WaylandConnection> opened, std::unique_ptr<PixelMenuPainter> menuPainter);
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // ---- The driver thread ----
    void Loop();
    // Ends the program: the compositor went away.
    [[noreturn]] void ConnectionLost();
    // Takes what the core asked for into the windows' records, and the newest frame of each
    // window that can send one now.
    void TakeRequestsLocked();
    // Notes the serials the core gave the reports just made.
    void NoteReportSerials();
    void ApplyRequests();
    WaylandWindow* Find(HWND handle);
    WaylandWindow* FindBySurface(wl_surface* surface);
    // wayland_window.cpp
    void CreateRole(WaylandWindow& window);
    void DestroyRole(WaylandWindow& window);
    void ApplyTitle(WaylandWindow& window);
    void ApplyVisibility(WaylandWindow& window);
    void ApplyPlacement(WaylandWindow& window);
    // A configure the compositor sent, now in force: reports what differs from the core's look.
    void TakeConfigure(WaylandWindow& window, const Configure& configure);
    void UpdateScale(WaylandWindow& window);
    // decorated_frame.cpp
    void CreateDecoratedFrame(WaylandWindow& window);
    // Whether libdecor can frame windows here (made on first use).
    bool UseLibdecor();
    // Tells libdecor the content size the window is now shown at, when it changed.
    void FrameContent(WaylandWindow& window, libdecor_configuration* configuration = nullptr);
    // presenting.cpp
    bool CanSend(const WaylandWindow& window) const;
    void Present(WaylandWindow& window);
    void DrawStrip(WaylandWindow& window, int width, int height);
    // seat_input.cpp
    static const wl_seat_listener kSeatListener;
    void SeatCapabilities(std::uint32_t capabilities);
    void Keymap(std::uint32_t format, int fd, std::uint32_t size);
    void Key(std::uint32_t serial, std::uint32_t key, bool pressed);
    void PointerAt(wl_surface* surface, double x, double y);
    void PointerButton(std::uint32_t serial, std::uint32_t button, bool pressed);
    input::MenuSpot SpotAt(HWND handle, const WaylandWindow& window, wl_surface* surface, double x, double y) const;
    HWND FocusedWindow(wl_surface* surface) const;
    // pointer_cursor.cpp: the arrow, as the pointer enters one of the driver's surfaces.
    void ShowArrow(std::uint32_t serial, wl_surface* surface);
    // The window keys go to: the one whose surface (or frame) has the keyboard.
    HWND KeyboardWindow() const;
    // menu_popup.cpp
    static const xdg_popup_listener kPopupListener;
    static const xdg_surface_listener kPopupSurfaceListener;
    void ApplyMenuTracking(WaylandWindow& window);
    void OpenPopup(WaylandWindow& window, int entry);
    void ClosePopup();
    void DrawPopup();

    // Set up before the driver thread starts, constant after.
    std::unique_ptr<WaylandConnection> connection;
    std::unique_ptr<PixelMenuPainter> painter;  // its layout calls are safe from any thread
    SIZE screenSize{1920, 1080};                // the first output's, in logical pixels
    CoreRequests core;

    // The driver thread's.
    libdecor* decor = nullptr;  // made when the first window needs a frame drawn by the client
    bool decorTried = false;
    std::map<HWND, WaylandWindow> windows;
    SeatState seat;
    PopupState popup;
    std::vector<UserReport> reports;  // collected while the compositor's events are handled

    DriverThread thread;  // last: it goes first, while what it uses is still there
};

}  // namespace winlayer
