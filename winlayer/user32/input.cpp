#include "user32/input.h"

#include "user32/menu_constants.h"
#include "user32/menu_loop.h"
#include "user32/menus.h"
#include "user32/metrics.h"
#include "user32/messages.h"
#include "user32/windows_internal.h"

namespace winlayer::input {
namespace {

void PostAsInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QueueInput(window, [=] { return std::optional<MSG>(MakeMessage(window, message, wParam, lParam)); });
}

// The scan code of the keys a test or driver reports, for the key messages' lParam.
LPARAM ScanCode(UINT key)
{
    switch (key) {
    case VK_ESCAPE:
        return 0x01;
    case VK_RETURN:
        return 0x1C;
    case VK_MENU:
        return 0x38;
    case VK_F10:
        return 0x44;
    case VK_LEFT:
        return 0x14B;  // the extended keys: bit 24 of lParam with the scan code
    case VK_UP:
        return 0x148;
    case VK_RIGHT:
        return 0x14D;
    case VK_DOWN:
        return 0x150;
    case VK_SPACE:
        return 0x39;
    case VK_F4:
        return 0x3E;
    default:
        return 0;
    }
}

}  // namespace

void FrameDragged(HWND window, int width, int height)
{
    QueueInput(window, [=]() -> std::optional<MSG> {
        SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
        SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
        return std::nullopt;
    });
}

void MinimizeClicked(HWND window) { PostAsInput(window, WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void RestoreClicked(HWND window) { PostAsInput(window, WM_SYSCOMMAND, SC_RESTORE, 0); }

void CloseClicked(HWND window)
{
    QueueInput(window, [=]() -> std::optional<MSG> {
        auto lock = LockLayer();
        const Window* record = FindWindowRecord(lock, window);
        if (record == nullptr) {
            return std::nullopt;
        }
        // The middle of the close button, the last of the caption's buttons, each as wide as
        // the caption is high.
        const int x = static_cast<int>(record->frame.right) - kFrameSize - kCaptionHeight / 2;
        const int y = static_cast<int>(record->frame.top) + kFrameSize + kCaptionHeight / 2;
        return MakeMessage(window, WM_NCLBUTTONDOWN, kHitCloseButton, MAKELPARAM(x, y));
    });
}

void SystemMenuCloseChosen(HWND window)
{
    QueueInput(window, [=]() -> std::optional<MSG> {
        SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
        SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
        return MakeMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    });
}

void MenuItemChosen(HWND window, UINT command)
{
    QueueInput(window, [=]() -> std::optional<MSG> {
        auto lock = LockLayer();
        const Window* record = FindWindowRecord(lock, window);
        const Menu* bar = record == nullptr ? nullptr : FindMenu(lock, record->menu);
        const MenuItem* item = bar == nullptr ? nullptr : FindItem(*bar, command, MF_BYCOMMAND);
        if (item == nullptr || item->popup || (item->type & MFT_SEPARATOR) != 0 ||
            (item->state & (MF_GRAYED | MF_DISABLED)) != 0) {
            return std::nullopt;
        }
        return MakeMessage(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
    });
}

void KeyPressed(HWND window, UINT virtualKey, bool withAlt)
{
    // Alt's own release no longer has Alt down; F10 is a system key without Alt.
    const bool altKey = virtualKey == VK_MENU;
    const bool system = withAlt || altKey || virtualKey == VK_F10;
    const LPARAM alt = withAlt || altKey ? LPARAM{1} << 29 : 0;
    const LPARAM down = 1 | ScanCode(virtualKey) << 16 | alt;
    const LPARAM up = (altKey ? down & ~alt : down) | LPARAM{1} << 30 | LPARAM{1} << 31;
    PostAsInput(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, down);
    PostAsInput(window, system ? WM_SYSKEYUP : WM_KEYUP, virtualKey, up);
}

void MenuPointer(HWND window, PointerAction action, MenuSpot spot)
{
    QueueInput(window, [=]() -> std::optional<MSG> {
        bool looping = false;
        bool hasMenu = false;
        {
            auto lock = LockLayer();
            const Window* record = FindWindowRecord(lock, window);
            if (record == nullptr) {
                return std::nullopt;
            }
            looping = record->inMenuLoop;
            hasMenu = record->menu != nullptr;
        }
        // This runs on the window's thread: when its menu loop runs, the loop is what reads it.
        if (looping) {
            return MakeMessage(window, kMenuPointerMessage, static_cast<WPARAM>(action), EncodeMenuSpot(spot));
        }
        if (action == PointerAction::Press && spot.where == MenuSpot::Where::Bar && hasMenu && spot.position >= 0) {
            // Where Win32 has the press's screen point the layer has the bar entry the driver
            // found under it: the driver, not the core, knows where the entries are drawn.
            return MakeMessage(window, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(spot.position, 0));
        }
        return std::nullopt;
    });
}

}  // namespace winlayer::input
