// Message queue internals shared by the user32 files.
#pragma once

#include <windows.h>

#include <memory>

#include "user32/thread_queue.h"

namespace winlayer {

// A message sent from one thread to a window of another, waiting in the owner's queue.
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool started = false;
    bool done = false;
    std::shared_ptr<ThreadRecord> sender;
};

// A message record as the queue hands it out: time and cursor filled in.
MSG MakeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Queues `message` on the owner of its window (or on `thread` for a thread message).
void PostToThread(const LayerLock& lock, ThreadQueue& thread, const MSG& message);

// Whether the thread that owns `window` waits in GetMessageA with nothing left to do.
bool OwnerIsIdle(const LayerLock& lock, HWND window);

}  // namespace winlayer
