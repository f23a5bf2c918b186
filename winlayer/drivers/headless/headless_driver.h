// A display that shows nothing: it keeps what a screen would show of each window, for tests.
#pragma once

#include <map>
#include <memory>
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
    Frame picture;      // the visible part of the client area, as last published
    MenuTracking menu;  // what the menu loop shows
};

class HeadlessDriver : public Driver {
public:
    explicit HeadlessDriver(SIZE screen = SIZE{1920, 1080}) : screen_(screen) {}

    SIZE ScreenSize() const override { return screen_; }
    void WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames) override;
    void WindowPlaced(HWND window, const Placement& placement) override;
    void TitleChanged(HWND window, const std::string& title) override;
    void MenuTrackingChanged(HWND window, const MenuTracking& tracking) override;
    void WindowDestroyed(HWND window) override;

    // What the screen shows of the window now, its pixels copied (the newest frame taken from
    // its mailbox); called with the layer lock held, like the operations above.
    std::optional<ShownWindow> Snapshot(HWND window);
    // The same without the pixels, which cost nothing then.
    std::optional<ShownWindow> SnapshotWithoutPixels(HWND window) const;

private:
    // A window as the screen shows it. Its frames are taken from the mailbox only when a
    // snapshot asks for them, so showing costs the program nothing a frame.
    struct Record {
        ShownWindow shown;  // all but the picture
        std::shared_ptr<FrameMailbox> frames;
        const Frame* taken = nullptr;  // the frame taken last, the mailbox's until the next take
    };

    SIZE screen_;
    std::map<HWND, Record> windows_;
};

}  // namespace winlayer
