#include "user32/metrics.h"

#include <algorithm>

#include "kernel32/layer_lock.h"
#include "user32/driver.h"

namespace winlayer {

RECT ClientRectOfFrame(const RECT& frame, DWORD style, bool hasMenu)
{
    int border = 0;
    if ((style & WS_THICKFRAME) != 0) {
        border = kFrameSize;
    } else if ((style & WS_DLGFRAME) != 0) {
        border = kDialogFrameSize;
    } else if ((style & WS_BORDER) != 0) {
        border = 1;
    }
    int top = border;
    if ((style & WS_CAPTION) == WS_CAPTION) {
        top += kCaptionHeight;
    }
    if (hasMenu) {
        top += kMenuBarHeight;
    }
    RECT client{frame.left + border, frame.top + top, frame.right - border, frame.bottom - border};
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

}  // namespace winlayer

int WINAPI GetSystemMetrics(int index)
{
    using namespace winlayer;
    switch (index) {
    case SM_CXSCREEN: {
        auto lock = LockLayer();
        return CurrentDriver(lock).ScreenSize().cx;
    }
    case SM_CYSCREEN: {
        auto lock = LockLayer();
        return CurrentDriver(lock).ScreenSize().cy;
    }
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CYMENU:
        return kMenuBarHeight;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return kFrameSize;
    default:
        return 0;
    }
}

DWORD WINAPI GetSysColor(int index)
{
    // The classic scheme's colours for the indices the layer's windows use.
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(192, 192, 192);
    case COLOR_BTNSHADOW:
        return RGB(128, 128, 128);
    default:
        return 0;
    }
}
