// A display that shows nothing: it keeps what a screen would show of each window, for tests.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "user32/driver.h"

namespace winlayer {

// What the screen shows of one window.
struct ShownWindow {
    std::string title;
    RECT frame{};
    RECT client{};
    bool visible = false;
    bool minimized = false;
    Surface surface;  // the visible part of the client area, as last presented
    POINT surfaceOrigin{};
    MenuTracking menu;  // what the menu loop shows
};

class HeadlessDriver : public Driver {
public:
    explicit HeadlessDriver(SIZE screen = SIZE{1920, 1080}) : screen_(screen) {}

    SIZE ScreenSize() const override { return screen_; }
    void WindowCreated(HWND window) override;
    void WindowShown(HWND window, bool visible, bool minimized) override;
    void WindowPlaced(HWND window, const RECT& frame, const RECT& client) override;
    void TitleChanged(HWND window, const std::string& title) override;
    void SurfaceChanged(HWND window, const Surface& surface, POINT origin) override;
    void MenuTrackingChanged(HWND window, const MenuTracking& tracking) override;
    void WindowDestroyed(HWND window) override;

    // What the screen shows of the window now, its pixels copied; called with the layer lock
    // held, like the operations above.
    std::optional<ShownWindow> Snapshot(HWND window) const;
    // The same without the pixels, which cost nothing then.
    std::optional<ShownWindow> SnapshotWithoutPixels(HWND window) const;

private:
    // A window as the screen shows it. Its pixels are the window's own surface, shown by
    // reference, so nothing is copied a frame: the surface keeps the frame last presented
    // aside while it is drawn on (Surface::KeepPresented). The surface lives in the window's
    // record, which the core removes only after WindowDestroyed.
    struct Record {
        ShownWindow shown;  // all but the pixels
        const Surface* surface = nullptr;
    };

    SIZE screen_;
    std::map<HWND, Record> windows_;
};

}  // namespace winlayer
