// What the user32 files share about windows beyond the desktop records.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "user32/desktop.h"
#include "user32/driver.h"
#include "user32/input.h"

namespace winlayer {

// HTCLOSE, the close button's hit code in WM_NCLBUTTONDOWN, which the program never names (so
// windows.h leaves it out; the menu loop's such values are in user32/menu_constants.h).
constexpr WPARAM kHitCloseButton = 20;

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
// The window stops being the active one (another program's is now), with the messages Win32
// sends for it; nothing when it is not the active window.
void DeactivateWindow(HWND window);

// The limits of a window's size: the defaults, as its procedure changes them.
MINMAXINFO MinMaxInfoFor(HWND window);

// Makes the focus window `window`, with WM_KILLFOCUS and WM_SETFOCUS.
void SetFocusTo(HWND window);

// Moves and sizes the window through WM_WINDOWPOSCHANGING, WM_NCCALCSIZE and
// WM_WINDOWPOSCHANGED; with kStateChanged it also lets the WM_SIZE through when only the
// minimised or maximised state changed. The driver is told the new placement as the answer to
// its report `answers`, if any.
void PlaceWindow(HWND window, RECT frame, UINT flags, input::ReportSerial answers = 0);

// What the driver is told of the window's placement: where it is and what the display shows.
Placement PlacementOf(const Window& window, input::ReportSerial answers);

// Takes what the display shows of the client area (see input::ClientAreaChanged) into the
// window's Win32 state, with the messages Win32 sends when the user moves, sizes or maximises
// a window, and answers the report `serial` with the placement that results. Runs on the
// window's own thread. A minimised window keeps its icon.
void PlaceAsDisplayShows(HWND window, const input::ClientAreaSeen& seen, input::ReportSerial serial);

}  // namespace winlayer
