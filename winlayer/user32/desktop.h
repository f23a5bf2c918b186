// The window manager's records: classes, windows, menu handles, device contexts.
// All of it is guarded by the layer lock.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "gdi32/surface.h"
#include "user32/frame_mailbox.h"
#include "user32/menu.h"
#include "user32/thread_queue.h"

namespace winlayer {

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    WORD menuResource = 0;  // 0: none
};

struct Window {
    HWND handle = nullptr;
    std::shared_ptr<ThreadQueue> owner;  // the queue of the thread that created it
    std::shared_ptr<const WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    RECT frame{};         // outer rectangle, screen coordinates
    RECT client{};        // client rectangle, screen coordinates
    RECT restoredFrame{};  // the frame to go back to from minimised or maximised
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool sizeSent = false;  // a WM_SIZE has been sent since creation
    bool destroying = false;
    HMENU menu = nullptr;
    bool inMenuLoop = false;  // the menu loop of its thread tracks this window's menu
    bool menuLoopCancelled = false;  // and is to end (WM_CANCELMODE)
    // VK_MENU or VK_F10 while its key-down was the last key down, for "released alone".
    WPARAM menuKeyDown = 0;
    bool needsPaint = false;
    bool needsErase = false;
    // The visible part of the client area (the client rectangle clipped to the screen) and where
    // it starts within the client area (logical pixels), in the display's device pixels: the
    // display shows the window at `scale` of them to a logical pixel (input::ScaleChanged). The
    // program sees logical pixels only; its drawing is stretched to the device's.
    Surface surface;
    POINT surfaceOrigin{};
    double scale = 1;
    // Where ReleaseDC publishes the surface for the driver, which keeps it as long as it needs.
    std::shared_ptr<FrameMailbox> frames = std::make_shared<FrameMailbox>();
};

struct MenuHandle {
    Menu* menu = nullptr;
    HMENU top = nullptr;  // the top-level menu this one belongs to
};

struct Desktop {
    std::map<std::string, std::shared_ptr<const WindowClass>> classes;  // by upper-case name
    std::map<HWND, std::unique_ptr<Window>> windows;
    std::map<HMENU, MenuHandle> menus;                  // every menu handle, top-level or pop-up
    std::map<HMENU, std::unique_ptr<Menu>> ownedMenus;  // top-level menus, which own their pop-ups
    HWND activeWindow = nullptr;
    HWND focusWindow = nullptr;
    std::uintptr_t nextHandle = 0x10000;
    input::ReportSerial lastReportSerial = 0;  // the serial of the report queued last
};

Desktop& TheDesktop(const LayerLock& lock);

// A new handle value, distinct from every other of any kind.
std::uintptr_t NewHandleValue(const LayerLock& lock);

// The window behind a handle, or null once it is destroyed.
Window* FindWindowRecord(const LayerLock& lock, HWND handle);


// Forgets a window and its menu, and tells the driver it is gone. Sends nothing.
void RemoveWindow(const LayerLock& lock, HWND handle);

}  // namespace winlayer
