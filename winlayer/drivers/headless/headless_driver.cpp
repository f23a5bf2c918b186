/*
 * Keeps one record per window, updated as the driver is told of changes, and answers snapshots
 * with copies of it. Published frames stay in the window's mailbox until Snapshot takes the
 * newest.
 */
#include "drivers/headless/headless_driver.h"

namespace winlayer {

void HeadlessDriver::WindowCreated(HWND window, const std::shared_ptr<FrameMailbox>& frames)
{
    windows_[window] = Record{ShownWindow{}, frames};
}

void HeadlessDriver::WindowPlaced(HWND window, const Placement& placement)
{
    // WindowCreated must have come first: operator[] would otherwise add a record without a
    // mailbox, which Snapshot dereferences.
    ShownWindow& shown = windows_[window].shown;
    shown.frame = placement.frame;
    shown.client = placement.client;
    shown.visible = placement.visible;
    shown.minimized = placement.minimized;
}

void HeadlessDriver::TitleChanged(HWND window, const std::string& title) { windows_[window].shown.title = title; }

void HeadlessDriver::MenuTrackingChanged(HWND window, const MenuTracking& tracking)
{
    // Looked up with find, so that tracking for an unknown window is dropped instead of adding a
    // record.
    auto found = windows_.find(window);
    if (found != windows_.end()) {
        found->second.shown.menu = tracking;
    }
}

void HeadlessDriver::WindowDestroyed(HWND window) { windows_.erase(window); }

std::optional<ShownWindow> HeadlessDriver::SnapshotWithoutPixels(HWND window) const
{
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
        return std::nullopt;
    }
    return found->second.shown;
}

std::optional<ShownWindow> HeadlessDriver::Snapshot(HWND window)
{
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
        return std::nullopt;
    }
    Record& record = found->second;
    // When the take yields nothing, the frame taken earlier stands and the snapshot repeats it;
    // before the first frame the picture stays empty.
    if (const Frame* newest = record.frames->TakeNewest()) {
        record.taken = newest;
    }
    ShownWindow shown = record.shown;
    if (record.taken != nullptr) {
        shown.picture = *record.taken;
    }
    return shown;
}

}  // namespace winlayer
