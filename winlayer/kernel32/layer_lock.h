// The one lock behind all of the layer's state, and the rules every lock of the layer follows.
//
// What the layer lock guards: every record of the core (threads and their queues, window
// classes, windows and their surfaces, menus, device contexts), the tick script, the exit
// record, the installed driver, and the testing API's state (its display, the sender hold).
//
// Order: the layer lock first, then a driver's own mutex. The core calls a driver's operations
// with the layer lock held; a driver takes its mutex inside them and never calls into the core
// while it holds it. A driver's own threads never take the layer lock: they report to the core
// (user32/input.h) with their mutex released, and take frames from a window's frame mailbox,
// which needs no lock. So the two can never be taken in the other order.
//
// Never held while program code runs: a window procedure, a thread's start routine, or a user
// action that a driver reported. Every path into program code releases it first.
//
// Pixel work runs under the layer lock: StretchDIBits writes into the window's surface, and
// ReleaseDC publishes it into the window's frame mailbox by trading the surface's storage for an
// older frame's (user32/frame_mailbox.h), which the driver takes from on its own threads without
// this lock. The surface belongs to the window record, which the window thread resizes or frees
// (a WM_SIZE, DestroyWindow) under this lock, so drawing under it is what keeps a frame from
// landing in freed or resized memory. It costs the window thread at most one visible frame's
// stretch of waiting, since StretchDIBits computes only the visible destination pixels, and it
// allocates nothing.
//
// Naming: a core function that needs the layer lock takes `const LayerLock&` (or `LayerLock&`
// when it waits, which releases the lock meanwhile) as proof that the caller holds it; the
// Win32 entry points take it themselves. Drivers mark a function that needs the driver's mutex
// with a name ending in `Locked` (WakeLocked, FindRequestsLocked); the core has no such names.
#pragma once

#include <mutex>

namespace winlayer {

using LayerLock = std::unique_lock<std::mutex>;

std::mutex& LayerMutex();

inline LayerLock LockLayer() { return LayerLock(LayerMutex()); }

}  // namespace winlayer
