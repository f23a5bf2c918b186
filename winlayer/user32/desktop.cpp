/*
 * Holds the one desktop record and finds or removes windows in it, under the layer lock its
 * callers pass. A pointer from FindWindowRecord dangles once RemoveWindow erases that window.
 */
#include "user32/desktop.h"

#include "gdi32/device_context.h"
#include "user32/installed_driver.h"
#include "user32/menus.h"

namespace winlayer {

Desktop& TheDesktop(const LayerLock&)
{
    // Never destroyed: threads may still use it at exit.
    static Desktop& desktop = *new Desktop;
    return desktop;
}

std::uintptr_t NewHandleValue(const LayerLock& lock)
{
    Desktop& desktop = TheDesktop(lock);
    // Stepped before it is returned: from 0x10000 the first value is 0x10004, the next 0x10008.
    desktop.nextHandle += 4;
    return desktop.nextHandle;
}

Window* FindWindowRecord(const LayerLock& lock, HWND handle)
{
    auto& windows = TheDesktop(lock).windows;
    auto found = windows.find(handle);
    return found == windows.end() ? nullptr : found->second.get();
}

void RemoveWindow(const LayerLock& lock, HWND handle)
{
    Desktop& desktop = TheDesktop(lock);
    Window* window = FindWindowRecord(lock, handle);
    if (window == nullptr) {
        return;
    }
    if (window->menu != nullptr) {
        DestroyMenuTree(lock, window->menu);
    }
    if (desktop.activeWindow == handle) {
        desktop.activeWindow = nullptr;
    }
    if (desktop.focusWindow == handle) {
        desktop.focusWindow = nullptr;
    }
    // The surface is part of the record, so this must come before the erase that frees both.
    DetachDeviceContexts(lock, window->surface);
    CurrentDriver(lock).WindowDestroyed(handle);
    desktop.windows.erase(handle);
}

}  // namespace winlayer
