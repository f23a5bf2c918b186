// What the driver thread saw the user do, collected while it handles X events and passed to
// the core (user32/input.h) afterwards, when the thread holds nothing the core might wait for.
#pragma once

#include <windows.h>

#include <vector>

namespace winlayer {

struct UserReport {
    enum class Kind { FrameDragged, Minimize, Restore, Close, MenuItem, Key } kind;
    HWND window;
    int first = 0;  // width, command or virtual key
    int second = 0; // height
    bool withAlt = false;
};

void SendToCore(const std::vector<UserReport>& reports);

}  // namespace winlayer
