#include "user32/thread_queue.h"

namespace winlayer {
namespace {

// The calling thread's queue, once it has needed one. Its contents are guarded by the layer lock.
thread_local std::shared_ptr<ThreadQueue> tQueue;

// Runs on the thread that ends, so the queue it releases is its own.
void ThreadEnded(const LayerLock& lock, ThreadRecord&)
{
    if (std::shared_ptr<ThreadQueue> queue = std::move(tQueue)) {
        ReleaseQueueOfEndedThread(lock, *queue);
    }
}

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueueShared(const LayerLock& lock)
{
    // Added once, under the lock, before the first queue can outlive its thread.
    static const bool hooked = (AddThreadEndHook(lock, ThreadEnded), true);
    (void)hooked;
    if (!tQueue) {
        tQueue = std::make_shared<ThreadQueue>();
        tQueue->thread = CurrentThreadShared(lock);
    }
    return tQueue;
}

ThreadQueue& CurrentQueue(const LayerLock& lock) { return *CurrentQueueShared(lock); }

std::shared_ptr<ThreadQueue> CurrentQueueIfAny(const LayerLock&) { return tQueue; }

}  // namespace winlayer
