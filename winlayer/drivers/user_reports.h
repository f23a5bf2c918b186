// What a display driver saw the user do, collected while the driver holds its own lock and
// passed to the core (user32/input.h) afterwards, when it holds nothing the core might wait for.
#pragma once

#include <windows.h>

#include <vector>

#include "user32/input.h"

namespace winlayer {

struct UserReport {
    enum class Kind { FrameDragged, Minimize, Restore, Close, Key, MenuPointer } kind;
    HWND window;
    int first = 0;  // width or virtual key
    int second = 0;  // height
    bool withAlt = false;
    input::PointerAction action = input::PointerAction::Motion;  // MenuPointer
    input::MenuSpot spot{};
};

void SendToCore(const std::vector<UserReport>& reports);

}  // namespace winlayer
