#include "user32/thread_queue.h"

#include <utility>

namespace winlayer {
namespace {

// The calling thread's queue, once it has needed one; its thread's record holds it. Trivially
// destructible, as kernel32's record of the thread is. Its contents are guarded by the layer lock.
thread_local ThreadQueue* tQueue = nullptr;

// Runs on the thread that ends, so the queue it releases is its own.
void ThreadEnded(const LayerLock& lock, ThreadRecord& thread)
{
    tQueue = nullptr;
    if (auto queue = std::static_pointer_cast<ThreadQueue>(std::exchange(thread.above, nullptr))) {
        ReleaseQueueOfEndedThread(lock, *queue);
    }
}

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueueShared(const LayerLock& lock)
{
    // Added once, under the lock, before the first queue can outlive its thread.
    static const bool hooked = (AddThreadEndHook(lock, ThreadEnded), true);
    (void)hooked;
    if (tQueue == nullptr) {
        auto queue = std::make_shared<ThreadQueue>();
        queue->thread = CurrentThreadShared(lock);
        queue->thread->above = queue;
        tQueue = queue.get();
    }
    return std::static_pointer_cast<ThreadQueue>(tQueue->thread->above);
}

ThreadQueue& CurrentQueue(const LayerLock& lock) { return *CurrentQueueShared(lock); }

std::shared_ptr<ThreadQueue> CurrentQueueIfAny(const LayerLock& lock)
{
    return tQueue == nullptr ? nullptr : CurrentQueueShared(lock);
}

}  // namespace winlayer
