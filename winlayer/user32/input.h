// What a driver reports of the user. Each report becomes, on the window's own thread and inside
// its GetMessageA, the messages Win32 produces for the same action. Callable from any thread.
#pragma once

#include <windows.h>

namespace winlayer::input {

// The user dragged the window's frame until the window measured `width` x `height`.
void FrameDragged(HWND window, int width, int height);
void MinimizeClicked(HWND window);
void RestoreClicked(HWND window);
// The close button of the caption clicked: Win32's road is WM_NCLBUTTONDOWN on HTCLOSE, which
// DefWindowProcA turns into WM_SYSCOMMAND SC_CLOSE with the point clicked.
void CloseClicked(HWND window);
// Close chosen from the system menu: the menu loop runs, then WM_SYSCOMMAND SC_CLOSE is posted.
void SystemMenuCloseChosen(HWND window);
// A menu item chosen with the mouse; items that are disabled or grayed give nothing.
void MenuItemChosen(HWND window, UINT command);
// A key pressed and released, with or without Alt held.
void KeyPressed(HWND window, UINT virtualKey, bool withAlt);

}  // namespace winlayer::input
