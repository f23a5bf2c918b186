// What the user32 files share about windows beyond the desktop records.
#pragma once

#include <windows.h>

#include <string>

#include "user32/desktop.h"

namespace winlayer {

// Messages and codes of the non-client area and the menu loop that the layer produces but the
// program never names (so windows.h leaves them out).
constexpr UINT kNcLeftButtonDown = 0x00A1;  // WM_NCLBUTTONDOWN: wParam the hit code, lParam the screen point
constexpr WPARAM kHitCloseButton = 20;      // HTCLOSE
constexpr UINT kEnterMenuLoop = 0x0211;     // WM_ENTERMENULOOP: wParam TRUE for a pop-up of TrackPopupMenu
constexpr UINT kExitMenuLoop = 0x0212;      // WM_EXITMENULOOP

// Flags of WINDOWPOS that the window manager sets for DefWindowProcA.
constexpr UINT kNoClientSize = 0x0800;
constexpr UINT kNoClientMove = 0x1000;
constexpr UINT kStateChanged = 0x8000;

// What WM_SIZE and WM_MOVE say of a window as it is now: the kind of sizing, the client size
// (0 when minimised) and where the client area starts.
struct SizeReport {
    WPARAM kind = SIZE_RESTORED;
    LPARAM size = 0;
    LPARAM origin = 0;
};
SizeReport SizeReportOf(const Window& window);

// Class names compare without regard to case.
std::string ClassKey(const char* name);

// Marks the client area for painting (and erasing) and wakes the owner.
void InvalidateClientArea(const LayerLock& lock, Window& window, bool erase);

// Fits the surface to the visible part of the client area after the client area moved or
// changed size; a new size starts black and waits for its WM_PAINT.
void FitSurface(const LayerLock& lock, Window& window);

// Makes the window active and gives it the focus, with the messages Win32 sends for it.
void ActivateWindow(HWND window);

// The limits of a window's size: the defaults, as its procedure changes them.
MINMAXINFO MinMaxInfoFor(HWND window);

// Makes the focus window `window`, with WM_KILLFOCUS and WM_SETFOCUS.
void SetFocusTo(HWND window);

// Moves and sizes the window through WM_WINDOWPOSCHANGING, WM_NCCALCSIZE and
// WM_WINDOWPOSCHANGED; with kStateChanged it also lets the WM_SIZE through when only the
// minimised or maximised state changed.
void PlaceWindow(HWND window, RECT frame, UINT flags);

}  // namespace winlayer
