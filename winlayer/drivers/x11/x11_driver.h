// A display on an X server: one top-level X window per Win32 window, framed and captioned by
// the window manager, with the menu bar drawn by the driver in a strip above the client area.
//
// The core's operations only record what to show, under the driver's mutex, and wake the
// driver's thread; that thread alone talks to the X server, never holding the mutex while it
// does: it applies the records, presents the newest client-area pixels (dropping frames it
// has no time for) and turns X events into the reports of user32/input.h. So neither the
// core nor the render thread ever waits for the X server.
//
// Frames go through MIT-SHM shared memory when the server offers it and can attach the
// driver's segments, else with XPutImage. WINLAYER_X11_NO_SHM=1 in the environment forces
// XPutImage (tests use it to cover that path on a server that has the extension). Either way
// a window has at most one frame on its way to the server, and is sent no more frames than
// the screen refreshes, converted to the screen's format (TrueColor of 16 or 32 bits). With
// XPutImage a frame goes in parts paced to the link (link_pacer.h), so that over a slow link
// the menu's drawing is not held up behind a whole frame.
#pragma once

#include <memory>
#include <string>

#include "user32/driver.h"

namespace winlayer {

class X11Driver : public Driver {
public:
    // A driver on the X display `displayName` (null: $DISPLAY), or null with the reason in
    // `whyNot` (one line, lower case) when it cannot be opened or its default visual is not
    // TrueColor of 16 or 32 bits a pixel.
    static std::unique_ptr<X11Driver> Open(const char* displayName = nullptr, std::string* whyNot = nullptr);
    ~X11Driver() override;
    X11Driver(const X11Driver&) = delete;
    X11Driver& operator=(const X11Driver&) = delete;

    SIZE ScreenSize() const override;
    void WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames) override;
    void WindowPlaced(HWND window, const Placement& placement) override;
    void TitleChanged(HWND window, const std::string& title) override;
    void MenuBarChanged(HWND window, const Menu& bar) override;
    void MenuTrackingChanged(HWND window, const MenuTracking& tracking) override;
    void FrameReady(HWND window) override;
    void WindowDestroyed(HWND window) override;
    void ProcessEnding() override;

    // Whether frames go to the server through shared memory (else with XPutImage). Any thread.
    bool PresentsThroughSharedMemory() const;

private:
    struct State;
    explicit X11Driver(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace winlayer
