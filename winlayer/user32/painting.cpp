// The update region: invalidation, WM_PAINT, BeginPaint and EndPaint. The layer keeps the
// whole client area as the update region; no call of the program needs a smaller one.
#include "user32/window_dc.h"
#include "user32/windows_internal.h"

using namespace winlayer;

BOOL WINAPI InvalidateRect(HWND handle, const RECT*, BOOL erase)
{
    auto lock = LockLayer();
    Window* window = FindWindowRecord(lock, handle);
    if (window == nullptr) {
        return FALSE;
    }
    InvalidateClientArea(lock, *window, erase != FALSE);
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND handle)
{
    {
        auto lock = LockLayer();
        StopPoint(lock);
        const Window* window = FindWindowRecord(lock, handle);
        if (window == nullptr) {
            return FALSE;
        }
        // A hidden window keeps its needsPaint mark, so the paint is put off until the window is
        // visible, not lost.
        if (!window->needsPaint || !window->visible) {
            return TRUE;
        }
    }
    // The message goes out after the lock's scope has closed, because the window procedure will
    // normally call BeginPaint, which takes the lock itself.
    SendMessageA(handle, WM_PAINT, 0, 0);
    return TRUE;
}

HDC WINAPI BeginPaint(HWND handle, PAINTSTRUCT* paint)
{
    if (paint == nullptr) {
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    bool erase = false;
    {
        auto lock = LockLayer();
        StopPoint(lock);
        Window* window = FindWindowRecord(lock, handle);
        if (window == nullptr) {
            return nullptr;
        }
        // Both marks are cleared before the program draws, so an InvalidateRect made during
        // painting sets them again and leads to another paint.
        erase = window->needsErase;
        window->needsErase = false;
        window->needsPaint = false;
        paint->hdc = NewWindowDeviceContext(lock, *window);
        paint->rcPaint =
            RECT{0, 0, window->client.right - window->client.left, window->client.bottom - window->client.top};
    }
    if (erase) {
        // A zero answer means the background was not erased, and fErase = TRUE passes that duty to
        // the caller.
        paint->fErase = SendMessageA(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) == 0 ? TRUE : FALSE;
    }
    return paint->hdc;
}

BOOL WINAPI EndPaint(HWND handle, const PAINTSTRUCT* paint)
{
    if (paint != nullptr) {
        // ReleaseDC also publishes the surface, which is how the finished painting reaches the
        // driver.
        ReleaseDC(handle, paint->hdc);
    }
    return TRUE;
}
