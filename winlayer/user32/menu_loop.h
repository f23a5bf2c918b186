// The menu loop: what DefWindowProcA runs for WM_SYSCOMMAND SC_KEYMENU and SC_MOUSEMENU. It
// runs on the window's thread, modal, until the user chooses an item or backs out; meanwhile
// it handles what other threads send (a caption set from the render thread keeps working),
// dispatches other posted messages and takes the keyboard and the pointer reports itself.
//
// The messages, all sent to the window except the command:
//   WM_ENTERMENULOOP (FALSE, 0), WM_INITMENU (bar, 0);
//   WM_MENUSELECT (MAKEWPARAM(id, or the position of an entry that opens a pop-up; item flags
//     | MF_HILITE, | MF_MOUSESELECT when the pointer made the change), the menu holding the
//     item) at each change of the highlight in the bar or in the open pop-up;
//   WM_INITMENUPOPUP (pop-up, MAKELPARAM(bar position, FALSE)) before a pop-up opens;
//   WM_UNINITMENUPOPUP (pop-up, 0) once it has closed;
//   at the end: WM_MENUSELECT (MAKEWPARAM(0, 0xFFFF), 0), WM_EXITMENULOOP (FALSE, 0), and then,
//   posted, WM_COMMAND (MAKEWPARAM(id, 0), 0) for a chosen item.
// Besides the user's backing out, the loop ends when WM_CANCELMODE's default handling cancels
// it: the window is losing activation (input::WindowDeactivated), or the display moves or
// sizes it (input::ClientAreaChanged, input::FrameDragged, input::CaptionDragged).
#pragma once

#include <windows.h>

#include "user32/input.h"

namespace winlayer {

// The layer's own message carrying a pointer report to the running loop; it never reaches a
// window procedure: the input that makes it exists only while the loop runs.
constexpr UINT kMenuPointerMessage = 0x03FE;

// The layer's own message that ends the running loop once WM_CANCELMODE's default handling has
// cancelled it (CancelMenuLoop); it too reaches the loop only, which takes it for an Escape out.
constexpr UINT kMenuCancelMessage = 0x03FD;

// A pointer report's spot packed in the message's LPARAM and back; positions from -1 to
// kSpotField - 1.
constexpr unsigned kSpotField = 0x7FFF;
LPARAM EncodeMenuSpot(input::MenuSpot spot);
input::MenuSpot DecodeMenuSpot(LPARAM value);

// WM_CANCELMODE's default handling: the window's running menu loop is to end. False when none
// tracks its menu.
bool CancelMenuLoop(HWND window);
// Whether the window's running menu loop has been cancelled and has not yet ended.
bool MenuLoopCancelled(HWND window);

// F10 or Alt released alone: menu mode with the first bar entry highlighted.
void RunKeyboardMenuLoop(HWND window);
// A press on bar entry `entry`: highlighted, its pop-up open, the button still down.
void RunMouseMenuLoop(HWND window, int entry);

}  // namespace winlayer
