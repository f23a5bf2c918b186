#include "drivers/user_reports.h"

#include "user32/input.h"

namespace winlayer {

void AddClientAreaReport(std::vector<UserReport>& reports, HWND window, const input::ClientAreaSeen& seen)
{
    if (!reports.empty() && reports.back().kind == UserReport::Kind::ClientArea && reports.back().window == window) {
        input::ClientAreaSeen& joined = reports.back().area;
        joined.topLeft = seen.topLeft ? seen.topLeft : joined.topLeft;
        joined.size = seen.size ? seen.size : joined.size;
        joined.maximized = seen.maximized ? seen.maximized : joined.maximized;
        return;
    }
    UserReport report{UserReport::Kind::ClientArea, window};
    report.area = seen;
    reports.push_back(report);
}

void SendToCore(std::vector<UserReport>& reports)
{
    using Kind = UserReport::Kind;
    for (UserReport& report : reports) {
        switch (report.kind) {
        case Kind::ClientArea: report.serial = input::ClientAreaChanged(report.window, report.area); break;
        case Kind::FrameDragged: input::FrameDragged(report.window, report.first, report.second); break;
        case Kind::CaptionDragged: input::CaptionDragged(report.window, report.first, report.second); break;
        case Kind::Minimize: input::MinimizeClicked(report.window); break;
        case Kind::Restore: input::RestoreClicked(report.window); break;
        case Kind::Close: input::CloseClicked(report.window); break;
        case Kind::MenuPointer: input::MenuPointer(report.window, report.action, report.spot); break;
        case Kind::Key: input::KeyPressed(report.window, static_cast<UINT>(report.first), report.withAlt); break;
        case Kind::Deactivated: input::WindowDeactivated(report.window); break;
        case Kind::Activated: input::WindowActivated(report.window); break;
        case Kind::Scale: input::ScaleChanged(report.window, report.scale); break;
        }
    }
}

}  // namespace winlayer
