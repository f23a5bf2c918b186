#include "drivers/web/web_driver.h"

#include <cstdint>
#include <system_error>
#include <vector>

#include "drivers/shown_text.h"
#include "drivers/user_reports.h"
#include "drivers/web/menu_json.h"
#include "drivers/web/page_calls.h"
#include "drivers/web/page_link.h"

namespace winlayer {
namespace {

UserReport ToUserReport(const PageReport& report, HWND window)
{
    using Kind = UserReport::Kind;
    switch (report.kind) {
    case PageReport::FrameSize:
        return UserReport{Kind::FrameDragged, window, report.first, report.second};
    case PageReport::Minimize:
        return UserReport{Kind::Minimize, window};
    case PageReport::Restore:
        return UserReport{Kind::Restore, window};
    case PageReport::Close:
        return UserReport{Kind::Close, window};
    case PageReport::MenuPointer: {
        using input::MenuSpot;
        using input::PointerAction;
        UserReport pointer{Kind::MenuPointer, window};
        pointer.action = report.first == 0   ? PointerAction::Press
                         : report.first == 1 ? PointerAction::Release
                                             : PointerAction::Motion;
        const MenuSpot::Where where = report.second == 0   ? MenuSpot::Where::Bar
                                      : report.second == 1 ? MenuSpot::Where::Popup
                                                           : MenuSpot::Where::Outside;
        pointer.spot = where == MenuSpot::Where::Outside ? MenuSpot{} : MenuSpot{where, report.third, report.fourth};
        return pointer;
    }
    default:
        return UserReport{Kind::Key, window, report.first, 0, report.second != 0};
    }
}

bool Known(const PageReport& report) { return report.kind >= PageReport::FrameSize && report.kind <= PageReport::Key; }

}  // namespace

std::unique_ptr<WebDriver> WebDriver::Open(std::string& whyNot)
{
    // Win32 keeps the first 64 KiB of addresses for resource ids; a build that puts the
    // program's data there would see its strings taken for ids.
    static const char probe = 0;
    if (reinterpret_cast<std::uintptr_t>(&probe) < 0x10000) {
        whyNot = "the program's data lies in the first 64 KiB of memory (link with -sGLOBAL_BASE=65536)";
        return nullptr;
    }
    std::unique_ptr<WebDriver> driver(new WebDriver);
    try {
        driver->input_ = std::thread(&WebDriver::RunInput, driver.get());
    } catch (const std::system_error&) {
        whyNot = "the page's input thread cannot be started";
        return nullptr;
    }
    return driver;
}

WebDriver::~WebDriver()
{
    ThePage().input.Stop();
    if (input_.joinable()) {
        input_.join();
    }
}

void WebDriver::RunInput()
{
    PageReport report;
    while (ThePage().input.Take(report)) {
        HWND window = nullptr;
        {
            std::lock_guard<std::mutex> hold(mutex_);
            window = shown_;
        }
        if (window != nullptr && Known(report)) {
            SendToCore({ToUserReport(report, window)});
        }
    }
}

bool WebDriver::IsShown(HWND window)
{
    std::lock_guard<std::mutex> hold(mutex_);
    return window == shown_;
}

void WebDriver::WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (shown_ == nullptr) {
        shown_ = window;
        // The page takes the newest frame on each of its animation frames.
        ThePage().frames.Show(frames);
    }
}

void WebDriver::WindowShown(HWND window, bool visible, bool minimized)
{
    if (IsShown(window)) {
        page::ShowWindow(visible, minimized);
    }
}

void WebDriver::WindowPlaced(HWND window, const RECT& frame, const RECT& client)
{
    if (IsShown(window)) {
        page::ShowPlacement(frame, client);
    }
}

void WebDriver::TitleChanged(HWND window, const std::string& title)
{
    if (IsShown(window)) {
        page::ShowTitle(AnsiToUtf8(title));
    }
}

void WebDriver::MenuBarChanged(HWND window, const Menu& bar)
{
    if (IsShown(window)) {
        page::ShowMenu(MenuJson(bar));
    }
}

void WebDriver::MenuTrackingChanged(HWND window, const MenuTracking& tracking)
{
    if (IsShown(window)) {
        page::ShowMenuTracking(tracking);
    }
}

void WebDriver::WindowDestroyed(HWND window)
{
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (window != shown_) {
            return;
        }
        shown_ = nullptr;
        ThePage().frames.Show(nullptr);
    }
    page::ShowDestroyed();
}

}  // namespace winlayer
