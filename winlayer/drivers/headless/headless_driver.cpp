#include "drivers/headless/headless_driver.h"

namespace winlayer {

void HeadlessDriver::WindowCreated(HWND window) { windows_[window] = Record{}; }

void HeadlessDriver::WindowShown(HWND window, bool visible, bool minimized)
{
    ShownWindow& shown = windows_[window].shown;
    shown.visible = visible;
    shown.minimized = minimized;
}

void HeadlessDriver::WindowPlaced(HWND window, const RECT& frame, const RECT& client)
{
    ShownWindow& shown = windows_[window].shown;
    shown.frame = frame;
    shown.client = client;
}

void HeadlessDriver::TitleChanged(HWND window, const std::string& title) { windows_[window].shown.title = title; }

void HeadlessDriver::SurfaceChanged(HWND window, const Surface& surface, POINT origin)
{
    Record& record = windows_[window];
    record.surface = &surface;
    record.shown.surface.width = surface.width;
    record.shown.surface.height = surface.height;
    record.shown.surfaceOrigin = origin;
    surface.KeepPresented();
}

void HeadlessDriver::MenuTrackingChanged(HWND window, const MenuTracking& tracking)
{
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

std::optional<ShownWindow> HeadlessDriver::Snapshot(HWND window) const
{
    std::optional<ShownWindow> shown = SnapshotWithoutPixels(window);
    const Surface* surface = shown ? windows_.at(window).surface : nullptr;
    if (surface != nullptr) {
        const std::vector<std::uint32_t>& presented = surface->Presented();
        shown->surface.pixels.assign(presented.begin(), presented.end());
    }
    return shown;
}

}  // namespace winlayer
