// The menu bar and its pop-up as the user works them with the mouse; the presenter draws both.
// A click on an item that can be chosen becomes the core's menu command.
#include <cstddef>
#include <vector>

#include "drivers/terminal/terminal_state.h"

namespace winlayer {

void TerminalDriver::State::HandleClickLocked(HWND shown, TerminalWindowRecord& record,
                                              const InputEvent& event, std::vector<UserReport>& reports)
{
    const bool press = event.kind == InputEvent::Kind::MousePress;
    const std::vector<TextMenuItem>& entries = record.bar.entries;
    if (openEntry >= static_cast<int>(entries.size()) || popupOwner != shown) {
        ClosePopupLocked();
    }
    if (openEntry >= 0) {
        const PopupBox box = PlacePopup(record.bar, openEntry, size.columns, size.rows);
        const bool inside = box.Contains(event.column, event.row);
        if (!press) {
            // A release on an item chooses it, as a press and release on it do; the pop-up stays
            // open on one that cannot be chosen.
            if (!inside) {
                return;
            }
            const TextMenuItem& item =
                entries[static_cast<std::size_t>(openEntry)].popup[static_cast<std::size_t>(event.row - box.row)];
            if (item.Selectable() && !item.opensPopup) {
                ClosePopupLocked();
                reports.push_back(
                    UserReport{UserReport::Kind::MenuItem, shown, static_cast<int>(item.id)});
            }
            return;
        }
        if (inside) {
            return;
        }
        // A press elsewhere closes the pop-up; on another bar entry it also does what a press
        // there does (on the open one, only the closing).
        const int previous = openEntry;
        ClosePopupLocked();
        if (event.row != kMenuBarRow || BarEntryAt(record.bar, event.column) == previous) {
            return;
        }
    }
    if (!press || event.row != kMenuBarRow) {
        return;
    }
    const int entry = BarEntryAt(record.bar, event.column);
    if (entry < 0 || !entries[static_cast<std::size_t>(entry)].Selectable()) {
        return;
    }
    if (entries[static_cast<std::size_t>(entry)].opensPopup) {
        openEntry = entry;
        popupOwner = shown;
        ContentChangedLocked();
    } else {
        const UINT id = entries[static_cast<std::size_t>(entry)].id;
        reports.push_back(UserReport{UserReport::Kind::MenuItem, shown, static_cast<int>(id)});
    }
}

}  // namespace winlayer
