/*
 * Collects reports in a list and later replays them to the core in the order they were added.
 * AddClientAreaReport merges neighbouring client area changes while the list is being built.
 * SendToCore stops at the first refusal and returns how many went before it, which tells the
 * caller where the unsent rest begins.
 */
#include "drivers/user_reports.h"

#include "user32/input.h"

namespace winlayer {

void AddClientAreaReport(std::vector<UserReport>& reports, HWND window, const input::ClientAreaSeen& seen)
{
    // Just the last report is a candidate, so a change is never moved ahead of another report that
    // lies between.
    if (!reports.empty() && reports.back().kind == UserReport::Kind::ClientArea && reports.back().window == window) {
        input::ClientAreaSeen& joined = reports.back().area;
        // Newer fields win and unset ones keep the earlier value: a position followed by a size
        // leaves one report holding both.
        joined.topLeft = seen.topLeft ? seen.topLeft : joined.topLeft;
        joined.size = seen.size ? seen.size : joined.size;
        joined.maximized = seen.maximized ? seen.maximized : joined.maximized;
        return;
    }
    UserReport report{UserReport::Kind::ClientArea, window};
    report.area = seen;
    reports.push_back(report);
}

std::size_t SendToCore(std::vector<UserReport>& reports)
{
    using Kind = UserReport::Kind;
    if (reports.empty()) {
        return 0;
    }
    std::size_t sent = 0;
    const input::ReportBatch batch;
    for (UserReport& report : reports) {
        // Kinds whose call gives no verdict leave this true and count as sent.
        bool taken = true;
        switch (report.kind) {
        case Kind::ClientArea: report.serial = input::ClientAreaChanged(report.window, report.area); break;
        case Kind::FrameDragged: taken = input::FrameDragged(report.window, report.first, report.second); break;
        case Kind::CaptionDragged: input::CaptionDragged(report.window, report.first, report.second); break;
        case Kind::Minimize: taken = input::MinimizeClicked(report.window); break;
        case Kind::Restore: taken = input::RestoreClicked(report.window); break;
        case Kind::Close: taken = input::CloseClicked(report.window); break;
        case Kind::MenuPointer: taken = input::MenuPointer(report.window, report.action, report.spot); break;
        case Kind::Key:
            taken = input::KeyPressed(report.window, static_cast<UINT>(report.first), report.withAlt);
            break;
        case Kind::Deactivated: input::WindowDeactivated(report.window); break;
        case Kind::Activated: input::WindowActivated(report.window); break;
        case Kind::Scale: input::ScaleChanged(report.window, report.scale); break;
        }
        // This break leaves the loop, not the switch. If the third of five is refused, the result
        // is 2.
        if (!taken) {
            break;
        }
        ++sent;
    }
    return sent;
}

}  // namespace winlayer
