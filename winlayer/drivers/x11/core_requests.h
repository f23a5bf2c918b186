// What the core's calls leave for the X11 driver's thread: each window's look and where its
// frames come, the windows gone, and the wake-up. Any thread writes it, under `mutex`; the
// driver's thread takes from it under `mutex`, and never talks to the server meanwhile, so
// neither the core nor the render thread ever waits on the X server.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "drivers/wake_event.h"
#include "drivers/window_look.h"
#include "drivers/x11/menu_view.h"
#include "user32/driver.h"

namespace winlayer {

// The menu bar as the X11 driver shows it: laid out in pixels.
using PixelMenuBar = std::vector<MenuEntry>;

struct WindowRequests {
    LookRecord<PixelMenuBar> look;
    // The program may publish many frames for each one the screen shows: the driver's thread
    // takes the newest only when it can show it.
    std::shared_ptr<FrameMailbox> frames;
    bool frameWaiting = false;  // published since the driver's thread last took a frame
};

struct CoreRequests {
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

    std::mutex mutex;
    std::map<HWND, WindowRequests> windows;  // guarded
    std::vector<HWND> destroyed;             // guarded: windows whose X windows are still to go
    bool wakePending = false;                // guarded
    bool stopping = false;                   // guarded
    WakeEvent wake;
};

}  // namespace winlayer
