// How much of a driver's reports a thread's queue holds: a flood of input (a paste into a
// terminal, a program typing keys at the display) can neither make it grow without end nor
// keep the keys that matter behind it.
//
// Within the bound every report is kept as it came. Past it, pointer motion joins the motion
// queued last, as Win32 keeps one mouse move pending; keys that only type are dropped, as a
// keyboard whose buffer is full drops them, and so is a key pressed again after itself (held
// down, or a flood of one key: Win32 folds a held key's repeats into one message). Any other
// report (the keys that close the window or work the menu: Escape, F10, Alt, Enter, the arrows
// and keys with Alt; a click, a close) is never dropped: the oldest keys that only type make room
// for it, the newest being what the user means. When the queue holds nothing but such reports, a
// new one is refused, and the driver keeps it until the queue takes it; but a change of the
// window's place or activation is never refused, and is taken beyond the bound then.
#pragma once

#include <cstddef>
#include <deque>
#include <span>

#include "user32/input_record.h"

namespace winlayer {

// The most reports a thread's queue holds: far more than a user makes between two frames.
inline constexpr std::size_t kQueuedInputLimit = 256;

// A key that only types (not Escape, F10, Alt, Enter, an arrow, nor one with Alt): what a
// flood drops.
bool OnlyTypes(UINT virtualKey, bool withAlt);
bool OnlyTypes(const InputRecord& report);

enum class Admission {
    Queued,   // behind what the queue holds, or joined to the motion queued last
    Dropped,  // keys that only type, past the bound
    Refused,  // nothing to make room with: the caller keeps it for later
};

// Queues `reports`, one action of the user (a key's press and release come together), behind
// what `queue` holds, within the bound.
Admission AdmitInput(std::deque<InputRecord>& queue, std::span<const InputRecord> reports);

}  // namespace winlayer
