// What a display driver saw the user do, collected while the driver holds its own lock and
// passed to the core (user32/input.h) afterwards, when it holds nothing the core might wait for.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

#include "user32/input.h"

namespace winlayer {

struct UserReport {
    enum class Kind {
        ClientArea, FrameDragged, CaptionDragged, Minimize, Restore, Close, Key, MenuPointer, Deactivated, Activated,
        Scale
    } kind;
    HWND window;
    // FrameDragged: the frame's new width and height, from a display that draws the Win32 frame
    // itself (the web page). CaptionDragged: where its top-left corner went. Key: the virtual key.
    int first = 0;
    int second = 0;
    bool withAlt = false;
    input::PointerAction action = input::PointerAction::Motion;  // MenuPointer
    input::MenuSpot spot{};
    input::ClientAreaSeen area{};  // ClientArea: where the client area is now, its size
    input::ReportSerial serial = 0;  // ClientArea: the core's number for it, once sent
    double scale = 1;                // Scale: the display's device pixels to a logical pixel
};

// Adds a ClientArea report; one that follows another of the same window joins it, so that a
// move and a size the display showed together reach the window as one change.
void AddClientAreaReport(std::vector<UserReport>& reports, HWND window, const input::ClientAreaSeen& seen);

// Makes the reports to the core in order, and notes each ClientArea report's serial in it;
// returns how many it took: all of them, unless the window's queue refused one (full of what it
// does not drop), which the driver keeps, with those after it, for later.
std::size_t SendToCore(std::vector<UserReport>& reports);

}  // namespace winlayer
