// The default handling of the messages a top-level window gets.
#include <algorithm>
#include <cstring>

#include "user32/installed_driver.h"
#include "user32/menu_constants.h"
#include "user32/menu_loop.h"
#include "user32/metrics.h"
#include "user32/window_dc.h"
#include "user32/windows_internal.h"

namespace winlayer {
namespace {

// The context bit of a key message's lParam, set while Alt is held. It tells Alt+F4 from an F4
// without Alt.
constexpr LPARAM kAltDown = LPARAM{1} << 29;

LRESULT SetText(HWND handle, LPCSTR text)
{
    auto lock = LockLayer();
    Window* window = FindWindowRecord(lock, handle);
    if (window == nullptr) {
        return FALSE;
    }
    // A null text counts as an empty one; constructing a std::string from null would be undefined.
    window->text = text == nullptr ? "" : text;
    // Told under the same lock that guards the text, so the driver hears of titles in the order
    // they were set.
    CurrentDriver(lock).TitleChanged(handle, window->text);
    return TRUE;
}

LRESULT GetText(HWND handle, WPARAM size, LPSTR buffer)
{
    auto lock = LockLayer();
    const Window* window = FindWindowRecord(lock, handle);
    if (window == nullptr || buffer == nullptr || size == 0) {
        return 0;
    }
    // One byte is kept for the terminator: with size 4, "Hello" is copied as "Hel", the zero goes
    // to buffer[3] and 3 is returned. The check for size 0 above keeps `size - 1` from wrapping
    // round to a huge count.
    const std::size_t copied = std::min<std::size_t>(window->text.size(), size - 1);
    std::memcpy(buffer, window->text.data(), copied);
    buffer[copied] = '\0';
    return static_cast<LRESULT>(copied);
}

LRESULT TextLength(HWND handle)
{
    auto lock = LockLayer();
    const Window* window = FindWindowRecord(lock, handle);
    return window == nullptr ? 0 : static_cast<LRESULT>(window->text.size());
}

RECT ClientRectFor(HWND handle, const RECT& frame)
{
    auto lock = LockLayer();
    const Window* window = FindWindowRecord(lock, handle);
    if (window == nullptr) {
        return frame;
    }
    // A minimized window has an empty client area at its frame's corner: a frame of {10, 20, 300,
    // 200} gives {10, 20, 10, 20}.
    if (window->minimized) {
        return RECT{frame.left, frame.top, frame.left, frame.top};
    }
    return ClientRectOfFrame(frame, window->style, window->menu != nullptr);
}

void KeepSizeWithinLimits(HWND handle, WINDOWPOS& position)
{
    // With SWP_NOSIZE the width and height in the structure mean nothing, and a minimized window
    // is not held to the tracking limits.
    if ((position.flags & SWP_NOSIZE) != 0 || IsIconic(handle)) {
        return;
    }
    const MINMAXINFO limits = MinMaxInfoFor(handle);
    // Changes the sender's structure in place: a width of 50 under a minimum of 120 becomes 120.
    position.cx = std::clamp<int>(position.cx, limits.ptMinTrackSize.x, limits.ptMaxTrackSize.x);
    position.cy = std::clamp<int>(position.cy, limits.ptMinTrackSize.y, limits.ptMaxTrackSize.y);
}

void ReportNewPlace(HWND handle, const WINDOWPOS& position)
{
    // A change of state counts even when the client size stays the same, because WM_SIZE also
    // carries the kind of the new state.
    const bool sizeChanged = (position.flags & kNoClientSize) == 0 || (position.flags & kStateChanged) != 0;
    SizeReport report;
    {
        auto lock = LockLayer();
        Window* window = FindWindowRecord(lock, handle);
        if (window == nullptr) {
            return;
        }
        // Copied before anything is sent: the program's WM_MOVE handler may move or destroy the
        // window, and WM_SIZE must still report this change. The sends come after the lock's
        // block, since they run the program's procedure.
        report = SizeReportOf(*window);
        // Once true it stays true; a pure move leaves it as it was.
        window->sizeSent = window->sizeSent || sizeChanged;
    }
    if ((position.flags & kNoClientMove) == 0) {
        SendMessageA(handle, WM_MOVE, 0, report.origin);
    }
    if (sizeChanged) {
        SendMessageA(handle, WM_SIZE, report.kind, report.size);
    }
}

LRESULT EraseBackground(HWND handle)
{
    auto lock = LockLayer();
    Window* window = FindWindowRecord(lock, handle);
    if (window == nullptr) {
        return 0;
    }
    // Only system-colour brushes (colour index + 1) exist in the layer.
    const auto brush = reinterpret_cast<std::uintptr_t>(window->windowClass->background);
    // Valid values are 1 to 31, for colour indices 0 to 30, so a stored 6 means index 5. Returning
    // 0 tells the sender of WM_ERASEBKGND that the background was not erased.
    if (brush == 0 || brush > 31) {
        return 0;
    }
    const COLORREF colour = GetSysColor(static_cast<int>(brush - 1));
    // COLORREF keeps red in the low byte, the surface keeps blue there, so the two trade places:
    // 0x00112233 becomes 0x00332211.
    const std::uint32_t pixel = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    window->surface.BeforeDrawing(true);
    std::fill(window->surface.pixels.begin(), window->surface.pixels.end(), pixel);
    PublishFrame(lock, *window);
    return 1;
}

bool ClassForbidsClosing(HWND handle)
{
    auto lock = LockLayer();
    const Window* window = FindWindowRecord(lock, handle);
    // A window that no longer exists counts as not closable, so callers send it nothing.
    return window == nullptr || (window->windowClass->style & CS_NOCLOSE) != 0;
}

// Alt and F10 open the menu when released with no other key pressed since their own press.
// The menu loop takes the press that ends it, so the release that follows opens nothing.
void NoteKeyDown(HWND handle, WPARAM key)
{
    auto lock = LockLayer();
    if (Window* window = FindWindowRecord(lock, handle)) {
        // Any other key resets the note to 0: after Alt down and F down, releasing Alt finds no
        // match and opens no menu.
        window->menuKeyDown = key == VK_MENU || key == VK_F10 ? key : 0;
    }
}

bool ReleasedAlone(HWND handle, WPARAM key)
{
    auto lock = LockLayer();
    Window* window = FindWindowRecord(lock, handle);
    if (window == nullptr) {
        return false;
    }
    const bool alone = (key == VK_MENU || key == VK_F10) && window->menuKeyDown == key;
    // Cleared on every release, whichever key it was, so one press opens the menu at most once.
    window->menuKeyDown = 0;
    return alone;
}

LRESULT SystemCommand(HWND handle, WPARAM command, LPARAM lParam)
{
    // The low four bits are not part of the command: SC_MOUSEMENU + HTMENU is 0xF095 and is
    // handled as 0xF090.
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        if (!ClassForbidsClosing(handle)) {
            SendMessageA(handle, WM_CLOSE, 0, 0);
        }
        break;
    case SC_MINIMIZE:
        ShowWindow(handle, SW_MINIMIZE);
        break;
    case SC_MAXIMIZE:
        ShowWindow(handle, SW_MAXIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(handle, SW_RESTORE);
        break;
    case SC_KEYMENU:
        // lParam 0: F10 or Alt alone. A mnemonic (Alt with a letter) has no handling here.
        if (lParam == 0) {
            RunKeyboardMenuLoop(handle);
        }
        break;
    case SC_MOUSEMENU:
        // The low word is the pointer's x, which is negative left of the screen's origin. The cast
        // keeps the sign: 0xFFF6 gives -10, not 65526.
        RunMouseMenuLoop(handle, static_cast<short>(LOWORD(lParam)));
        break;
    default:
        break;
    }
    return 0;
}

}  // namespace
}  // namespace winlayer

