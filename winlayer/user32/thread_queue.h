// user32's record of a thread: its message queue. kernel32's ThreadRecord knows nothing of it.
#pragma once

#include <windows.h>

#include <deque>
#include <memory>

#include "kernel32/threads.h"
#include "user32/input_record.h"

namespace winlayer {

struct SentMessage;

// The message queue of one thread. Guarded by the layer lock.
struct ThreadQueue {
    std::shared_ptr<ThreadRecord> thread;  // the thread itself: id, wake, termination
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<InputRecord> input;  // what a driver reported of the user, oldest first
    bool quitPending = false;
    int quitCode = 0;
    bool idleInGetMessage = false;  // blocked in GetMessageA with nothing to do
};

// The calling thread's queue, made on its first use.
ThreadQueue& CurrentQueue(const LayerLock& lock);
std::shared_ptr<ThreadQueue> CurrentQueueShared(const LayerLock& lock);
// The same, or null for a thread that has never needed a queue (nothing can be sent or posted
// to it, and it owns no window).
std::shared_ptr<ThreadQueue> CurrentQueueIfAny(const LayerLock& lock);

// What a thread's queue gives back when the thread ends (defined with the message queues).
void ReleaseQueueOfEndedThread(const LayerLock& lock, ThreadQueue& queue);

}  // namespace winlayer
