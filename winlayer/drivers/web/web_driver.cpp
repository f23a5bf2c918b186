/*
 * Joins the core and the page in both directions, for one window at a time. Calls from the core
 * change look_ under mutex_, and SendChangesLocked sends the page the parts that TakeChanges marks
 * as changed. The other way, a thread takes reports from ThePage().input, turns them into
 * UserReports for the shown window and sends them to the core. shown_ governs both: while it is
 * null reports are dropped, and changes to other windows are ignored.
 */
#include "drivers/web/web_driver.h"

#include <cstdint>
#include <system_error>
#include <vector>

#include "drivers/shown_text.h"
#include "drivers/user_reports.h"
#include "drivers/web/menu_json.h"
#include "drivers/web/page_calls.h"
#include "drivers/web/page_link.h"
#include "drivers/web/page_look.h"

namespace winlayer {
namespace {

// Expects a report that Known has let through, as the default case takes whatever is left for a
// key.
UserReport ToUserReport(const PageReport& report, HWND window)
{
    using Kind = UserReport::Kind;
    switch (report.kind) {
    case PageReport::FrameSize:
        return UserReport{Kind::FrameDragged, window, report.first, report.second};
    case PageReport::FrameMoved:
        return UserReport{Kind::CaptionDragged, window, report.first, report.second};
    case PageReport::Deactivated:
        return UserReport{Kind::Deactivated, window};
    case PageReport::Activated:
        return UserReport{Kind::Activated, window};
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
        // A MenuPointer report with 0, 1, 2, 0 becomes a press on item 2 of the pop-up of bar
        // entry 0.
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

bool Known(const PageReport& report)
{
    // Relies on FrameSize being the first and Activated the last of consecutive kinds; a kind
    // added after Activated is dropped until this range is widened.
    return report.kind >= PageReport::FrameSize && report.kind <= PageReport::Activated;
}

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
    // Queued before the driver is handed out, so the look precedes its messages about windows.
    page::ShowLook(PageLookJson(driver->MinimumWindowSize()));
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
    // Stop ends the wait in Take, without which join would hang. The thread uses this object's
    // members, so it must end before they go; it is not joinable if Open could not start it.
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
            // The handle is copied and the lock released before SendToCore, so the core is not
            // called with mutex_ held.
            std::lock_guard<std::mutex> hold(mutex_);
            window = shown_;
        }
        if (window != nullptr && Known(report)) {
            std::vector<UserReport> reports{ToUserReport(report, window)};
            SendToCore(reports);
        }
    }
}

// The caller holds mutex_, which also queues the messages in the order of the changes.
void WebDriver::SendChangesLocked()
{
    const LookChanges changed = look_.TakeChanges(sent_, sentVersions_);
    if (changed.placement) {
        page::ShowPlacement(sent_.placement);
    }
    if (changed.title) {
        page::ShowTitle(AnsiToUtf8(sent_.title));
    }
    if (changed.bar) {
        // Already JSON: MenuBarChanged stores the bar in that form.
        page::ShowMenu(sent_.bar);
    }
    if (changed.tracking) {
        page::ShowMenuTracking(sent_.tracking);
    }
}

void WebDriver::WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames)
{
    std::lock_guard<std::mutex> hold(mutex_);
    // The first window keeps the page until it is destroyed; one created meanwhile is not taken up
    // later.
    if (shown_ == nullptr) {
        shown_ = window;
        // All three start afresh, so that nothing of the previous window's look or versions is
        // carried into this one.
        look_ = LookRecord<std::string>{};
        sent_ = WindowLook<std::string>{};
        sentVersions_ = LookVersions{};
        // The page takes the newest frame on each of its animation frames.
        ThePage().frames.Show(frames);
    }
}

void WebDriver::WindowPlaced(HWND window, const Placement& placement)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (window == shown_) {
        look_.Place(placement);
        SendChangesLocked();
    }
}

void WebDriver::TitleChanged(HWND window, const std::string& title)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (window == shown_) {
        look_.SetTitle(title);
        SendChangesLocked();
    }
}

void WebDriver::MenuBarChanged(HWND window, const Menu& bar)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (window == shown_) {
        look_.SetBar(MenuJson(bar));
        SendChangesLocked();
    }
}

void WebDriver::MenuTrackingChanged(HWND window, const MenuTracking& tracking)
{
    std::lock_guard<std::mutex> hold(mutex_);
    if (window == shown_) {
        look_.Track(tracking);
        SendChangesLocked();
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
        // Done under the lock, as Show allows one call at a time. PageFrames keeps the mailbox
        // itself alive for a page call that may still be taking from it.
        ThePage().frames.Show(nullptr);
    }
    page::ShowDestroyed();
}

}  // namespace winlayer
