// The display of a web page: the program's window drawn by page/plasma.js as an HTML frame
// around a canvas. The core's calls are sent on to the page without waiting; the page takes the
// newest frame from the window's frame mailbox on its animation frames; the page's reports come
// back through a ring that the driver's input thread turns into reports to the core.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "drivers/window_look.h"
#include "user32/driver.h"

namespace winlayer {

class WebDriver : public Driver {
public:
    // Null, with `whyNot` set, when the page cannot be shown.
    static std::unique_ptr<WebDriver> Open(std::string& whyNot);
    ~WebDriver() override;

    void WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames) override;
    void WindowPlaced(HWND window, const Placement& placement) override;
    void TitleChanged(HWND window, const std::string& title) override;
    void MenuBarChanged(HWND window, const Menu& bar) override;
    void MenuTrackingChanged(HWND window, const MenuTracking& tracking) override;
    void WindowDestroyed(HWND window) override;

private:
    WebDriver() = default;
    void RunInput();
    // Sends the page what changed of the shown window's look since it was last sent.
    void SendChangesLocked();

    std::mutex mutex_;
    HWND shown_ = nullptr;  // the window the page shows: the first one created; guarded by mutex_
    // The bar as the page's JSON (drivers/web/menu_json.h). Guarded by mutex_.
    LookRecord<std::string> look_;
    WindowLook<std::string> sent_;  // what the page has been sent
    LookVersions sentVersions_;
    std::thread input_;
};

}  // namespace winlayer
