#include "user32/input.h"

#include "user32/input_bound.h"
#include "user32/input_record.h"
#include "user32/menu_constants.h"
#include "user32/menu_loop.h"
#include "user32/menus.h"
#include "user32/metrics.h"
#include "user32/messages.h"
#include "user32/windows_internal.h"

namespace winlayer {
namespace {

using Kind = InputRecord::Kind;
using input::MenuSpot;
using input::PointerAction;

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

MSG KeyMessage(const InputRecord& key)
{
    // Alt's own release no longer has Alt down; F10 is a system key without Alt.
    const bool altKey = key.code == VK_MENU;
    const bool system = key.withAlt || altKey || key.code == VK_F10;
    const LPARAM alt = key.withAlt || altKey ? LPARAM{1} << 29 : 0;
    const LPARAM down = 1 | ScanCode(key.code) << 16 | alt;
    if (!key.release) {
        return MakeMessage(key.window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key.code, down);
    }
    const LPARAM up = (altKey ? down & ~alt : down) | LPARAM{1} << 30 | LPARAM{1} << 31;
    return MakeMessage(key.window, system ? WM_SYSKEYUP : WM_KEYUP, key.code, up);
}

void DragFrame(HWND window, SIZE size)
{
    SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
}

void DragCaption(HWND window, POINT place)
{
    SendMessageA(window, WM_ENTERSIZEMOVE, 0, 0);
    SetWindowPos(window, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(window, WM_EXITSIZEMOVE, 0, 0);
}

std::optional<MSG> CloseButtonPressed(HWND window)
{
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
}

std::optional<MSG> SystemMenuCloseChosen(HWND window)
{
    SendMessageA(window, WM_ENTERMENULOOP, FALSE, 0);
    SendMessageA(window, WM_EXITMENULOOP, FALSE, 0);
    return MakeMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

std::optional<MSG> MenuItemChosen(HWND window, UINT command)
{
    auto lock = LockLayer();
    const Window* record = FindWindowRecord(lock, window);
    const Menu* bar = record == nullptr ? nullptr : FindMenu(lock, record->menu);
    const MenuItem* item = bar == nullptr ? nullptr : FindItem(*bar, command, MF_BYCOMMAND);
    if (item == nullptr || item->popup || (item->type & MFT_SEPARATOR) != 0 ||
        (item->state & (MF_GRAYED | MF_DISABLED)) != 0) {
        return std::nullopt;
    }
    return MakeMessage(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

std::optional<MSG> MenuPointerMoved(HWND window, PointerAction action, MenuSpot spot)
{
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
}

// The first half of losing activation, or of the display moving or sizing the window:
// WM_CANCELMODE to a window whose menu is tracked. Its default handling cancels the loop, which
// the message made here wakes to end; the loop's closing messages then come before the next
// report (the deactivation, the new place).
std::optional<MSG> CancelMode(HWND window)
{
    {
        auto lock = LockLayer();
        const Window* record = FindWindowRecord(lock, window);
        if (record == nullptr || !record->inMenuLoop) {
            return std::nullopt;
        }
    }
    SendMessageA(window, WM_CANCELMODE, 0, 0);
    if (!MenuLoopCancelled(window)) {
        return std::nullopt;
    }
    return MakeMessage(window, kMenuCancelMessage, 0, 0);
}

void Activate(HWND window)
{
    {
        auto lock = LockLayer();
        const Window* record = FindWindowRecord(lock, window);
        if (record == nullptr || !record->visible) {
            return;
        }
    }
    ActivateWindow(window);
}

InputRecord Report(Kind kind, HWND window)
{
    InputRecord record;
    record.kind = kind;
    record.window = window;
    return record;
}

}  // namespace

std::optional<MSG> TakeInput(const InputRecord& record)
{
    const HWND window = record.window;
    switch (record.kind) {
    case Kind::ClientArea:
        PlaceAsDisplayShows(window, record.area, record.serial);
        return std::nullopt;
    case Kind::FrameDragged:
        DragFrame(window, record.frameSize);
        return std::nullopt;
    case Kind::CaptionDragged:
        DragCaption(window, record.framePlace);
        return std::nullopt;
    case Kind::Minimize:
        return MakeMessage(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    case Kind::Restore:
        return MakeMessage(window, WM_SYSCOMMAND, SC_RESTORE, 0);
    case Kind::CloseButton:
        return CloseButtonPressed(window);
    case Kind::SystemMenuClose:
        return SystemMenuCloseChosen(window);
    case Kind::MenuItem:
        return MenuItemChosen(window, record.code);
    case Kind::Key:
        return KeyMessage(record);
    case Kind::MenuPointer:
        return MenuPointerMoved(window, record.action, record.spot);
    case Kind::CancelMode:
        return CancelMode(window);
    case Kind::Deactivated:
        DeactivateWindow(window);
        return std::nullopt;
    case Kind::Activated:
        Activate(window);
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace winlayer

namespace winlayer::input {

using Kind = InputRecord::Kind;

namespace {

// Queues one action of the user; false when the window's queue refused it.
bool Queue(std::span<InputRecord> reports) { return !QueueInput(reports).refused; }

bool Queue(InputRecord report) { return Queue(std::span<InputRecord>(&report, 1)); }

// Queues one report that is never refused, and gives its serial.
ReportSerial Numbered(InputRecord report) { return QueueInput(std::span<InputRecord>(&report, 1)).serial; }

// A pop-up never outlives its place: a change of the window's place or size comes behind the
// WM_CANCELMODE that ends a tracked menu, the two queued together.
Queued QueueAfterCancelMode(const InputRecord& change)
{
    InputRecord both[] = {Report(Kind::CancelMode, change.window), change};
    return QueueInput(both);
}

}  // namespace

ReportSerial ClientAreaChanged(HWND window, const ClientAreaSeen& seen)
{
    InputRecord record = Report(Kind::ClientArea, window);
    record.area = seen;
    return QueueAfterCancelMode(record).serial;
}

bool FrameDragged(HWND window, int width, int height)
{
    InputRecord record = Report(Kind::FrameDragged, window);
    record.frameSize = SIZE{width, height};
    return !QueueAfterCancelMode(record).refused;
}

void CaptionDragged(HWND window, int x, int y)
{
    InputRecord record = Report(Kind::CaptionDragged, window);
    record.framePlace = POINT{x, y};
    QueueAfterCancelMode(record);
}

ReportSerial MinimizeClicked(HWND window) { return Numbered(Report(Kind::Minimize, window)); }

ReportSerial RestoreClicked(HWND window) { return Numbered(Report(Kind::Restore, window)); }

bool CloseClicked(HWND window) { return Queue(Report(Kind::CloseButton, window)); }

bool SystemMenuCloseChosen(HWND window) { return Queue(Report(Kind::SystemMenuClose, window)); }

bool MenuItemChosen(HWND window, UINT command)
{
    InputRecord record = Report(Kind::MenuItem, window);
    record.code = command;
    return Queue(record);
}

bool DropsTyping(HWND window) { return TypingFloodFills(window); }

bool KeyPressed(HWND window, UINT virtualKey, bool withAlt)
{
    if (OnlyTypes(virtualKey, withAlt) && DropsTyping(window)) {
        return true;
    }
    // The press and the release are two reports: what the press posts (a character) comes
    // between them, as on Win32. They are queued together, or neither is.
    InputRecord press = Report(Kind::Key, window);
    press.code = virtualKey;
    press.withAlt = withAlt;
    InputRecord release = press;
    release.release = true;
    InputRecord both[] = {press, release};
    return Queue(both);
}

bool MenuPointer(HWND window, PointerAction action, MenuSpot spot)
{
    InputRecord record = Report(Kind::MenuPointer, window);
    record.action = action;
    record.spot = spot;
    return Queue(record);
}

void ScaleChanged(HWND window, double scale)
{
    // No message: only the window's surface changes, to the display's device pixels.
    LayerLock own;
    const LayerLock& lock = HoldLayerForReport(own);
    Window* record = FindWindowRecord(lock, window);
    if (record == nullptr || !(scale >= 0.5 && scale <= 8) || scale == record->scale) {
        return;
    }
    record->scale = scale;
    FitSurface(lock, *record);
}

void WindowDeactivated(HWND window)
{
    InputRecord both[] = {Report(Kind::CancelMode, window), Report(Kind::Deactivated, window)};
    QueueInput(both);
}

void WindowActivated(HWND window) { Queue(Report(Kind::Activated, window)); }

}  // namespace winlayer::input
