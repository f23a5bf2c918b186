// What a driver reports of the user. Each report becomes, on the window's own thread and inside
// its GetMessageA, the messages Win32 produces for the same action. Callable from any thread.
#pragma once

#include <windows.h>

namespace winlayer::input {

// The user dragged the window's frame until the window measured `width` x `height`.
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
