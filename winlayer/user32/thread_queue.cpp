#include "user32/thread_queue.h"

#include <map>

namespace winlayer {
namespace {

// The queues of threads that have one, until the thread ends. Guarded by the layer lock.
std::map<const ThreadRecord*, std::shared_ptr<ThreadQueue>>& Queues()
{
    // Never destroyed: threads may still use it at exit.
    static auto& queues = *new std::map<const ThreadRecord*, std::shared_ptr<ThreadQueue>>;
    return queues;
}

void ThreadEnded(const LayerLock& lock, ThreadRecord& thread)
{
    auto& queues = Queues();
    auto found = queues.find(&thread);
    if (found == queues.end()) {
        return;
    }
    std::shared_ptr<ThreadQueue> queue = std::move(found->second);
    queues.erase(found);
    ReleaseQueueOfEndedThread(lock, *queue);
}

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueueShared(const LayerLock& lock)
{
    // Added once, under the lock, before the first queue can outlive its thread.
    static const bool hooked = (AddThreadEndHook(lock, ThreadEnded), true);
    (void)hooked;
    std::shared_ptr<ThreadRecord> thread = CurrentThreadShared(lock);
    std::shared_ptr<ThreadQueue>& queue = Queues()[thread.get()];
    if (!queue) {
        queue = std::make_shared<ThreadQueue>();
        queue->thread = std::move(thread);
    }
    return queue;
}

ThreadQueue& CurrentQueue(const LayerLock& lock) { return *CurrentQueueShared(lock); }

}  // namespace winlayer
