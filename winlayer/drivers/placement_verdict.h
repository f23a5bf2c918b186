// What a driver makes of the core's placement of a window (Driver::WindowPlaced). The core
// answers each report of the client area with the placement it made of it, and says so; so a
// driver needs no guesses about its own echo, only what its display shows.
#pragma once

#include <windows.h>

#include <optional>

#include "user32/driver.h"
#include "user32/input.h"

namespace winlayer {

// What a driver knows of its display's side of a window.
struct DisplayedArea {
    input::ReportSerial lastReport = 0;  // the serial of its last report of the client area; 0: none
    // The rectangle the display shows, or has been asked to show, in the placement's terms (the
    // one the driver compares: the client area, or the area with the menu bar); none: nothing.
    std::optional<RECT> shows;
};

enum class PlacementVerdict {
    AlreadyShown,  // the display shows it: nothing to do
    Superseded,    // it answers an older report than the last; the last one's answer will come
    ToShow,        // the display must change to show it
};

// The verdict on a placement that answers report `answers` (0: none) and wants the display to
// show `wanted`.
PlacementVerdict JudgePlacement(const DisplayedArea& display, input::ReportSerial answers, const RECT& wanted);

}  // namespace winlayer
