// What a driver reports of the user. Each report becomes, on the window's own thread and inside
// its GetMessageA, the messages Win32 produces for the same action. Callable from any thread.
#pragma once

#include <windows.h>

#include <optional>

namespace winlayer::input {

// What the display shows of a window's client area after the user or the window manager moved
// it, sized it or maximised it: where its top-left corner now is (screen coordinates), its size,
// whether it is maximised; each only when the display says so. The core puts the Win32 frame
// around it by the classic metrics, whatever the display draws around it.
struct ClientAreaSeen {
    std::optional<POINT> topLeft;
    std::optional<SIZE> size;
    std::optional<bool> maximized;
};
void ClientAreaChanged(HWND window, const ClientAreaSeen& seen);
// The user dragged the window's Win32 frame until the window measured `width` x `height` (the
// headless display's user, who sees the Win32 frame itself).
void FrameDragged(HWND window, int width, int height);
void MinimizeClicked(HWND window);
void RestoreClicked(HWND window);
void CloseClicked(HWND window);
void SystemMenuCloseChosen(HWND window);
// A menu item chosen with the mouse; items that are disabled or grayed give nothing.
void MenuItemChosen(HWND window, UINT command);
// A key pressed and released, with or without Alt held.
void KeyPressed(HWND window, UINT virtualKey, bool withAlt);

}  // namespace winlayer::input