using namespace winlayer;

LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        // The name is stored directly, without a WM_SETTEXT that the program would see. TRUE lets
        // the creation go on.
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (create != nullptr && create->lpszName != nullptr) {
            SetText(window, create->lpszName);
        }
        return TRUE;
    }
    case WM_NCCALCSIZE:
        // Both forms take a frame rectangle and get the client rectangle back in the same place;
        // with wParam set, only the first of the three rectangles is changed.
        if (wParam != FALSE) {
            auto* sizes = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
            sizes->rgrc[0] = ClientRectFor(window, sizes->rgrc[0]);
        } else {
            auto* rect = reinterpret_cast<RECT*>(lParam);
            *rect = ClientRectFor(window, *rect);
        }
        return 0;
    case WM_WINDOWPOSCHANGING:
        KeepSizeWithinLimits(window, *reinterpret_cast<WINDOWPOS*>(lParam));
        return 0;
    case WM_WINDOWPOSCHANGED:
        ReportNewPlace(window, *reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_ACTIVATE:
        // A nonzero high word means the window is minimized, and it then gets no focus although it
        // is being activated.
        if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) {
            SetFocusTo(window);
        }
        return 0;
    case WM_NCACTIVATE:
        return TRUE;
    case WM_SETTEXT:
        return SetText(window, reinterpret_cast<LPCSTR>(lParam));
    case WM_GETTEXT:
        return GetText(window, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return TextLength(window);
    // Painting nothing still matters: BeginPaint validates the update region, and without that
    // WM_PAINT would keep coming.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return EraseBackground(window);
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        return SystemCommand(window, wParam, lParam);
    case WM_CANCELMODE:
        CancelMenuLoop(window);
        return 0;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTMENU) {
            // lParam goes along because the menu loop needs the pointer's position.
            SendMessageA(window, WM_SYSCOMMAND, SC_MOUSEMENU + HTMENU, lParam);
        }
        // The close button: Win32 tracks it until it is released over it; a driver reports the
        // whole click.
        if (wParam == kHitCloseButton) {
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, lParam);
        }
        return 0;
    case WM_KEYDOWN:
        // Zero matches neither Alt nor F10, so an ordinary key pressed in between cancels the
        // pending menu key.
        NoteKeyDown(window, 0);
        return 0;
    case WM_SYSKEYDOWN:
        NoteKeyDown(window, wParam);
        // Posted rather than sent, so the close is handled after this key message has returned.
        if (wParam == VK_F4 && (lParam & kAltDown) != 0 && !ClassForbidsClosing(window)) {
            PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Called on each release that gets here, since it also clears the noted key.
        if (ReleasedAlone(window, wParam)) {
            SendMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
        }
        return 0;
    default:
        return 0;
    }
}
