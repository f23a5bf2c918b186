// Mouse clicks on the menu, reported to the core as where they fell: a bar entry, an item of
// the open pop-up, or elsewhere. The core's menu loop decides what they mean; the presenter
// shows what it tracks.
#include <cstddef>
#include <vector>

#include "drivers/terminal/terminal_state.h"

namespace winlayer {

void TerminalDriver::State::HandleClickLocked(HWND shown, const TerminalWindowRecord& record,
                                              const InputEvent& event, std::vector<UserReport>& reports)
{
    using input::MenuSpot;
    const bool looping = trackingOwner == shown && tracking.active;
    MenuSpot spot;
    if (looping && tracking.popupOpen) {
        const PopupBox box = PlacePopup(record.bar, tracking.barEntry, size.columns, size.rows);
        if (box.Contains(event.column, event.row)) {
            spot = MenuSpot{MenuSpot::Where::Popup, event.row - box.row};
        }
    }
    if (spot.where == MenuSpot::Where::Outside && event.row == kMenuBarRow) {
        if (const int entry = BarEntryAt(record.bar, event.column); entry >= 0) {
            spot = MenuSpot{MenuSpot::Where::Bar, entry};
        }
    }
    const bool press = event.kind == InputEvent::Kind::MousePress;
    // Outside the menu loop only a press on the bar means something.
    if (!looping && (!press || spot.where != MenuSpot::Where::Bar)) {
        return;
    }
    UserReport report{UserReport::Kind::MenuPointer, shown};
    report.action = press ? input::PointerAction::Press : input::PointerAction::Release;
    report.spot = spot;
    reports.push_back(report);
}

}  // namespace winlayer
