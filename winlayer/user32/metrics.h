// The fixed classic metrics, and how they turn a window's frame into its client area.
#pragma once

#include <windows.h>

namespace winlayer {

constexpr int kFrameSize = 4;       // a sizable frame, each side
constexpr int kDialogFrameSize = 3; // a fixed frame, each side
constexpr int kCaptionHeight = 18;
constexpr int kMenuBarHeight = 19;  // one line of menu bar
constexpr SIZE kMinimumTrackSize{112, 27};
constexpr SIZE kMinimizedSize{160, 28};
constexpr int kMinimizedPosition = -32000;

// The client rectangle inside `frame` for a window of `style`, with or without a menu bar.
// The menu bar always takes one line, however narrow the window.
RECT ClientRectOfFrame(const RECT& frame, DWORD style, bool hasMenu);
// The frame around `client`: the inverse of ClientRectOfFrame.
RECT FrameRectOfClient(const RECT& client, DWORD style, bool hasMenu);

}  // namespace winlayer
