#include "drivers/headless/headless_driver.h"

namespace winlayer {

void HeadlessDriver::WindowCreated(HWND window) { windows_[window] = ShownWindow{}; }

void HeadlessDriver::WindowShown(HWND window, bool visible, bool minimized)
{
    ShownWindow& shown = windows_[window];
    shown.visible = visible;
    shown.minimized = minimized;
}

void HeadlessDriver::WindowPlaced(HWND window, const RECT& frame, const RECT& client)
{
    ShownWindow& shown = windows_[window];
    shown.frame = frame;
    shown.client = client;
}

void HeadlessDriver::TitleChanged(HWND window, const std::string& title) { windows_[window].title = title; }

void HeadlessDriver::SurfaceChanged(HWND window, const Surface& surface, POINT origin)
{
    // Copying into the kept surface reuses its storage while the size stays the same.
    ShownWindow& shown = windows_[window];
    shown.surface.width = surface.width;
    shown.surface.height = surface.height;
    shown.surface.pixels.assign(surface.pixels.begin(), surface.pixels.end());
    shown.surfaceOrigin = origin;
}

void HeadlessDriver::MenuTrackingChanged(HWND window, const MenuTracking& tracking)
{
    auto found = windows_.find(window);
    if (found != windows_.end()) {
        found->second.menu = tracking;
    }
}

void HeadlessDriver::WindowDestroyed(HWND window) { windows_.erase(window); }

const ShownWindow* HeadlessDriver::Find(HWND window) const
{
    auto found = windows_.find(window);
    return found == windows_.end() ? nullptr : &found->second;
}

}  // namespace winlayer
