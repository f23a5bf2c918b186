// Creating and destroying windows.
#include <unistd.h>

#include <algorithm>

#include "user32/installed_driver.h"
#include "user32/menus.h"
#include "user32/metrics.h"
#include "user32/windows_internal.h"

namespace winlayer {
namespace {

// Where CW_USEDEFAULT places and sizes an overlapped window.
RECT DefaultFrame(const LayerLock& lock, int x, int y, int width, int height)
{
    const SIZE screen = CurrentDriver(lock).ScreenSize();
    // CW_USEDEFAULT in x decides for both coordinates, and y is then ignored; width does the same
    // for height.
    if (x == CW_USEDEFAULT) {
        x = 26;
        y = 26;
    }
    if (width == CW_USEDEFAULT) {
        // Multiplying before dividing matters in integers, as 3 / 4 alone would be 0. A 1024 by
        // 768 screen gives 768 by 576, so a fully defaulted frame is 26,26 to 794,602.
        width = screen.cx * 3 / 4;
        height = screen.cy * 3 / 4;
    }
    return RECT{x, y, x + width, y + height};
}

MINMAXINFO DefaultMinMaxInfo(const LayerLock& lock)
{
    const SIZE screen = CurrentDriver(lock).ScreenSize();
    MINMAXINFO info{};
    // A maximised frame hangs over the screen by its border on each side: a 1920 by 1080 screen
    // gives 1928 by 1088 at -4,-4, so the borders fall outside.
    info.ptMaxSize = POINT{screen.cx + 2 * kFrameSize, screen.cy + 2 * kFrameSize};
    info.ptMaxPosition = POINT{-kFrameSize, -kFrameSize};
    const SIZE smallest = CurrentDriver(lock).MinimumWindowSize();
    info.ptMinTrackSize = POINT{smallest.cx, smallest.cy};
    info.ptMaxTrackSize = POINT{32767, 32767};
    return info;
}

// Removes a window whose creation failed, or whose destruction has sent its last message.
void DropWindow(HWND handle)
{
    // Takes the lock itself, so callers come here unlocked, after WM_NCDESTROY; the record has to
    // stay in the desktop until that message has been handled.
    auto lock = LockLayer();
    RemoveWindow(lock, handle);
}

}  // namespace

// Fills in the defaults under the lock, then lets the window procedure change them in place with
// the lock released. The window must already be in the desktop, or there is nobody to answer the
// message.
MINMAXINFO MinMaxInfoFor(HWND window)
{
    MINMAXINFO info;
    {
        auto lock = LockLayer();
        info = DefaultMinMaxInfo(lock);
    }
    SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

}  // namespace winlayer

using namespace winlayer;

// The record enters the desktop first, because the creation messages are addressed to its handle.
// Then come WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE and WM_CREATE, sent without the lock. A
// handler may destroy the window, so the record is looked up again before it is used.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // Child windows are not needed by the program and are not supported.
    if (className == nullptr || IS_INTRESOURCE(className) || (style & WS_CHILD) != 0) {
        return nullptr;
    }
    // A top-level window that is not a pop-up always has a caption.
    if ((style & WS_POPUP) == 0) {
        style |= WS_CAPTION;
    }
    // The wish to be visible is remembered and taken out of the style; ShowWindow carries it out
    // at the end, once WM_CREATE has succeeded.
    const bool visible = (style & WS_VISIBLE) != 0;
    style &= ~static_cast<DWORD>(WS_VISIBLE);

    HWND handle = nullptr;
    {
        auto lock = LockLayer();
        StopPoint(lock);
        auto& classes = TheDesktop(lock).classes;
        auto found = classes.find(ClassKey(className));
        // As on Win32, a menu handle that names no menu fails the creation.
        if (found == classes.end() || (menu != nullptr && FindMenu(lock, menu) == nullptr)) {
            return nullptr;
        }
        auto window = std::make_unique<Window>();
        handle = reinterpret_cast<HWND>(NewHandleValue(lock));
        window->handle = handle;
        // The creating thread's queue becomes the owner, and DestroyWindow later refuses calls
        // from other threads by comparing against it.
        window->owner = CurrentQueueShared(lock);
        window->windowClass = found->second;
        window->procedure = found->second->procedure;
        window->style = style;
        window->exStyle = exStyle;
        window->frame = DefaultFrame(lock, x, y, width, height);
        window->restoredFrame = window->frame;
        // The class menu is only a fallback for a null argument. Assigning it to the parameter
        // also puts it into the CREATESTRUCTA built below.
        if (menu == nullptr && found->second->menuResource != 0) {
            menu = LoadMenuOfProgram(lock, found->second->menuResource);
        }
        window->menu = menu;
        // The mailbox pointer is copied out first, since the std::move in the next statement
        // leaves `window` empty.
        const std::shared_ptr<FrameMailbox> frames = window->frames;
        TheDesktop(lock).windows.emplace(handle, std::move(window));
        CurrentDriver(lock).WindowCreated(handle, frames);
        NotifyObservers(lock);
    }

    const MINMAXINFO limits = MinMaxInfoFor(handle);
    RECT frame;
    {
        auto lock = LockLayer();
        Window* window = FindWindowRecord(lock, handle);
        if (window == nullptr) {
            return nullptr;
        }
        frame = window->frame;
        // The size is brought within the limits while the top left corner stays: with a least
        // width of 112, a frame from 26 to 76 becomes 26 to 138.
        frame.right = frame.left + std::clamp<LONG>(frame.right - frame.left, limits.ptMinTrackSize.x,
                                                    limits.ptMaxTrackSize.x);
        frame.bottom = frame.top + std::clamp<LONG>(frame.bottom - frame.top, limits.ptMinTrackSize.y,
                                                    limits.ptMaxTrackSize.y);
        window->frame = frame;
        window->restoredFrame = frame;
    }

