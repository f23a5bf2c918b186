// A driver's report as the window thread's queue holds it: plain data, one kind for each report
// of user32/input.h, numbered as it is queued. The window's thread acts on it inside its
// GetMessageA (TakeInput), with one case for each kind.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>

#include "kernel32/layer_lock.h"
#include "user32/input.h"

namespace winlayer {

struct InputRecord {
    enum class Kind {
        ClientArea,       // the display shows the client area elsewhere, or at another size
        FrameDragged,     // the user dragged the Win32 frame to `frameSize`
        CaptionDragged,   // the user dragged the caption until the frame was at `framePlace`
        Minimize,         // the caption's minimise button
        Restore,          // restored from the task bar, the icon
        CloseButton,      // the caption's close button
        SystemMenuClose,  // Close chosen from the system menu
        MenuItem,         // a menu item's command chosen (`code`), a shortcut for tests
        Key,              // a key (`code`) pressed or released, with or without Alt
        MenuPointer,      // the pointer pressed, released or moved over the menu
        CancelMode,       // first, a tracked menu ends: the window loses activation, or moves
        Deactivated,      // then the window is no longer the active one
        Activated,        // the window is the active one again
    };
    Kind kind = Kind::Key;
    HWND window = nullptr;
    input::ReportSerial serial = 0;  // given as it is queued: rising in the order reports come
    input::ClientAreaSeen area;      // ClientArea
    SIZE frameSize{};                // FrameDragged
    POINT framePlace{};              // CaptionDragged: the frame's top-left corner
    UINT code = 0;                   // Key: the virtual key. MenuItem: the command
    bool withAlt = false;            // Key
    bool release = false;            // Key: its release rather than its press
    input::PointerAction action = input::PointerAction::Motion;  // MenuPointer
    input::MenuSpot spot{};                                      // MenuPointer
};

// Queues the reports of one action of the user (a key's press and its release come together)
// on the thread that owns their window, numbered, within the queue's bound (input_bound.h).
// Any thread.
struct Queued {
    // The last report's; 0 when the window is gone, its thread has ended, or the reports were
    // dropped or refused.
    input::ReportSerial serial = 0;
    bool refused = false;  // the queue is full of what it does not drop
};
Queued QueueInput(std::span<InputRecord> reports);
// The layer's lock for a report: the one an input::ReportBatch living on this thread holds
// (taken for the batch if it has not been yet), or else `own`, taken.
LayerLock& HoldLayerForReport(LayerLock& own);
// Whether a flood of typing has filled the queue of the window's thread: a key that only types
// is dropped at once then, without the layer's lock, and without being made into records.
bool TypingFloodFills(HWND window);

// Carries the report out on the window's own thread, inside its GetMessageA and without the
// layer lock: the messages Win32 sends for the same action, and the one it posts, if any,
// which the caller hands out as the next message.
std::optional<MSG> TakeInput(const InputRecord& record);

}  // namespace winlayer
