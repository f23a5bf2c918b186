// What the core's calls leave for the thread of a driver that draws its menus in pixels (X11,
// Wayland): each window's look and where its frames come, the windows gone, and the wake-up.
// Any thread writes it, under `mutex`; the driver's thread takes from it under `mutex`, and
// never talks to its display meanwhile, so neither the core nor the render thread ever waits
// on the display.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "drivers/menu_layout.h"
#include "drivers/wake_event.h"
#include "drivers/window_look.h"
#include "user32/driver.h"

namespace winlayer {

struct WindowRequests {
    LookRecord<PixelMenuBar> look;
    // The program may publish many frames for each one the screen shows: the driver's thread
    // takes the newest only when it can show it.
    std::shared_ptr<FrameMailbox> frames;
    bool frameWaiting = false;  // published since the driver's thread last took a frame
};

struct CoreRequests {
    // The core's operations that every such driver carries out alike.
    void AddWindow(HWND window, const std::shared_ptr<FrameMailbox>& frames)
    {
        std::lock_guard lock(mutex);
        windows[window] = WindowRequests{};
        windows[window].frames = frames;
        WakeLocked();
    }
    // Only noted: the driver's thread takes the newest frame when it can show it. A frame
    // already waiting means the thread knows it has one to show; this one simply replaces it.
    void NoteFrame(HWND window)
    {
        std::lock_guard lock(mutex);
        if (WindowRequests* wanted = FindLocked(window); wanted != nullptr && !wanted->frameWaiting) {
            wanted->frameWaiting = true;
            WakeLocked();
        }
    }
    void RemoveWindow(HWND window)
    {
        std::lock_guard lock(mutex);
        if (windows.erase(window) != 0) {
            destroyed.push_back(window);
            WakeLocked();
        }
    }

    // Wakes the driver's thread, unless it has been woken since it last looked.
    void WakeLocked()
    {
        if (!wakePending) {
            wakePending = true;
            wake.Wake();
        }
    }
    WindowRequests* FindLocked(HWND window)
    {
        auto found = windows.find(window);
        return found == windows.end() ? nullptr : &found->second;
    }
    // Asks the driver's thread to end, at its next look.
    void Stop()
    {
        std::lock_guard lock(mutex);
        stopping = true;
        wake.Wake();
    }
    // Changes the requests for `window`, if the driver knows it, and wakes the thread.
    template <typename Change>
    void Request(HWND window, Change change)
    {
        std::lock_guard lock(mutex);
        if (WindowRequests* wanted = FindLocked(window)) {
            change(*wanted);
            WakeLocked();
        }
    }

    std::mutex mutex;
    std::map<HWND, WindowRequests> windows;  // guarded
    std::vector<HWND> destroyed;             // guarded: windows whose display side is still to go
    bool wakePending = false;                // guarded
    bool stopping = false;                   // guarded
    WakeEvent wake;
};

}  // namespace winlayer