    // CREATESTRUCTA lists height before width and y before x, so the order of these values
    // matters. WM_NCCREATE and WM_CREATE share the one structure.
    CREATESTRUCTA create{param,
                         instance,
                         menu,
                         parent,
                         static_cast<int>(frame.bottom - frame.top),
                         static_cast<int>(frame.right - frame.left),
                         static_cast<int>(frame.top),
                         static_cast<int>(frame.left),
                         static_cast<LONG>(style),
                         windowName,
                         className,
                         exStyle};
    // A refusal here ends with WM_NCDESTROY alone; WM_DESTROY is not sent, because WM_CREATE has
    // not been reached.
    if (!SendMessageA(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        SendMessageA(handle, WM_NCDESTROY, 0, 0);
        DropWindow(handle);
        return nullptr;
    }

    // With FALSE as its wParam, WM_NCCALCSIZE takes a single rectangle: the frame goes in and the
    // client area comes back in its place.
    RECT client = frame;
    SendMessageA(handle, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    {
        auto lock = LockLayer();
        Window* window = FindWindowRecord(lock, handle);
        if (window == nullptr) {
            return nullptr;
        }
        window->client = client;
        CurrentDriver(lock).WindowPlaced(handle, PlacementOf(*window, 0));
        if (const Menu* bar = FindMenu(lock, window->menu)) {
            CurrentDriver(lock).MenuBarChanged(handle, *bar);
        }
    }

    // From here on the window counts as created, so a failure takes the full DestroyWindow path
    // with WM_DESTROY, unlike a refused WM_NCCREATE.
    if (SendMessageA(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (visible) {
        ShowWindow(handle, SW_SHOW);
    }
    return handle;
}

BOOL WINAPI DestroyWindow(HWND handle)
{
    bool wasVisible = false;
    bool wasActive = false;
    bool hadFocus = false;
    {
        auto lock = LockLayer();
        StopPoint(lock);
        Window* window = FindWindowRecord(lock, handle);
        // Only the owner thread may destroy a window.
        if (window == nullptr || window->owner.get() != &CurrentQueue(lock)) {
            return FALSE;
        }
        // A handler of the messages below may call DestroyWindow again. The nested call reports
        // success and does nothing, so the messages are not sent twice.
        if (window->destroying) {
            return TRUE;
        }
        window->destroying = true;
        wasVisible = window->visible;
        wasActive = TheDesktop(lock).activeWindow == handle;
        hadFocus = TheDesktop(lock).focusWindow == handle;
    }
    if (wasVisible) {
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (wasActive) {
        SendMessageA(handle, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(handle, WM_ACTIVATE, WA_INACTIVE, 0);
        SendMessageA(handle, WM_ACTIVATEAPP, FALSE, 0);
        auto lock = LockLayer();
        TheDesktop(lock).activeWindow = nullptr;
    }
    if (hadFocus) {
        {
            // The focus is cleared before WM_KILLFOCUS goes out, so a handler that looks finds no
            // focus window rather than the dying one.
            auto lock = LockLayer();
            TheDesktop(lock).focusWindow = nullptr;
        }
        SendMessageA(handle, WM_KILLFOCUS, 0, 0);
    }
    SendMessageA(handle, WM_DESTROY, 0, 0);
    SendMessageA(handle, WM_NCDESTROY, 0, 0);
    DropWindow(handle);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window)
{
    auto lock = LockLayer();
    return FindWindowRecord(lock, window) != nullptr ? TRUE : FALSE;
}

// A null argument matches any window. Class names are compared without regard to case through
// ClassKey, titles exactly, and the first match in the map's order wins.
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName)
{
    auto lock = LockLayer();
    for (const auto& [handle, window] : TheDesktop(lock).windows) {
        if ((className == nullptr || ClassKey(className) == ClassKey(window->windowClass->name.c_str())) &&
            (windowName == nullptr || window->text == windowName)) {
            return handle;
        }
    }
    return nullptr;
}

BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text)
{
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND window, LPSTR buffer, int size)
{
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    // Terminating the buffer first leaves an empty string if the window procedure writes nothing.
    buffer[0] = '\0';
    return static_cast<int>(
        SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

BOOL WINAPI GetWindowRect(HWND window, LPRECT rect)
{
    auto lock = LockLayer();
    const Window* record = FindWindowRecord(lock, window);
    if (record == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = record->frame;
    return TRUE;
}

// The stored client area is in screen coordinates and is moved to the origin here: 30,45 to
// 430,345 is reported as 0,0 to 400,300.
BOOL WINAPI GetClientRect(HWND window, LPRECT rect)
{
    auto lock = LockLayer();
    const Window* record = FindWindowRecord(lock, window);
    if (record == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, record->client.right - record->client.left, record->client.bottom - record->client.top};
    return TRUE;
}

BOOL WINAPI IsIconic(HWND window)
{
    auto lock = LockLayer();
    const Window* record = FindWindowRecord(lock, window);
    return record != nullptr && record->minimized ? TRUE : FALSE;
}

// Returns the id of the thread that owns the window, or 0 if there is no such window, in which
// case processId is left untouched. The desktop's windows belong to this process, hence getpid.
DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    auto lock = LockLayer();
    const Window* record = FindWindowRecord(lock, window);
    if (record == nullptr) {
        return 0;
    }
    if (processId != nullptr) {
        *processId = static_cast<DWORD>(getpid());
    }
    return record->owner->thread->id;
}
