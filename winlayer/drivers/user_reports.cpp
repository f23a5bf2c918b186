#include "drivers/user_reports.h"

#include "user32/input.h"

namespace winlayer {

void SendToCore(const std::vector<UserReport>& reports)
{
    using Kind = UserReport::Kind;
    for (const UserReport& report : reports) {
        switch (report.kind) {
        case Kind::FrameDragged: input::FrameDragged(report.window, report.first, report.second); break;
        case Kind::Minimize: input::MinimizeClicked(report.window); break;
        case Kind::Restore: input::RestoreClicked(report.window); break;
        case Kind::Close: input::CloseClicked(report.window); break;
        case Kind::MenuPointer: input::MenuPointer(report.window, report.action, report.spot); break;
        case Kind::Key: input::KeyPressed(report.window, static_cast<UINT>(report.first), report.withAlt); break;
        }
    }
}

}  // namespace winlayer
