// Mouse clicks and moves on the menu, reported to the core as where they fell: a bar entry, an
// item of the open pop-up, or elsewhere. The core's menu loop decides what they mean; the presenter
// shows what it tracks.
#include <cstddef>
#include <vector>

#include "drivers/terminal/terminal_state.h"

namespace winlayer {

void TerminalDriver::State::HandleClickLocked(HWND shown, const TerminalWindowRecord& record,
                                              const InputEvent& event, std::vector<UserReport>& reports)
{
    using input::MenuSpot;
    const WindowLook<TextMenuBar>& look = record.look.Look();
    const MenuTracking& tracking = look.tracking;
    const bool looping = tracking.active;
    MenuSpot spot;
    // The pop-up shown, or, when the core has not said yet, the one the point would be in:
    // the core takes the item only from the pop-up it has open.
    std::vector<int> candidates;
    if (looping && tracking.popupOpen) {
        candidates.push_back(tracking.barEntry);
    }
    for (std::size_t entry = 0; entry < look.bar.entries.size(); ++entry) {
        if (look.bar.entries[entry].opensPopup) {
            candidates.push_back(static_cast<int>(entry));
        }
    }
    for (const int entry : candidates) {
        const PopupBox box = PlacePopup(look.bar, entry, size.columns, size.rows);
        if (box.Contains(event.column, event.row)) {
            spot = MenuSpot{MenuSpot::Where::Popup, event.row - box.row, entry};
            break;
        }
    }
    if (spot.where == MenuSpot::Where::Outside && event.row == kMenuBarRow) {
        if (const int entry = BarEntryAt(look.bar, event.column); entry >= 0) {
            spot = MenuSpot{MenuSpot::Where::Bar, entry};
        }
    }
    if (event.kind == InputEvent::Kind::MouseMotion) {
        // Only while the menu is tracked, and only when the pointer reaches another entry or item.
        if (!looping || (spot.where == lastMotion.where && spot.position == lastMotion.position)) {
            return;
        }
        lastMotion = spot;
        UserReport report{UserReport::Kind::MenuPointer, shown};
        report.action = input::PointerAction::Motion;
        report.spot = spot;
        reports.push_back(report);
        return;
    }
    const bool press = event.kind == InputEvent::Kind::MousePress;
    // Every click goes to the core, which knows whether its menu loop runs: what the driver was
    // told may be behind (the release of the press that starts the loop comes before the
    // loop's first news).
    UserReport report{UserReport::Kind::MenuPointer, shown};
    report.action = press ? input::PointerAction::Press : input::PointerAction::Release;
    report.spot = spot;
    reports.push_back(report);
}

}  // namespace winlayer
