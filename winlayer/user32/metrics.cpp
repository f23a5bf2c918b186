/*
 * Works out how much of a window its border, caption and menu bar take up, and answers queries for
 * system metrics and colours. Both rectangle functions take their insets from NonClientOf, so each
 * undoes the other unless the client area had to be clamped. Only the screen size comes from the
 * driver and needs the layer lock.
 */
#include "user32/metrics.h"

#include <algorithm>

#include "kernel32/layer_lock.h"
#include "user32/installed_driver.h"

namespace winlayer {

namespace {

// How far the client area lies inside the frame: on the left, right and bottom, and at the top.
struct NonClientSizes {
    int border = 0;
    int top = 0;
};

NonClientSizes NonClientOf(DWORD style, bool hasMenu)
{
    NonClientSizes sizes;
    // The first match wins. WS_CAPTION contains both WS_DLGFRAME and WS_BORDER, so a captioned
    // window without a thick frame gets the dialog border.
    if ((style & WS_THICKFRAME) != 0) {
        sizes.border = kFrameSize;
    } else if ((style & WS_DLGFRAME) != 0) {
        sizes.border = kDialogFrameSize;
    } else if ((style & WS_BORDER) != 0) {
        sizes.border = 1;
    }
    sizes.top = sizes.border;
    // Compared with the whole mask because WS_CAPTION is two bits, and either one alone means just
    // a border.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        sizes.top += kCaptionHeight;
    }
    if (hasMenu) {
        sizes.top += kMenuBarHeight;
    }
    return sizes;
}

}  // namespace

RECT ClientRectOfFrame(const RECT& frame, DWORD style, bool hasMenu)
{
    const auto [border, top] = NonClientOf(style, hasMenu);
    RECT client{frame.left + border, frame.top + top, frame.right - border, frame.bottom - border};
    // A frame smaller than its borders gives an empty client area, not an inverted one: from 0 to
    // 1 with border 1, left is 1 and right is raised from 0 to 1.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

RECT FrameRectOfClient(const RECT& client, DWORD style, bool hasMenu)
{
    const auto [border, top] = NonClientOf(style, hasMenu);
    return RECT{client.left - border, client.top - top, client.right + border, client.bottom + border};
}

}  // namespace winlayer

int WINAPI GetSystemMetrics(int index)
{
    using namespace winlayer;
    switch (index) {
    // The braces give the lock its own scope, since later case labels may not jump past its
    // initialisation.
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
        // This is also the value of black, so a caller can't tell an unlisted index by the result.
        return 0;
    }
}
